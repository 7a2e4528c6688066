/*
 * Checks the POSIX side of finding firmware files against real entries in a temporary folder. The
 * search tests call FillFirmwareList with a real PosixDirectorySearch and a fake list, then
 * compare the label and file name pairs that arrive there. The pattern matcher is checked on plain
 * strings, and the file probe on regular files, links, folders, missing paths and a FIFO.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "catalogue/firmware_catalogue.h"
#include "catalogue/name_order.h"
#include "platform/posix/posix_directory_search.h"
#include "test_support.h"

namespace zemt {
namespace {

namespace fs = std::filesystem;

using testing::TemporaryFolder;

TEST(PosixDirectorySearch, ListsOnlyFirmwareFilesInNameOrder) {
    TemporaryFolder folder;
    const std::vector<Text> listed = {"abcde.zemt",  "abc.zemt",      "abcdefgh.zemt", ".zemt",           "ABC.ZEMT",
                                      "x.Zemt",      ".hidden.zemt",  "a b.zemt",      "it's \"q\".zemt", "abcde1.zemt",
                                      "abcde2.zemt", "\xff\xfe.zemt", "link.zemt"};
    // link.zemt is skipped here because it is made below as a symbolic link, which fails if the
    // name already exists.
    for (const auto& name : listed)
        if (name != "link.zemt") folder.File(name);
    folder.File("other.txt");
    folder.File("a.zemt.bak");
    fs::create_directory(folder.Path() / "dir.zemt");
    mkfifo((folder.Path() / "fifo.zemt").c_str(), 0600);
    // Links are judged by their target: this one is listed, while the dangling one and the one to
    // a folder are not.
    fs::create_symlink(folder.Path() / "abc.zemt", folder.Path() / "link.zemt");
    fs::create_symlink(folder.Path() / "missing", folder.Path() / "dangling.zemt");
    fs::create_directory_symlink(folder.Path() / "dir.zemt", folder.Path() / "dirlink.zemt");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder.Path() / "sock.zemt").string();
    // Copying one byte less than the array holds leaves the zeroed last byte as the terminator.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    // It is bind that creates the socket's entry in the folder, so the search has one to pass
    // over.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    PosixDirectorySearch search;
    testing::FakeFirmwareList list;
    FillFirmwareList(folder.Path().string() + "/", list, search);

    std::vector<Text> sorted = listed;
    std::sort(sorted.begin(), sorted.end(), NameOrderLess);
    std::vector<std::pair<Text, Text>> expected;
    // Dropping the five characters of the extension turns "ABC.ZEMT" into "Firmware v. ABC", and
    // ".zemt" into the bare "Firmware v. ".
    for (const auto& name : sorted) expected.push_back({"Firmware v. " + name.substr(0, name.size() - 5), name});
    EXPECT_EQ(list.Entries(), expected);
    EXPECT_EQ(list.Entries().size(), listed.size());
    close(sock);
}

TEST(PosixDirectorySearch, APrefixWithoutASeparatorIsPartOfTheNamePattern) {
    TemporaryFolder folder;
    folder.File("fw1.zemt");
    folder.File("other.zemt");
    const fs::path before = fs::current_path();
    // The prefix "fw" is relative, so it is looked up in the current folder, which the whole
    // process shares and which is put back before the check.
    fs::current_path(folder.Path());
    PosixDirectorySearch search;
    testing::FakeFirmwareList list;
    FillFirmwareList("fw", list, search);
    // A folder that does not exist adds nothing and leaves the entry from the call before in
    // place.
    FillFirmwareList("missing-folder/", list, search);
    fs::current_path(before);
    EXPECT_EQ(list.Entries(), (std::vector<std::pair<Text, Text>>{{"Firmware v. fw1", "fw1.zemt"}}));
}

TEST(WildcardMatches, MatchesAsTheWindowsSearchDoes) {
    struct Case {
        Text pattern, name;
        bool matches;
    };
    // A star may match nothing, case is ignored and the whole name must match. For "a.zemt.zemt"
    // the star has to take "a.zemt", not stop at the first ".zemt".
    const Case cases[] = {
        {"*.zemt", "a.zemt", true},    {"*.zemt", ".zemt", true},       {"*.zemt", "A.ZEMT", true},
        {"*.zemt", "a.zemtx", false},  {"*.zemt", "a.zem", false},      {"*.zemt", "a.zemt.zemt", true},
        {"fw*.zemt", "fw.zemt", true}, {"fw*.zemt", "xfw.zemt", false}, {"a?c", "abc", true},
    };
    for (const auto& c : cases) EXPECT_EQ(WildcardMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(PosixFileProbe, AcceptsRegularFilesAndLinksToThemOnly) {
    TemporaryFolder folder;
    folder.File("a.zemt");
    fs::create_directory(folder.Path() / "d.zemt");
    fs::create_symlink(folder.Path() / "a.zemt", folder.Path() / "l.zemt");
    PosixFileProbe probe;
    EXPECT_TRUE(probe.IsRegularFile((folder.Path() / "a.zemt").string()));
    EXPECT_TRUE(probe.IsRegularFile((folder.Path() / "l.zemt").string()));
    EXPECT_FALSE(probe.IsRegularFile((folder.Path() / "d.zemt").string()));
    EXPECT_FALSE(probe.IsRegularFile((folder.Path() / "none.zemt").string()));
    EXPECT_FALSE(probe.IsRegularFile(""));
}

// Reads at most the limit, and never waits on a FIFO put in a file's place.
TEST(PosixFileProbe, ReadsAFileUpToTheLimit) {
    TemporaryFolder folder;
    folder.File("a.zemt");
    ASSERT_EQ(mkfifo((folder.Path() / "f.zemt").c_str(), 0600), 0);
    PosixFileProbe probe;
    Text bytes;
    EXPECT_TRUE(probe.ReadAtMost((folder.Path() / "a.zemt").string(), 1000, bytes));
    EXPECT_EQ(bytes, testing::kGoodImage);
    // bytes still holds the whole image here, so the check also shows that a read replaces the old
    // content.
    EXPECT_TRUE(probe.ReadAtMost((folder.Path() / "a.zemt").string(), 5, bytes));
    EXPECT_EQ(bytes, testing::kGoodImage.substr(0, 5));
    // No writer has the FIFO open, so a plain blocking open for reading would hang; the read
    // succeeds with no bytes instead.
    EXPECT_TRUE(probe.ReadAtMost((folder.Path() / "f.zemt").string(), 1000, bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(probe.ReadAtMost((folder.Path() / "none.zemt").string(), 1000, bytes));
}

}  // namespace
}  // namespace zemt
