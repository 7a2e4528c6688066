#pragma once
// How a Windows console program is started so that it can spell its own
// folder. A program without a UTF-8 manifest sees its path, and every path
// it builds from it, through the system's ANSI code page: a letter outside
// that code page becomes "?", and the program cannot open its own files
// (avrdude then cannot find avrdude.conf).
#include <string_view>

namespace zemt {

struct ProgramSpellingFacts {
    bool speaksUtf8 = false;       // its manifest sets the UTF-8 code page, and this Windows honours it
    bool longPathsSpelt = false;   // its path and its configuration's, in the system's ANSI code page
    bool shortPathsSpelt = false;  // their 8.3 short names exist and are spelt in it
};

enum class ProgramSpelling {
    Long,         // started by its own path, writing in the OEM code page
    Utf8,         // started by its own path, writing UTF-8
    Short,        // started by its short path, and handed its configuration by its short path
    Unreachable,  // it cannot run from this folder
};

// The first way that works, in that order: a long path where it is spelt as
// it stands, short names only where nothing else holds.
ProgramSpelling ChooseSpelling(const ProgramSpellingFacts& facts);

// Whether an application manifest sets the UTF-8 code page
// (<activeCodePage>UTF-8</activeCodePage>, any prefix, any case).
bool ManifestSetsUtf8(std::string_view manifest);

}  // namespace zemt
