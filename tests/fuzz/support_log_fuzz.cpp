// Any path, name, outcome and status line in a run's record: the support
// log's header keeps its fixed lines, one field each, so no name can add a
// line of its own ("Ended: exit status 0").
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/support_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zemt;
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zemt-support-log-fuzz-" + std::to_string(getpid()));
    static const bool cleared = [] {
        std::atexit([] { std::filesystem::remove_all(folder); });
        return true;
    }();
    (void)cleared;
    const std::string all(reinterpret_cast<const char*>(data), size);
    const size_t cut = all.size() / 4;
    RunRecord record;
    record.arguments = {"avrdude", "-U", "flash:w:" + all.substr(0, cut)};
    record.started = record.ended = std::chrono::system_clock::now();
    record.outcome = all.substr(cut, cut);
    record.firmware.path = "/" + all.substr(2 * cut, cut);
    record.firmware.sha256 = "00";
    record.firmware.handedName = "firmware.zemt";
    record.statusLines = {all.substr(3 * cut)};
    std::filesystem::remove_all(folder);
    FolderSupportLog log(folder, "fuzz");
    log.Keep(record);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        const std::string header = text.substr(0, text.find("):\n\n") + 4);
        // Header, updater, firmware, handed, command, started, finished,
        // ended, "Status lines:", one status line, output, and the blank line.
        if (std::count(header.begin(), header.end(), '\n') != 12) std::abort();
    }
    return 0;
}
