# cmake -DOUTPUT=<file.cpp> "-DLANGUAGES=German=<de.mo>;Russian=<ru.mo>" -P embed_translations.cmake
# Writes the definition of CompiledTranslation (words/compiled_translations.h):
# each MO file's bytes as an array, so the program carries its languages
# and no file beside it can go missing.
set(arrays "")
set(cases "")
foreach(pair ${LANGUAGES})
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 language)
    list(GET parts 1 file)
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "constexpr unsigned char k${language}[] = {${bytes}};\n")
    string(APPEND cases "        case Language::${language}: return {reinterpret_cast<const char*>(k${language}), sizeof k${language}};\n")
endforeach()
set(text "// Made by cmake/embed_translations.cmake from the PO files of words/po/.
#include \"words/compiled_translations.h\"

namespace zemt {

namespace {

${arrays}
}  // namespace

std::string_view CompiledTranslation(Language language) {
    switch (language) {
${cases}        default: return {};
    }
}

}  // namespace zemt
")
# Written only when it changes, so nothing rebuilds without a reason.
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE ${OUTPUT} "${text}")
