// Real avrdude output of every version, cut into chunks in several ways,
// through the run loop: what a line says counts, never how the bytes arrived.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "fakes.h"
#include "run/run_and_capture.h"

namespace zemt {
namespace {

using Lines = std::vector<Text>;
using Chunks = std::deque<std::string>;

Text ReadFixture(const std::string& name) {
    std::ifstream in(std::string(ZEMT_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Chunks CutEvery(const Text& text, size_t size) {
    Chunks chunks;
    for (size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
    return chunks;
}

Chunks CutAtRandom(const Text& text, unsigned seed) {
    std::mt19937 random(seed);
    Chunks chunks;
    for (size_t at = 0; at < text.size();) {
        const size_t length = std::uniform_int_distribution<size_t>(1, 300)(random);
        chunks.push_back(text.substr(at, length));
        at += length;
    }
    return chunks;
}

// The reads a real pipe gave at real hardware's pace: one per timing line.
Chunks CutAsTimed(const Text& text, const std::string& timingFixture) {
    std::istringstream timing(ReadFixture(timingFixture));
    Chunks chunks;
    double seconds = 0;
    size_t total = 0, done = 0;
    while (timing >> seconds >> total) {
        total = std::min(total, text.size());
        if (total > done) chunks.push_back(text.substr(done, total - done));
        done = std::max(done, total);
    }
    if (done < text.size()) chunks.push_back(text.substr(done));
    return chunks;
}

struct Cut {
    std::string name;
    std::function<Chunks(const Text&, const std::string& timing)> apply;
};

const Cut kCuts[] = {
    {"byte by byte", [](const Text& t, const std::string&) { return CutEvery(t, 1); }},
    {"with its timing", [](const Text& t, const std::string& v) { return CutAsTimed(t, v + ".timing"); }},
    {"whole", [](const Text& t, const std::string&) { return Chunks{t}; }},
    {"2400 at a time", [](const Text& t, const std::string&) { return CutEvery(t, kChunkCapacity); }},
    {"random 1", [](const Text& t, const std::string&) { return CutAtRandom(t, 1); }},
    {"random 2", [](const Text& t, const std::string&) { return CutAtRandom(t, 2); }},
    {"random 3", [](const Text& t, const std::string&) { return CutAtRandom(t, 3); }},
};

struct Outcome { Lines status; int bar; };

Outcome RunChunks(const std::string& fixture, Chunks chunks) {
    RawLog log;
    testing::FakeField lineIndex{"Edit2"}, barField{"Edit4"};
    testing::FakeBar bar;
    testing::FakeStatusLog status;
    testing::FakeLauncher launcher;
    testing::FakePump pump;
    launcher.waitsUntilEnd = static_cast<int>(chunks.size()) + 1;
    launcher.reads = std::move(chunks);
    launcher.status = {ExitStatus::Kind::Exited, std::stoi(ReadFixture(fixture + ".exit"))};
    RunAndCapture({"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {}, RunServices{launcher, pump});
    return {status.lines, bar.position};
}

struct Expected {
    std::string fixture;
    std::string timing;   // the recording whose .timing replays it
    Lines status;         // what the run adds to the status log, whatever the cut
};

const Lines kSuccess = {"Writing firmware (20480 bytes):", "Verifying ...", "Done!"};
const Text kNoUsbBasp63 =
    "avrdude: error: could not find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' product='USBasp'";

const Expected kFixtures[] = {
    {"6.3-ok", "6.3-slow", kSuccess},
    {"6.3-slow", "6.3-slow", kSuccess},
    {"6.3-windows-ok", "6.3-slow", kSuccess},
    {"7.1-ok", "7.1-slow", kSuccess},
    {"7.1-slow", "7.1-slow", kSuccess},
    {"8.2-ok", "8.2-slow", kSuccess},
    {"8.2-slow", "8.2-slow", kSuccess},
    {"6.3-nodevice", "6.3-slow", {"Firmware update: Faild!", kNoUsbBasp63}},
    {"6.3-windows-nodevice", "6.3-slow", {"Firmware update: Faild!", kNoUsbBasp63}},
    {"7.1-nodevice", "7.1-slow",
     {"Firmware update: Faild!",
      "avrdude usbasp_open() error: cannot find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' "
      "product='USBasp'"}},
    {"7.1-verifyfail", "7.1-slow",
     {"Writing firmware (20480 bytes):", "Verifying ...", "Firmware update: Faild!",
      "avrdude do_op() error: verification mismatch"}},
    {"8.2-nodevice", "8.2-slow",
     {"Firmware update: Faild!",
      "Error: cannot find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' product='USBasp'"}},
    {"8.2-verifyfail", "8.2-slow",
     {"Writing firmware (20480 bytes):", "Verifying ...", "Firmware update: Faild!",
      "Error: flash verification mismatch"}},
    {"7.1-windows-ok", "7.1-windows-ok", kSuccess},
    {"7.1-windows-nodevice", "7.1-windows-nodevice",
     {"Firmware update: Faild!",
      "avrdude usbasp_open() error: cannot find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' "
      "product='USBasp'"}},
    {"7.1-windows-verifyfail", "7.1-windows-verifyfail",
     {"Writing firmware (20480 bytes):", "Verifying ...", "Firmware update: Faild!",
      "avrdude do_op() error: verification mismatch"}},
};

TEST(FixtureRuns, EveryVersionEveryCutGivesTheSameStatusLinesAndAFullBarAfterDone) {
    for (const auto& e : kFixtures) {
        const Text output = ReadFixture(e.fixture + ".txt");
        for (const auto& cut : kCuts) {
            const Outcome outcome = RunChunks(e.fixture, cut.apply(output, e.timing));
            EXPECT_EQ(outcome.status, e.status) << e.fixture << ", " << cut.name;
            if (e.status.back() == "Done!") {
                EXPECT_EQ(outcome.bar, 100) << e.fixture << ", " << cut.name;
            }
        }
    }
}

// The bar climbs through each stage: the writing stage ends at 0, then the
// reading stage fills it.
TEST(FixtureRuns, TheBarFollowsEachStageMarkByMark) {
    for (const char* fixture : {"6.3-ok", "7.1-ok", "8.2-ok"}) {
        RawLog log;
        testing::FakeField lineIndex{"Edit2"}, barField{"Edit4"};
        testing::FakeBar bar;
        testing::FakeStatusLog status;
        testing::FakeLauncher launcher;
        std::vector<int> positions;
        testing::FakePump pump;
        launcher.reads = CutEvery(ReadFixture(std::string(fixture) + ".txt"), 1);
        launcher.waitsUntilEnd = static_cast<int>(launcher.reads.size()) + 1;
        pump.onPump = [&] {
            if (positions.empty() || positions.back() != bar.position) positions.push_back(bar.position);
        };
        RunAndCapture({"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {}, RunServices{launcher, pump});
        // 0, then 2, 4, ... 100 while writing (100 passes at once to 0), then 2 ... 100 again.
        std::vector<int> expected{0};
        for (int stage = 0; stage < 2; ++stage)
            for (int p = 2; p <= (stage == 0 ? 98 : 100); p += 2) expected.push_back(p);
        expected.insert(expected.begin() + 50, 0);
        EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + std::min(positions.size(), expected.size())),
                  expected) << fixture;
        EXPECT_EQ(bar.position, 100) << fixture;
    }
}

// Several runs in one window: each run reads its own output only.
TEST(FixtureRuns, EveryRunInOneWindowGetsItsOwnVerdict) {
    const auto statusOf = [](const std::string& name) {
        for (const auto& e : kFixtures)
            if (e.fixture == name) return e.status;
        return Lines{};
    };
    const std::vector<std::vector<std::string>> sequences = {
        {"6.3-windows-nodevice", "7.1-windows-ok"},
        {"7.1-windows-nodevice", "7.1-windows-ok", "7.1-windows-verifyfail", "7.1-windows-ok"},
        {"7.1-ok", "6.3-windows-nodevice"},
        {"8.2-ok", "8.2-ok", "7.1-ok"},
        {"7.1-nodevice", "8.2-ok", "8.2-verifyfail", "6.3-ok"},
    };
    for (const auto& sequence : sequences) {
        RawLog log;
        testing::FakeField lineIndex{"Edit2"}, barField{"Edit4"};
        testing::FakeBar bar;
        testing::FakeStatusLog status;
        testing::FakePump pump;
        for (const auto& name : sequence) {
            testing::FakeLauncher launcher;
            const Text output = ReadFixture(name + ".txt");
            launcher.reads = CutAtRandom(output, 7);
            launcher.waitsUntilEnd = static_cast<int>(launcher.reads.size()) + 1;
            launcher.status = {ExitStatus::Kind::Exited, std::stoi(ReadFixture(name + ".exit"))};
            const size_t before = status.lines.size();
            RunAndCapture({"avrdude"}, {}, RunControls{log, lineIndex, barField, bar, status}, {},
                          RunServices{launcher, pump});
            EXPECT_EQ(Lines(status.lines.begin() + static_cast<long>(before), status.lines.end()), statusOf(name))
                << name;
            // Edit2 counts the run's own lines: every fixture ends with a line break.
            EXPECT_EQ(lineIndex.text, std::to_string(std::count(output.begin(), output.end(), '\n') - 1)) << name;
        }
    }
}

}  // namespace
}  // namespace zemt
