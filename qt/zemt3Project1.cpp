// The updater's program entry: one window, no arguments read, exit status 0.
#include "qt/updater_application.h"

int main(int argc, char* argv[]) { return zemt::RunUpdater(argc, argv); }
