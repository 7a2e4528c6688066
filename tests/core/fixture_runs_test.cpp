// Real avrdude output, cut into chunks in several ways, through the run loop.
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

Text ReadFixture(const std::string& name) {
    std::ifstream in(std::string(ZEMT_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::deque<std::string> Cut(const Text& text, size_t size) {
    std::deque<std::string> chunks;
    for (size_t at = 0; at < text.size(); at += size) chunks.push_back(text.substr(at, size));
    return chunks;
}

std::deque<std::string> CutAtRandom(const Text& text, unsigned seed) {
    std::mt19937 random(seed);
    std::deque<std::string> chunks;
    for (size_t at = 0; at < text.size();) {
        const size_t length = std::uniform_int_distribution<size_t>(1, 300)(random);
        chunks.push_back(text.substr(at, length));
        at += length;
    }
    return chunks;
}

struct Outcome { Lines status; int bar; };

Outcome RunFixture(const std::string& name, std::deque<std::string> chunks) {
    RawLog log;
    testing::FakeField lineIndex{"Edit2"}, barField{"Edit4"};
    testing::FakeBar bar;
    testing::FakeStatusLog status;
    testing::FakeLauncher launcher;
    testing::FakePump pump;
    launcher.waitsUntilEnd = static_cast<int>(chunks.size()) + 1;
    launcher.reads = std::move(chunks);
    launcher.status = {ExitStatus::Kind::Exited, std::stoi(ReadFixture(name + ".exit"))};
    RunAndCapture({"avrdude"}, {}, log, lineIndex, barField, bar, status, {}, RunServices{launcher, pump});
    return {status.lines, bar.position};
}

struct Expected {
    std::string fixture;
    Lines stages;   // the stage lines when progress arrives one character at a time
    Lines verdict;  // the last lines of every run
};

const Text kNoUsbBasp63 =
    "avrdude: error: could not find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' product='USBasp'";

const Expected kFixtures[] = {
    {"6.3-ok", {"Writing firmware (20480 bytes):", "Verifying ..."}, {"Done!"}},
    {"6.3-slow", {"Writing firmware (20480 bytes):", "Verifying ..."}, {"Done!"}},
    {"6.3-windows-ok", {"Writing firmware (20480 bytes):", "Verifying ..."}, {"Done!"}},
    {"7.1-ok", {"Writing firmware bytes flash ..", "Verifying ..."}, {"Done!"}},
    {"6.3-nodevice", {}, {"Firmware update: Faild!", kNoUsbBasp63}},
    {"6.3-windows-nodevice", {}, {"Firmware update: Faild!", kNoUsbBasp63}},
    {"7.1-nodevice", {},
     {"Firmware update: Faild!",
      "avrdude usbasp_open() error: cannot find USB device with vid=0x16c0 pid=0x5dc vendor='www.fischl.de' "
      "product='USBasp'"}},
    {"7.1-verifyfail", {"Writing firmware bytes flash ..", "Verifying ..."},
     {"Firmware update: Faild!", "avrdude do_op() error: verification mismatch"}},
};

Lines Concat(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FixtureRuns, ProgressOneCharacterPerChunkShowsEveryStage) {
    for (const auto& e : kFixtures) {
        const Outcome outcome = RunFixture(e.fixture, Cut(ReadFixture(e.fixture + ".txt"), 1));
        EXPECT_EQ(outcome.status, Concat(e.stages, e.verdict)) << e.fixture;
        EXPECT_EQ(outcome.bar, 0) << e.fixture;  // a stage's end resets the bar before the run ends
    }
}

TEST(FixtureRuns, OutputAllAtOnceGivesTheVerdictAlone) {
    for (const auto& e : kFixtures) {
        const Outcome outcome = RunFixture(e.fixture, Cut(ReadFixture(e.fixture + ".txt"), kChunkCapacity));
        EXPECT_EQ(outcome.status, e.verdict) << e.fixture;
    }
}

TEST(FixtureRuns, RandomChunksShowSomeStagesInOrderAndTheVerdictOnce) {
    for (const auto& e : kFixtures) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const Outcome outcome = RunFixture(e.fixture, CutAtRandom(ReadFixture(e.fixture + ".txt"), seed));
            ASSERT_GE(outcome.status.size(), e.verdict.size()) << e.fixture;
            const Lines stages(outcome.status.begin(), outcome.status.end() - static_cast<long>(e.verdict.size()));
            const Lines verdict(outcome.status.end() - static_cast<long>(e.verdict.size()), outcome.status.end());
            EXPECT_EQ(verdict, e.verdict) << e.fixture << " seed " << seed;
            EXPECT_TRUE(std::includes(e.stages.begin(), e.stages.end(), stages.begin(), stages.end(),
                                      [&](const Text& a, const Text& b) {
                                          return std::find(e.stages.begin(), e.stages.end(), a) <
                                                 std::find(e.stages.begin(), e.stages.end(), b);
                                      }))
                << e.fixture << " seed " << seed;
        }
    }
}

// Several runs in one window: each run reads its own output only.
TEST(FixtureRuns, EveryRunInOneWindowGetsItsOwnVerdict) {
    const auto runAll = [](const std::vector<std::string>& fixtures) {
        RawLog log;
        testing::FakeField lineIndex{"Edit2"}, barField{"Edit4"};
        testing::FakeBar bar;
        testing::FakeStatusLog status;
        testing::FakePump pump;
        std::vector<Lines> perRun;
        for (const auto& name : fixtures) {
            testing::FakeLauncher launcher;
            launcher.reads = Cut(ReadFixture(name + ".txt"), 1);
            launcher.waitsUntilEnd = static_cast<int>(launcher.reads.size()) + 1;
            launcher.status = {ExitStatus::Kind::Exited, std::stoi(ReadFixture(name + ".exit"))};
            const size_t before = status.lines.size();
            RunAndCapture({"avrdude"}, {}, log, lineIndex, barField, bar, status, {}, RunServices{launcher, pump});
            perRun.emplace_back(status.lines.begin() + static_cast<long>(before), status.lines.end());
            // Edit2 counts the run's own lines: every fixture ends with a line break.
            const Text output = ReadFixture(name + ".txt");
            EXPECT_EQ(lineIndex.text, std::to_string(std::count(output.begin(), output.end(), '\n') - 1)) << name;
        }
        return perRun;
    };
    const auto verdictOf = [](const std::string& name) {
        for (const auto& e : kFixtures)
            if (e.fixture == name) return Concat(e.stages, e.verdict);
        return Lines{};
    };
    const std::vector<std::vector<std::string>> sequences = {
        {"6.3-windows-nodevice", "6.3-windows-ok"},
        {"7.1-ok", "6.3-windows-nodevice"},
        {"7.1-ok", "7.1-ok", "7.1-ok"},
        {"7.1-nodevice", "7.1-ok", "7.1-verifyfail"},
    };
    for (const auto& sequence : sequences) {
        const auto perRun = runAll(sequence);
        for (size_t k = 0; k < sequence.size(); ++k) EXPECT_EQ(perRun[k], verdictOf(sequence[k])) << sequence[k];
    }
}

}  // namespace
}  // namespace zemt
