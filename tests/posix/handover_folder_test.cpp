// The folder avrdude is handed its image in: new for each run, for this
// user alone, holding exactly the bytes, and gone with all it holds after,
// also when the updater that made it was killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/posix/posix_child_process.h"
#include "platform/posix/posix_handover_folder.h"
#include "test_support.h"

namespace zemt {
namespace {

namespace fs = std::filesystem;

// TMPDIR set to a folder of the test's own for its length.
struct OwnTemporaryFolder {
    OwnTemporaryFolder() { setenv("TMPDIR", temporary.Path().c_str(), 1); }
    ~OwnTemporaryFolder() { unsetenv("TMPDIR"); }
    testing::TemporaryFolder temporary;
};

// What a killed updater made says so, while all it made is held.
using Made = std::function<void(bool)>;

// An updater that is killed: `make` runs in a process of its own and calls
// `made` while it holds what it made; the process is then killed with
// SIGKILL, so nothing of it is cleaned up. Whether it made all it meant to.
bool KilledOnceItMade(const std::function<void(const Made&)>& make) {
    int ready[2];
    if (pipe(ready) != 0) return false;
    const pid_t killed = fork();
    if (killed == 0) {
        make([&](bool ok) {
            const char byte = ok ? 1 : 0;
            (void)!write(ready[1], &byte, 1);
            for (;;) pause();
        });
        _exit(1);
    }
    char byte = 0;
    const bool made = killed > 0 && read(ready[0], &byte, 1) == 1 && byte == 1;
    if (killed > 0) {
        kill(killed, SIGKILL);
        waitpid(killed, nullptr, 0);
    }
    close(ready[0]);
    close(ready[1]);
    return made;
}

TEST(PosixHandoverFolders, MakesAPrivateFolderWithTheFileAndRemovesBoth) {
    OwnTemporaryFolder own;
    const fs::path temporary = own.temporary.Path();
    PosixHandoverFolders folders;
    HandoverFailure failure;
    fs::path made;
    {
        const auto first = folders.Make("fw 1.zemt", ":00000001FF\n", failure);
        const auto second = folders.Make("fw 1.zemt", "other", failure);
        ASSERT_TRUE(first && second) << failure.reason;
        made = first->Path();
        EXPECT_EQ(made.parent_path(), temporary);
        EXPECT_NE(first->Path(), second->Path());
        struct stat status {};
        ASSERT_EQ(stat(first->Path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        ASSERT_EQ(stat((made / "fw 1.zemt").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(testing::ReadAll(made / "fw 1.zemt"), ":00000001FF\n");
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_empty(temporary));

    setenv("TMPDIR", (temporary / "missing").c_str(), 1);
    EXPECT_EQ(folders.Make("fw.zemt", "x", failure), nullptr);
    EXPECT_EQ(failure.reason,
              "the folder " + (temporary / "missing").string() + " cannot be written (No such file or directory)");
    EXPECT_EQ(failure.kind, HandoverFailure::Kind::Other);
}

// What avrdude writes there is read back, bounded; what the updater adds is
// made new; a link planted in the folder is followed by neither; and the
// folder goes with every file in it.
TEST(PosixHandoverFolders, AddsAndReadsFilesWithoutFollowingLinksAndRemovesThemAll) {
    OwnTemporaryFolder own;
    PosixHandoverFolders folders;
    HandoverFailure failure;
    fs::path made;
    const fs::path outside = own.temporary.Path() / "outside";
    std::ofstream(outside) << "not the folder's";
    {
        const auto folder = folders.Make("fw.zemt", "image", failure);
        ASSERT_TRUE(folder) << failure.reason;
        made = folder->Path();
        std::ofstream(made / "eeprom.bin", std::ios::binary) << std::string(4096, '\xA5');
        EXPECT_EQ(folder->Read("eeprom.bin", 4096), std::string(4096, '\xA5'));
        EXPECT_EQ(folder->Read("eeprom.bin", 10), std::string(11, '\xA5'));  // longer shows
        EXPECT_EQ(folder->Read("missing.bin", 10), std::nullopt);
        EXPECT_TRUE(folder->Put("settings.hex", ":00000001FF\n", failure)) << failure.reason;
        EXPECT_EQ(testing::ReadAll(made / "settings.hex"), ":00000001FF\n");
        EXPECT_FALSE(folder->Put("settings.hex", "again", failure));  // never over a file that is there
        fs::create_symlink(outside, made / "link.bin");
        EXPECT_FALSE(folder->Put("link.bin", "through", failure));
        EXPECT_EQ(folder->Read("link.bin", 100), std::nullopt);
        // A FIFO under avrdude's name is refused at once: no read waits for a writer.
        ASSERT_EQ(mkfifo((made / "hfuse.bin").c_str(), 0600), 0);
        EXPECT_EQ(folder->Read("hfuse.bin", 1), std::nullopt);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(testing::ReadAll(outside), "not the folder's");
}

// What the next step follows: a folder that may not be written is no full disk.
TEST(PosixHandoverFolders, ARefusedFolderIsSaidAsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
    OwnTemporaryFolder own;
    fs::permissions(own.temporary.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    PosixHandoverFolders folders;
    HandoverFailure failure;
    EXPECT_EQ(folders.Make("fw.zemt", "x", failure), nullptr);
    EXPECT_EQ(failure.kind, HandoverFailure::Kind::AccessDenied) << failure.reason;
    fs::permissions(own.temporary.Path(), fs::perms::owner_all);
}

// An updater killed during a flash leaves its folder: the next one removes
// it at start, and leaves alone the folders that live updaters hold, and
// anything that is not a hand-over folder.
TEST(PosixHandoverFolders, RemovesWhatAKilledUpdaterLeftAndNothingElse) {
    OwnTemporaryFolder own;
    const fs::path temporary = own.temporary.Path();
    ASSERT_TRUE(KilledOnceItMade([](const Made& made) {
        PosixHandoverFolders folders;
        HandoverFailure failure;
        const auto folder = folders.Make("fw.zemt", "left behind", failure);
        made(folder != nullptr);
    }));
    ASSERT_EQ(std::distance(fs::directory_iterator(temporary), fs::directory_iterator()), 1);

    PosixHandoverFolders folders;
    HandoverFailure failure;
    const auto live = folders.Make("fw.zemt", "in use", failure);
    ASSERT_TRUE(live) << failure.reason;
    fs::create_directory(temporary / "zemt-riro-updater-unlocked");  // as a folder made a moment ago
    fs::create_directory(temporary / "other");
    std::ofstream(temporary / "zemt-riro-updater-file") << "not a folder";

    folders.RemoveLeftBehind();
    std::vector<Text> left;
    for (const auto& entry : fs::directory_iterator(temporary)) left.push_back(entry.path().filename());
    std::vector<Text> kept{"other", fs::path(live->Path()).filename(), "zemt-riro-updater-file",
                           "zemt-riro-updater-unlocked"};
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());  // the live folder's name is random
    EXPECT_EQ(left, kept);
    EXPECT_EQ(testing::ReadAll(fs::path(live->Path()) / "fw.zemt"), "in use");

    // A folder without a lock file, older than any start takes, is left behind too.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(temporary / "zemt-riro-updater-unlocked", old);
    folders.RemoveLeftBehind();
    EXPECT_FALSE(fs::exists(temporary / "zemt-riro-updater-unlocked"));
    EXPECT_TRUE(fs::exists(live->Path()));
}

// A run of avrdude keeps its folder's lock: an updater killed during the
// run leaves a folder that the next one removes only once avrdude ended.
TEST(PosixHandoverFolders, AFolderStaysWhileItsRunGoesOnAfterItsUpdaterWasKilled) {
    OwnTemporaryFolder own;
    const fs::path temporary = own.temporary.Path();
    ASSERT_TRUE(KilledOnceItMade([](const Made& made) {
        PosixHandoverFolders folders;
        PosixChildLauncher launcher;
        HandoverFailure failure;
        Text reason;
        const auto folder = folders.Make("fw.zemt", "in use", failure);
        // avrdude's stand-in: a run that outlives its updater by a second.
        const auto child = folder ? launcher.StartIn({"sleep", "2"}, folder->Path(), reason) : nullptr;
        made(child != nullptr);
    }));

    PosixHandoverFolders folders;
    folders.RemoveLeftBehind();
    ASSERT_EQ(std::distance(fs::directory_iterator(temporary), fs::directory_iterator()), 1);
    const fs::path left = fs::directory_iterator(temporary)->path();
    EXPECT_EQ(testing::ReadAll(left / "fw.zemt"), "in use");
    // Once the run has ended, the folder is left behind, and goes.
    for (int k = 0; k < 100 && fs::exists(left); ++k) {
        usleep(100'000);
        folders.RemoveLeftBehind();
    }
    EXPECT_FALSE(fs::exists(left));
}

}  // namespace
}  // namespace zemt
