// The folder avrdude is handed its image in: new for each run, for this
// user alone, holding exactly the bytes, and gone with all it holds after.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/posix/posix_handover_folder.h"
#include "test_support.h"

namespace zemt {
namespace {

namespace fs = std::filesystem;

TEST(PosixHandoverFolders, MakesAPrivateFolderWithTheFileAndRemovesBoth) {
    testing::TemporaryFolder temporary;
    setenv("TMPDIR", temporary.Path().c_str(), 1);
    PosixHandoverFolders folders;
    Text failure;
    fs::path made;
    {
        const auto first = folders.Make("fw 1.zemt", ":00000001FF\n", failure);
        const auto second = folders.Make("fw 1.zemt", "other", failure);
        ASSERT_TRUE(first && second) << failure;
        made = first->Path();
        EXPECT_EQ(made.parent_path(), temporary.Path());
        EXPECT_NE(first->Path(), second->Path());
        struct stat status {};
        ASSERT_EQ(stat(first->Path().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);
        ASSERT_EQ(stat((made / "fw 1.zemt").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_EQ(testing::ReadAll(made / "fw 1.zemt"), ":00000001FF\n");
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::is_empty(temporary.Path()));

    setenv("TMPDIR", (temporary.Path() / "missing").c_str(), 1);
    EXPECT_EQ(folders.Make("fw.zemt", "x", failure), nullptr);
    EXPECT_EQ(failure, "the folder " + (temporary.Path() / "missing").string() +
                           " cannot be written (No such file or directory)");
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace zemt
