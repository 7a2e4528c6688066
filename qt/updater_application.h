#pragma once
// The updater as a program: the application, its one window, exit status 0.
#include <functional>

#include "qt/form1.h"

namespace zemt {

// Runs until the window is closed. onShown, if given, runs once the window
// is shown (the end-to-end tests click through it). Without a desktop
// session it says so on standard error and gives 1.
int RunUpdater(int argc, char* argv[], const std::function<void(Form1&)>& onShown = {});

}  // namespace zemt
