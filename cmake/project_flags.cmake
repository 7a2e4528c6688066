# zemt_flags: linked by every target of the project's own, and by nothing
# else, so that no flag here reaches GoogleTest, Qt or a fuzzer's runtime.
add_library(zemt_flags INTERFACE)
target_compile_options(zemt_flags INTERFACE -Wall -Wextra)

# On Debian the Linux build takes Debian's build flags, hardening included
# (fortify, stack protector, relro, bindnow), as a Debian package is built.
# The build type alone picks the optimisation.
set(zemt_debian_default OFF)
if(UNIX AND NOT CMAKE_CROSSCOMPILING)
    find_program(ZEMT_DPKG_BUILDFLAGS dpkg-buildflags)
    if(ZEMT_DPKG_BUILDFLAGS)
        set(zemt_debian_default ON)
    endif()
endif()
option(ZEMT_DEBIAN_BUILD_FLAGS "Build with dpkg-buildflags' flags" ${zemt_debian_default})
if(ZEMT_DEBIAN_BUILD_FLAGS AND ZEMT_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                        ${ZEMT_DPKG_BUILDFLAGS} --get ${kind}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
        separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
        list(FILTER debian_${kind} EXCLUDE REGEX "^-O[0-9s]?$")
    endforeach()
    target_compile_options(zemt_flags INTERFACE ${debian_CPPFLAGS}
        "$<$<COMPILE_LANGUAGE:C>:${debian_CFLAGS}>" "$<$<COMPILE_LANGUAGE:CXX>:${debian_CXXFLAGS}>")
    target_link_options(zemt_flags INTERFACE ${debian_LDFLAGS})
endif()

# Windows 7 and later: no newer API may slip in.
if(WIN32)
    target_compile_definitions(zemt_flags INTERFACE WINVER=0x0601 _WIN32_WINNT=0x0601)
endif()
