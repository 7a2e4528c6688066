// The updater's program entry: one window, an optional firmware file to
// select, exit status 0.
#include "qt/updater_application.h"

int main(int argc, char* argv[]) { return zemt::RunUpdater(argc, argv); }
