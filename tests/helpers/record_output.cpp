// Records a program's output as the Windows updater reads it: through the
// updater's own child process and pipe, in chunks of the updater's size.
//   record_output NAME PROGRAM [ARGUMENT ...]
// writes NAME.txt (the bytes), NAME.exit (the exit status) and NAME.timing
// (per read: seconds since the start, bytes read in total up to then).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/win32_child_process.h"
#include "run/run_and_capture.h"

int main(int argc, char* argv[]) {
    using namespace zemt;
    if (argc < 3) {
        std::fprintf(stderr, "usage: record_output NAME PROGRAM [ARGUMENT ...]\n");
        return 2;
    }
    const std::string name = argv[1];
    const std::vector<Text> arguments(argv + 2, argv + argc);
    Win32ChildLauncher launcher;
    Text failureReason;
    const auto child = launcher.StartIn(arguments, {}, failureReason);
    if (!child) {
        std::fprintf(stderr, "%s could not be started: %s\n", argv[2], failureReason.c_str());
        return 1;
    }
    std::ofstream output(name + ".txt", std::ios::binary);
    std::ofstream timing(name + ".timing");
    const auto start = std::chrono::steady_clock::now();
    size_t total = 0;
    char chunk[kChunkCapacity];
    ChildProcess::WaitResult waitResult;
    do {
        waitResult = child->Wait(kWaitMilliseconds);
        for (size_t count; (count = child->Read(chunk, sizeof chunk)) > 0;) {
            output.write(chunk, static_cast<std::streamsize>(count));
            total += count;
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - start;
            char line[64];
            std::snprintf(line, sizeof line, "%.3f\t%zu\n", since.count(), total);
            timing << line;
        }
    } while (waitResult == ChildProcess::WaitResult::TimedOut);
    if (waitResult != ChildProcess::WaitResult::Ended) return 1;
    std::ofstream(name + ".exit") << child->Status().code << "\n";
    return 0;
}
