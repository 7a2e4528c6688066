#pragma once
// The program search for a program named without a folder: the folders in
// their order, each one that is not absolute skipped. An empty or relative
// entry names the current folder, which holds the firmware files and may
// have come from anywhere: never a place for programs.
#include <functional>
#include <vector>

#include "common/text.h"

namespace zemt {

// What a system says about its paths; the platform layers fill it in.
struct PathRules {
    std::function<bool(const Text& folder)> isAbsolute;
    std::function<Text(const Text& folder, const Text& file)> join;
    std::function<bool(const Text& path)> isProgram;  // the system's own probe
};

struct ProgramSearch {
    Text found;                  // the program's path; empty when none was found
    std::vector<Text> searched;  // the absolute folders looked in, in order
};

ProgramSearch SearchFolders(const std::vector<Text>& folders, const Text& file, const PathRules& rules);

// The folders looked in, one after the other, between separators.
Text Joined(const std::vector<Text>& folders, const Text& separator);

}  // namespace zemt
