/*
 * Runs FillFirmwareList against an in-memory folder and list, then reads from the fakes which
 * pattern was searched, what was appended and how often the search was closed. ItemVersion takes a
 * list entry back to its base name, and NameOrderLess, the order of the listing, is also checked
 * alone on pairs of names.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "catalogue/firmware_catalogue.h"
#include "catalogue/name_order.h"
#include "fakes.h"

namespace zemt {
namespace {

using ListedSearch = testing::FakeFolder;

TEST(FillFirmwareList, ListsFilesInNameOrderAndSkipsWhatIsNoFile) {
    // The flag tells whether the entry is a file, so d.zemt must not be listed. The fake hands out
    // its entries whatever the pattern, which is why names without the fw prefix still arrive.
    ListedSearch search(std::vector<DirectoryEntry>{
        {"b.zemt", true}, {"d.zemt", false}, {"ABCDEFGH.ZEMT", true}, {".zemt", true}, {"a b.zemt", true}});
    testing::FakeFirmwareList list;
    list.Append("Firmware v. old", "old.zemt");  // appends behind what is there
    FillFirmwareList("fw", list, search);

    EXPECT_EQ(search.pattern, "fw*.zemt");
    EXPECT_EQ(search.closes, 1);
    // Only the new entries are sorted: "old" stays first although b comes before it. The extension
    // is cut from the shown text in either case, while the second value keeps the file name as
    // found.
    const std::vector<std::pair<Text, Text>> expected = {{"Firmware v. old", "old.zemt"},
                                                         {"Firmware v. ", ".zemt"},
                                                         {"Firmware v. a b", "a b.zemt"},
                                                         {"Firmware v. ABCDEFGH", "ABCDEFGH.ZEMT"},
                                                         {"Firmware v. b", "b.zemt"}};
    EXPECT_EQ(list.Entries(), expected);
}

// The order file managers show: case ignored, digit runs as numbers. The
// folder's storage order (here the one a Linux file system gave) never shows.
TEST(FillFirmwareList, TheOrderIsTheNamesNotTheSearchs) {
    ListedSearch search(std::vector<DirectoryEntry>{{"riro-firmware-1.10.zemt", true},
                                                    {"Zeta.zemt", true},
                                                    {"riro-firmware-1.2.zemt", true},
                                                    {"riro-firmware-1.9.zemt", true},
                                                    {"abc.zemt", true}});
    testing::FakeFirmwareList list;
    FillFirmwareList("", list, search);
    std::vector<Text> entries;
    for (const auto& entry : list.Entries()) entries.push_back(ItemVersion(entry.first));
    // Plain byte order would put 1.10 before 1.2 and Zeta before abc.
    EXPECT_EQ(entries,
              (std::vector<Text>{"abc", "riro-firmware-1.2", "riro-firmware-1.9", "riro-firmware-1.10", "Zeta"}));
}

TEST(NameOrder, IgnoresCaseAndReadsDigitRunsAsNumbers) {
    // Each pair is in ascending order. Names equal but for case or leading zeros still get a fixed
    // order, as with fw-01 before fw-1. The 20-digit run exceeds 64 bits, and \xc3 would sort
    // before z if bytes were compared as signed.
    const struct {
        Text first, second;
    } cases[] = {
        {"riro-1.9", "riro-1.10"},
        {"riro-2", "riro-10"},
        {"abc", "ABD"},
        {"ABC", "abd"},
        {"v1", "v01a"},
        {"x9y", "x10"},
        {"a", "a1"},
        {"", "a"},
        {"fw-007", "fw-8"},
        {"fw 99999999999999999999", "fw 100000000000000000000"},
        {"Riro", "riro"},
        {"fw-01", "fw-1"},
        {"a b", "ab"},
        {"z", "\xc3\xa9"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(NameOrderLess(c.first, c.second)) << c.first << " < " << c.second;
        EXPECT_FALSE(NameOrderLess(c.second, c.first)) << c.second << " < " << c.first;
    }
    EXPECT_FALSE(NameOrderLess("same", "same"));
}

TEST(FillFirmwareList, NothingFoundAddsNothingAndClosesNothing) {
    ListedSearch search(std::vector<DirectoryEntry>{});
    testing::FakeFirmwareList list;
    FillFirmwareList("", list, search);
    EXPECT_EQ(search.pattern, "*.zemt");
    EXPECT_TRUE(list.Entries().empty());
    // A close is due only for a search that found something.
    EXPECT_EQ(search.closes, 0);
}

TEST(FillFirmwareList, AnErrorOfTheListEndsTheListingKeepsWhatCameAndClosesTheSearch) {
    class FullList : public ItemList {
    public:
        void Append(const Text& entry, const Text&) override {
            // The second Append throws: a is kept, b is lost and c is never listed.
            if (entries.size() == 1) throw std::runtime_error("list full");
            entries.push_back(entry);
        }
        std::vector<Text> entries;
    } list;
    ListedSearch search(std::vector<DirectoryEntry>{{"a.zemt", true}, {"b.zemt", true}, {"c.zemt", true}});
    EXPECT_THROW(FillFirmwareList("", list, search), std::runtime_error);
    EXPECT_EQ(list.entries, std::vector<Text>{"Firmware v. a"});
    EXPECT_EQ(search.closes, 1);
}

TEST(ItemVersion, IsTheWholeBaseName) {
    EXPECT_EQ(ItemVersion("Firmware v. abcde"), "abcde");
    EXPECT_EQ(ItemVersion("Firmware v. abcdefgh"), "abcdefgh");
    EXPECT_EQ(ItemVersion("Firmware v. abc"), "abc");
    EXPECT_EQ(ItemVersion("Firmware v. "), "");
    // Text shorter than the prefix gives an empty version, not an error.
    EXPECT_EQ(ItemVersion(""), "");
}

}  // namespace
}  // namespace zemt
