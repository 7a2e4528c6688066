// The program search against a folder tree of names: which folders count,
// in which order, and what the search says it looked in.
#include <gtest/gtest.h>

#include <set>

#include "command/program_search.h"

namespace zemt {
namespace {

TEST(ProgramSearch, TakesTheFirstAbsoluteFolderThatHoldsTheProgram) {
    // The two relative paths exist in this set, so a search that tried a relative folder would
    // find the program there and fail the cases that expect it skipped.
    const std::set<Text> programs = {"/usr/bin/avrdude", "/opt/bin/avrdude", "bin/avrdude", "./avrdude"};
    // An empty folder name counts as relative: its first character reads as the null character,
    // not as a slash.
    const PathRules rules{[](const Text& folder) { return folder[0] == '/'; },
                          [](const Text& folder, const Text& file) { return folder + "/" + file; },
                          [&](const Text& path) { return programs.count(path) > 0; }};
    // An empty found means nowhere. The searched list names only absolute folders tried in vain:
    // with the hit in /usr/bin it holds /bin, but neither /usr/bin nor the untried /opt/bin.
    struct Case {
        const char* name;
        std::vector<Text> folders;
        Text found;
        std::vector<Text> searched;
    };
    const Case cases[] = {
        {"first folder that holds it", {"/bin", "/usr/bin", "/opt/bin"}, "/usr/bin/avrdude", {"/bin"}},
        {"relative and empty entries skipped", {"", ".", "bin", "/opt/bin"}, "/opt/bin/avrdude", {}},
        {"nowhere", {"/bin", "/sbin"}, "", {"/bin", "/sbin"}},
        {"only relative entries", {"", ".", "bin"}, "", {}},
        {"no folders at all", {}, "", {}},
    };
    for (const auto& c : cases) {
        const ProgramSearch search = SearchFolders(c.folders, "avrdude", rules);
        EXPECT_EQ(search.found, c.found) << c.name;
        EXPECT_EQ(search.searched, c.searched) << c.name;
    }
    EXPECT_EQ(Joined({"/bin", "/sbin"}, ", "), "/bin, /sbin");
    EXPECT_EQ(Joined({}, ", "), "");
}

}  // namespace
}  // namespace zemt
