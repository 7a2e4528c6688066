#pragma once
// The command line CreateProcess takes, made from an argument vector so that
// the C runtime's rules give the child exactly these arguments back. The
// support log writes each run's command line so too, on every system.
#include <vector>

#include "common/text.h"

namespace zemt {

// Arguments without blanks or quotes stand as they are; the others are
// quoted. The line ends in one blank, as the update command always has.
Text WindowsCommandLine(const std::vector<Text>& arguments);

}  // namespace zemt
