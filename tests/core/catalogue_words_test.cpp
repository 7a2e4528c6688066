#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "words/catalogue.h"
#include "zemt_version.h"

namespace zemt {
namespace {

TEST(Say, FillsEachNamedPlaceAndLeavesTheRestAsWritten) {
    EXPECT_EQ(Say(Message::FileGone, {{"file", "a {b}.zemt"}}),
              "The firmware file a {b}.zemt is not in this folder any more.");  // a value is never read for places
    EXPECT_EQ(Say(Message::FolderCannotBeOpened, {{"current", "/home"}, {"path", "/x"}, {"unused", "?"}}),
              "The folder /x cannot be opened, so the updater lists the firmware files of /home.");
    EXPECT_EQ(Say(Message::FileGone), "The firmware file {file} is not in this folder any more.");
}

// The lines a user and the tests know by heart stay byte for byte, typos included.
TEST(Say, KeepsTheWindowsOwnLinesAsTheyStand) {
    EXPECT_EQ(Say(Message::DoNotDisconnect), "Plese do NOT disconnect ZEMT Riro!");
    EXPECT_EQ(Say(Message::StartUpdating), "Start updating...");
    EXPECT_EQ(Say(Message::Verifying), "Verifying ...");
    EXPECT_EQ(Say(Message::Done), "Done!");
    EXPECT_EQ(Say(Message::Failed), "Firmware update: Faild!");
    EXPECT_EQ(Say(Message::FormCaption, {{"version", ZEMT_VERSION}}),
              "ZEMT Riro Firmware Updater ver. " ZEMT_VERSION " ");
}

// Each entry has a name of its own and text, and its places are closed
// names, so that a translation can be checked against them.
TEST(Catalogue, EveryEntryIsNamedOnceWithWellFormedPlaces) {
    std::set<std::string_view> names;
    for (size_t k = 0; k < MessageCount(); ++k) {
        const Message message = MessageAt(k);
        EXPECT_TRUE(names.insert(NameOf(message)).second) << NameOf(message);
        const std::string_view text = EnglishOf(message);
        EXPECT_FALSE(text.empty()) << NameOf(message);
        for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
            const size_t close = text.find('}', open);
            ASSERT_NE(close, std::string_view::npos) << NameOf(message);
            const std::string_view place = text.substr(open + 1, close - open - 1);
            EXPECT_FALSE(place.empty()) << NameOf(message);
            for (const char c : place) EXPECT_TRUE(std::islower(static_cast<unsigned char>(c))) << NameOf(message);
        }
    }
    EXPECT_GT(names.size(), 50u);
}

}  // namespace
}  // namespace zemt
