#include <gtest/gtest.h>

#include <stdexcept>

#include "catalogue/firmware_catalogue.h"
#include "fakes.h"

namespace zemt {
namespace {

using ListedSearch = testing::FakeFolder;

TEST(FillFirmwareList, ListsFilesInSearchOrderAndSkipsWhatIsNoFile) {
    ListedSearch search(std::vector<DirectoryEntry>{{"b.zemt", true}, {"d.zemt", false}, {"ABCDEFGH.ZEMT", true}, {".zemt", true},
                         {"a b.zemt", true}});
    testing::FakeFirmwareList list;
    list.Append("Firmware v. old", "old.zemt");  // appends behind what is there
    FillFirmwareList("fw", list, search);

    EXPECT_EQ(search.pattern, "fw*.zemt");
    EXPECT_EQ(search.closes, 1);
    const std::vector<std::pair<Text, Text>> expected = {
        {"Firmware v. old", "old.zemt"},           {"Firmware v. b", "b.zemt"},
        {"Firmware v. ABCDEFGH", "ABCDEFGH.ZEMT"}, {"Firmware v. ", ".zemt"},
        {"Firmware v. a b", "a b.zemt"}};
    EXPECT_EQ(list.Entries(), expected);
}

TEST(FillFirmwareList, NothingFoundAddsNothingAndClosesNothing) {
    ListedSearch search(std::vector<DirectoryEntry>{});
    testing::FakeFirmwareList list;
    FillFirmwareList("", list, search);
    EXPECT_EQ(search.pattern, "*.zemt");
    EXPECT_TRUE(list.Entries().empty());
    EXPECT_EQ(search.closes, 0);
}

TEST(FillFirmwareList, AnErrorOfTheListEndsTheListingKeepsWhatCameAndClosesTheSearch) {
    class FullList : public ItemList {
    public:
        void Append(const Text& entry, const Text&) override {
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
    EXPECT_EQ(ItemVersion(""), "");
}

TEST(FirmwareExtension, IsTakenFromTheListedFile) {
    EXPECT_EQ(FirmwareExtension("ABC.ZEMT"), ".ZEMT");
    EXPECT_EQ(FirmwareExtension("abc.Zemt"), ".Zemt");
    EXPECT_EQ(FirmwareExtension(""), ".zemt");
}

}  // namespace
}  // namespace zemt
