#include "platform/win32/win32_program_start.h"

#include <string>

#include "command/program_spelling.h"
#include "platform/win32/code_page_text.h"
#include "platform/win32/win32_system_text.h"
#include "platform/win32/win32_working_folder.h"

namespace zemt {

namespace {

// Whether a UTF-8 path reaches a program of the code page whole.
bool SpeltIn(UINT codePage, const Text& path) {
    if (codePage == CP_UTF8) return true;
    const int length = static_cast<int>(path.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    if (size <= 0) return false;
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(), size);
    BOOL lost = FALSE;
    const int spelt =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &lost);
    return spelt > 0 && !lost;
}

// The short form of an existing path; empty where the volume keeps none.
Text ShortPath(const Text& path) {
    return GrownSystemText([&](DWORD size, char* text) { return GetShortPathNameA(path.c_str(), text, size); });
}

bool IsFile(const Text& path) { return Win32FileKind(path) == WorkingFolder::Kind::File; }

// The program's application manifest sets the UTF-8 code page. Read from
// its resources as data: none of its code runs.
bool ManifestOfSetsUtf8(const Text& program) {
    HMODULE module =
        LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) return false;
    bool utf8 = false;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24) /* RT_MANIFEST */)) {
        const DWORD size = SizeofResource(module, found);
        const HGLOBAL loaded = LoadResource(module, found);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        constexpr DWORD kLargestManifest = 64 * 1024;
        if (bytes && size <= kLargestManifest)
            utf8 = ManifestSetsUtf8(std::string_view(static_cast<const char*>(bytes), size));
    }
    FreeLibrary(module);
    return utf8;
}

}  // namespace

std::optional<ProgramStart> HowToStart(const Text& program) {
    const Text configuration = program.substr(0, program.find_last_of("\\/") + 1) + "avrdude.conf";
    const bool configured = IsFile(configuration);
    const UINT ansi = SystemAnsiCodePage();
    // Each way is looked at only where the one before it does not hold:
    // a run's start asks no short names of a path that is spelt whole.
    ProgramSpellingFacts facts;
    // The updater's own manifest asks for UTF-8 too: where it got it, this
    // Windows honours the setting.
    facts.speaksUtf8 = GetACP() == CP_UTF8 && ManifestOfSetsUtf8(program);
    facts.longPathsSpelt = !facts.speaksUtf8 && SpeltIn(ansi, program) && (!configured || SpeltIn(ansi, configuration));
    Text shortProgram, shortConfiguration;
    if (!facts.speaksUtf8 && !facts.longPathsSpelt) {
        shortProgram = ShortPath(program);
        shortConfiguration = configured ? ShortPath(configuration) : Text();
        facts.shortPathsSpelt = !shortProgram.empty() && SpeltIn(ansi, shortProgram) &&
                                (!configured || (!shortConfiguration.empty() && SpeltIn(ansi, shortConfiguration)));
    }
    switch (ChooseSpelling(facts)) {
        case ProgramSpelling::Utf8: return ProgramStart{program, {}, CP_UTF8};
        case ProgramSpelling::Long: return ProgramStart{program, {}, ansi};
        case ProgramSpelling::Short: {
            ProgramStart start{shortProgram, {}, ansi};
            if (configured) start.leadingArguments = {"-C", shortConfiguration};
            return start;
        }
        case ProgramSpelling::Unreachable: break;
    }
    return std::nullopt;
}

}  // namespace zemt
