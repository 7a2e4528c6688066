#pragma once
// How a console program found on disk is started so that it can spell its
// own folder, whatever letters that folder's name holds (see
// command/program_spelling.h): by its path where it speaks UTF-8 or the
// system's code page spells the path, else by its 8.3 short name, with
// avrdude.conf beside it handed over by its short name too.
#include <windows.h>

#include <optional>
#include <vector>

#include "common/text.h"

namespace zemt {

struct ProgramStart {
    Text path;                           // what CreateProcess is given
    std::vector<Text> leadingArguments;  // put before the caller's own: "-C" and avrdude.conf's short path
    UINT outputCodePage = CP_UTF8;       // what its output is written in
};

// Empty where the program cannot run from its folder: the system's code
// page cannot spell its path, it does not speak UTF-8, and there is no
// short name that the code page spells.
std::optional<ProgramStart> HowToStart(const Text& program);

}  // namespace zemt
