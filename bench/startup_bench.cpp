// Start-up: from a program's start to its window mapped on the X server,
// for the updater and for a bare Qt window with the same controls, started
// one after the other in turns. Prints the medians and their ratio as a row
// of scripts/bench's table. Run under an X server (xvfb-run) with no
// window manager, so that the window's own map is what the root sees.
//   startup_bench STARTS UPDATER BARE_WINDOW FOLDER
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from the program's start to the first top-level window it maps.
double SecondsToMapped(xcb_connection_t* x, const char* program, const char* folder) {
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder) != 0) _exit(126);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    double seconds = -1;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: startup_bench STARTS UPDATER BARE_WINDOW FOLDER\n");
        return 2;
    }
    const int starts = std::atoi(argv[1]);
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "startup_bench: no X server (run it under xvfb-run)\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    std::vector<double> updater, bare;
    SecondsToMapped(x, argv[2], argv[4]);  // warm the caches once, unmeasured
    SecondsToMapped(x, argv[3], argv[4]);
    for (int k = 0; k < starts; ++k) {
        updater.push_back(SecondsToMapped(x, argv[2], argv[4]));
        bare.push_back(SecondsToMapped(x, argv[3], argv[4]));
    }
    xcb_disconnect(x);
    const double a = Median(updater), b = Median(bare);
    std::printf(
        "| 10 start-up | start to window mapped, updater / bare Qt window with its controls (medians of %d "
        "starts in turns: %.0f ms, %.0f ms) | %.2fx | <= 1.15x |\n",
        starts, a * 1000, b * 1000, a / b);
    return 0;
}
