/*
 * Tests localised text: table files are written with LocWriter, loaded by group and language, and
 * queried by key. A lookup tries the requested group, then GLOBAL, and finally returns the key
 * itself, so a missing text stays visible. Loaded groups and the current language outlive a single
 * test, which is why the fixture resets them. The other tests cover malformed files, capacity
 * limits and the numbered places in format strings.
 */
#include "core/loc_table.h"
#include "core/loc_text.h"
#include "locwriter/loc_writer.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// prefix followed by the number.
std::string Numbered(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

// The tables differ on purpose, so that the text returned tells which file answered: HELLO has its
// own text in each of the three, while ONLY_GLOBAL exists just in the US global one.
class LocTables : public testing::Test {
protected:
    void SetUp() override {
        LocWriter us;
        us.Add("HELLO", "Hello");
        us.Add("ONLY_GLOBAL", "from global");
        us.Add("ORDER", "%2 before %1");
        disc.Write("LOC/US/GLOBAL.loc", us.Build());
        LocWriter ingame;
        ingame.Add("HELLO", "Hello in game");
        disc.Write("LOC/US/INGAME.loc", ingame.Build());
        LocWriter fr;
        fr.Add("HELLO", "Bonjour");
        disc.Write("LOC/FR/GLOBAL.loc", fr.Build());
        // A known starting language with nothing loaded.
        for (int g = 0; g < eLocGroupCount; ++g) LocUnloadGroup(g);
        // Choosing the language already in use does nothing, so the detour through Japanese makes
        // the switch to English a real change whatever ran before.
        LocSetLanguage(eLocJapanese);
        LocSetLanguage(eLocEnglish);
    }
    void TearDown() override {
        for (int g = 0; g < eLocGroupCount; ++g) LocUnloadGroup(g);
    }

    // Loads one GLOBAL table made by the writer; its entry count.
    std::uint32_t LoadGlobal(const std::vector<std::uint8_t>& bytes) {
        // Replaces the fixture's file. Loading a group that is already loaded swaps in the new
        // table, so a test may call this repeatedly.
        disc.Write("LOC/US/GLOBAL.loc", bytes);
        EXPECT_TRUE(LocLoadGroup(eLocGroupGlobal));
        return LocGroupTable(eLocGroupGlobal)->Count();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the files outlast the
    // loaded groups.
    TempDisc disc;
};

}  // namespace

TEST_F(LocTables, KeysFallBackToGlobalAndThenToThemselves) {
    ASSERT_TRUE(LocLoadGroup(eLocGroupGlobal));
    EXPECT_EQ(LocText("ONLY_GLOBAL", eLocGroupIngame), "from global") << "INGAME not loaded";
    ASSERT_TRUE(LocLoadGroup(eLocGroupIngame));
    EXPECT_EQ(LocText("HELLO", eLocGroupIngame), "Hello in game");
    EXPECT_EQ(LocText("HELLO"), "Hello");
    EXPECT_EQ(LocText("ONLY_GLOBAL", eLocGroupIngame), "from global");
    EXPECT_EQ(LocText("NOWHERE", eLocGroupIngame), "NOWHERE");
    EXPECT_EQ(LocText(""), "");
    EXPECT_EQ(LocText(nullptr), "");
    EXPECT_EQ(LocText("hello"), "hello") << "keys are case-sensitive";
    EXPECT_FALSE(LocLoadGroup(eLocGroupEula)) << "a missing file";
    // The failed load leaves EULA without a table, and the lookup goes on to GLOBAL.
    EXPECT_EQ(LocText("HELLO", eLocGroupEula), "Hello");
}

TEST_F(LocTables, ChangingTheLanguageReloadsTheLoadedGroupsOnly) {
    ASSERT_TRUE(LocLoadGroup(eLocGroupGlobal));
    EXPECT_FALSE(LocSetLanguage(eLocEnglish)) << "already current";
    // GLOBAL is read again from the FR folder. INGAME was not loaded and stays that way.
    EXPECT_TRUE(LocSetLanguage(eLocFrench));
    EXPECT_EQ(LocCurrentLanguage(), eLocFrench);
    EXPECT_EQ(LocText("HELLO"), "Bonjour");
    EXPECT_EQ(LocGroupTable(eLocGroupIngame), nullptr);
    // The English table is gone and the French one lacks this key, so the key comes back.
    EXPECT_EQ(LocText("ONLY_GLOBAL"), "ONLY_GLOBAL");
    // Values that name no language are refused and French stays current.
    EXPECT_FALSE(LocSetLanguage(eLocLanguageNone));
    EXPECT_FALSE(LocSetLanguage(42));
    EXPECT_EQ(LocCurrentLanguage(), eLocFrench);
    EXPECT_STREQ(LocLanguageFolder(eLocKorean), "KO");
}

TEST_F(LocTables, TextsBecomeTheirLowBytes) {
    LocWriter w;
    // Each 16-bit unit keeps its low byte only: 00E9 becomes E9, and 3042 becomes 42, the letter
    // B.
    w.AddUnits("WIDE", u"A\u00e9\u3042Z");
    w.Add("LONG", std::string(2000, 'x'));
    LoadGlobal(w.Build());
    EXPECT_EQ(LocText("WIDE"), std::string("A\xE9\x42Z"));
    // The 2000 characters are cut to the limit rather than rejected.
    EXPECT_EQ(LocText("LONG").size(), kLocTextChars);
}

TEST_F(LocTables, KeysArePaddedToAnEvenOffset) {
    // Keys ending at an odd and at an even file offset.
    for (const char* key : {"ABC", "ABCD"}) {
        LocWriter w;
        w.Add(key, "text");
        std::vector<std::uint8_t> bytes = w.Build();
        // The keys follow an 8-byte header. "ABC" with its terminator ends at 12 and needs no
        // padding; "ABCD" ends at 13 and gets one byte. The text takes five 16-bit units, 10
        // bytes, so the files are 22 and 24 bytes long.
        std::size_t keyEnd = 8 + std::string(key).size() + 1;
        EXPECT_EQ(bytes.size(), keyEnd + (keyEnd & 1) + 10) << key;
        EXPECT_EQ(LoadGlobal(bytes), 1u);
        EXPECT_EQ(LocText(key), "text");
    }
}

TEST_F(LocTables, BadHeadersLeaveTheGroupEmptyButLoaded) {
    LocWriter w;
    w.Add("HELLO", "Hello");
    // total and count replace the header fields when set; cut is the number of bytes dropped from
    // the end of the file.
    struct Case {
        const char* what;
        std::optional<std::uint32_t> total;
        std::optional<std::uint32_t> count;
        std::size_t cut;
    };
    const Case cases[] = {
        {"size equal to the capacity", 40960, std::nullopt, 0},
        {"size below the header", 7, std::nullopt, 0},
        {"count equal to the key capacity", std::nullopt, 500, 0},
        {"file shorter than its size", std::nullopt, std::nullopt, 3},
        {"header cut", std::nullopt, std::nullopt, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.totalSizeOverride = c.total;
        w.countOverride = c.count;
        std::vector<std::uint8_t> bytes = w.Build();
        // A cut beyond the file's length leaves 6 bytes, less than the 8-byte header.
        bytes.resize(c.cut >= bytes.size() ? 6 : bytes.size() - c.cut);
        // LoadGlobal also expects the load itself to succeed: a bad header gives an empty table,
        // not a failed load.
        EXPECT_EQ(LoadGlobal(bytes), 0u);
        EXPECT_EQ(LocText("HELLO"), "HELLO");
    }
}

TEST_F(LocTables, KeyCapacityIsStrict) {
    LocWriter w;
    // 499 entries are the most a table may have. With one more the whole table is refused, not
    // just the extra key.
    for (int i = 0; i < 499; ++i) w.Add(Numbered("K", i), Numbered("v", i));
    EXPECT_EQ(LoadGlobal(w.Build()), 499u);
    EXPECT_EQ(LocText("K498"), "v498");
    w.Add("K499", "v499");
    EXPECT_EQ(LoadGlobal(w.Build()), 0u);
}

TEST_F(LocTables, UnterminatedTextsEndTheTable) {
    LocWriter w;
    w.Add("ONE", "1");
    w.Add("TWO", "2");
    w.Add("THREE", "3");
    w.Add("ONE", "duplicate");
    std::vector<std::uint8_t> bytes = w.Build();
    // The file holds four entries, but the repeated ONE is not counted.
    EXPECT_EQ(LoadGlobal(bytes), 3u);
    EXPECT_EQ(LocText("ONE"), "1") << "a repeated key keeps its first text";

    // Cut inside the last text but two: the entries before it stay.
    // Texts start at 26: "1" at 26, "2" at 30, "3" at 34; stop before the terminator of "3".
    w.totalSizeOverride = 36;
    std::vector<std::uint8_t> cut = w.Build();
    // The data is cut to the very size the header states, so the size check passes and the missing
    // terminator is what ends the table.
    cut.resize(*w.totalSizeOverride);
    EXPECT_EQ(LoadGlobal(cut), 2u);
    EXPECT_EQ(LocText("TWO"), "2");
    EXPECT_EQ(LocText("THREE"), "THREE");

    // Cut inside the keys: no text can be found.
    LocWriter k;
    k.Add("KEY", "x");
    std::vector<std::uint8_t> keys = k.Build();
    keys.resize(10);
    // The total size comes first in the header, low byte first. Setting it to 10 matches the
    // shortened data, which ends after the header and "KE".
    keys[0] = 10;
    EXPECT_EQ(LoadGlobal(keys), 0u);
}

TEST(LocFormat, NumberedPlacesTakeTheirArgumentsInAnyOrder) {
    std::string out;
    LocFormat2(out, "%2 before %1", "A", "B");
    EXPECT_EQ(out, "B before A");
    LocFormat2(out, "%1 then %2", "A", "B");
    EXPECT_EQ(out, "A then B");
    // A place may occur more than once, and a null argument counts as empty text.
    LocFormat2(out, "%1%1%2", "x", nullptr);
    EXPECT_EQ(out, "xx");
    LocFormat1(out, "Hi %1!", "Bob");
    EXPECT_EQ(out, "Hi Bob!");
    LocFormat1(out, "%2 stays", "Bob");
    EXPECT_EQ(out, "%2 stays") << "only %1 has an argument here";
}

TEST(LocFormat, EveryOtherCharacterIsLiteral) {
    std::string out;
    // A doubled percent sign is no escape: the first one is copied and "%1" after it is still
    // replaced.
    LocFormat1(out, "100% %s %d %n %x %%1 %", "arg");
    EXPECT_EQ(out, "100% %s %d %n %x %arg %");
    // Inserted text is not scanned again, so the "%2" inside the first argument stays although a
    // second argument exists.
    LocFormat2(out, "%1", "%2 %s", "B");
    EXPECT_EQ(out, "%2 %s") << "arguments are not formats either";
    LocFormat1(out, nullptr, "x");
    EXPECT_EQ(out, "");
}

TEST(LocFormat, LengthsAreBounded) {
    std::string out;
    // The format is 302 characters long, so its "%1" lies beyond the cut and is never replaced.
    LocFormat1(out, (std::string(300, 'f') + "%1").c_str(), "x");
    EXPECT_EQ(out, std::string(255, 'f')) << "the format is cut at 255 characters";
    // The result has its own, larger limit: 1800 characters are asked for and the cut falls within
    // the second argument.
    LocFormat2(out, "%1%2", std::string(900, 'a').c_str(), std::string(900, 'b').c_str());
    EXPECT_EQ(out.size(), kLocTextChars);
    EXPECT_EQ(out.substr(0, 900), std::string(900, 'a'));
}

TEST_F(LocTables, FormattedLookups) {
    LocWriter w;
    w.Add("FOLLOW", "Following %1");
    w.Add("KILL", "%2 killed by %1");
    LoadGlobal(w.Build());
    EXPECT_EQ(LocTextFormat1("FOLLOW", "Ann"), "Following Ann");
    EXPECT_EQ(LocTextFormat2("KILL", "Ann", "Bob"), "Bob killed by Ann");
    // A missing key returns itself and is then used as the format.
    EXPECT_EQ(LocTextFormat1("MISSING_%1", "x"), "MISSING_x");
}

TEST(LocStrings, SharedConstants) {
    EXPECT_EQ(NewlineString(), "\n");
    EXPECT_EQ(DotString(), ".");
    EXPECT_EQ(PercentString(), "%");
    EXPECT_EQ(SlashString(), "/");
    EXPECT_EQ(EllipsisString(), "...");
    // Each call must return a reference to the same object, not a fresh string.
    EXPECT_EQ(&DotString(), &DotString());
}
