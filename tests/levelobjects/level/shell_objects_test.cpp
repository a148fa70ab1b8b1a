// The shell configuration objects: HUD rows through the recording shell,
// display and menu settings, the in-game text ids, the gameplay tables and
// the level's movies.

#include "levelobjects/level_object_fixture.h"

#include "god/god_database.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/level/shell_gameplay_tables.h"

#include <algorithm>

namespace {

class ShellObjectsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        // The recording shell is one object shared by the tests, so it is reset both before and
        // after each one.
        shell().Reset();
        ResetDifficultyScales();
    }
    void TearDown() override {
        shell().Reset();
        LevelObjectTest::TearDown();
    }
    static RecordingLevelShell& shell() { return RecordingShell(); }
    // The ASSERT leaves Apply alone, not the calling test; the checks after a failed creation
    // still run.
    void Apply(const LevelObjectWriter& w) { ASSERT_NE(Create(w), nullptr); }
    // A test that creates a second shell object passes a new number, so that Create looks up the
    // new instance and not the first.
    LevelObjectWriter Shell(std::uint32_t n = 1) { return LevelObjectWriter("CShellBehaviorClass", Id(n)); }
    bool Logged(const std::string& line) const {
        return std::find(shell().log.begin(), shell().log.end(), line) != shell().log.end();
    }
};

TEST_F(ShellObjectsTest, ElementRowsConvertScreenFractionsAndWideScreen) {
    // Positions are fractions of a 512 by 448 screen: 0.5 * 512 = 256 and 0.25 * 448 = 112, with
    // the third component unused. The wide one gives 0.5 * 512 * 1.25 = 320. The angle of 370
    // wraps to 10, and attribute 42 moves six elements to 0.1 * 512 = 51.2.
    Apply(Shell().OwnVec3(5, 0.5f, 0.25f, 9.0f).OwnVec3(215, 0.5f, 0.5f, 0.0f).OwnFloat(58, 370.0f).OwnVec3(42, 0.1f, 0.5f, 0));
    EXPECT_TRUE(Logged("pos 6 256,112"));
    EXPECT_TRUE(Logged("pos 66 320,224")) << "wide positions take 1.25 screen widths";
    EXPECT_TRUE(Logged("rotate 98 10"));
    for (int e : {21, 22, 23, 25, 26, 24}) EXPECT_TRUE(Logged("pos " + std::to_string(e) + " 51.2,224")) << e;
    shell().log.clear();
    // A size record is two floats, not a vector, so its payload is built by hand.
    CmdBytes size;
    CmdPutFloat(size, 16.0f);
    CmdPutFloat(size, 8.0f);
    // From attribute 81 the depth row takes the third component, 0.25.
    Apply(Shell(2).Own(54, size).OwnVec3(81, 0.5f, 0.5f, 0.25f));
    EXPECT_TRUE(Logged("size 124 16,8"));
    EXPECT_FALSE(Logged("size 129 16,8")) << "the action text dump keeps its size";
    EXPECT_TRUE(Logged("depth 147 0.25"));
}

TEST_F(ShellObjectsTest, OneAttributeChangesOnlyItsOwnSetting) {
    // The word is alpha, red, green, blue from the top byte: 0x33 is red and goes to index 0,
    // while the alpha 0xFF goes to index 3. The display settings hold it as fractions of 255.
    Apply(Shell().OwnU32(176, 0xFF336699u));
    const DisplayShellSettings& d = shell().Display();
    EXPECT_NEAR(d.colour176[0], 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR(d.colour176[3], 1.0f, 1e-6f);
    EXPECT_EQ(shell().Menu().itemBox, (ShellColour{0, 0, 0, 232})) << "the menu item box keeps its default";
    // This attribute ends in the display settings, so no HUD row may have been sent.
    EXPECT_TRUE(shell().log.empty());
    // Colours come as alpha, red, green, blue words; the armour bar blends A to B.
    Apply(Shell(2).OwnU32(68, 0x80FF0000u).OwnU32(69, 0x4000FF00u));
    EXPECT_EQ(d.armourA, (ShellColour{255, 0, 0, 128}));
    EXPECT_TRUE(Logged("gradient 105 255,0,0,128 0,255,0,64"));
}

TEST_F(ShellObjectsTest, HitZonesAndDifficultiesReadOneOutsideTheirTables) {
    // Zones do not follow attribute order: 189 sets zone 6 and 190 sets zone 5. The vector of
    // attribute 197 fills the three difficulties of row 3, so difficulty 1 is its middle value.
    Apply(Shell().OwnFloat(189, 2.0f).OwnFloat(190, 3.0f).OwnVec3(197, 0.5f, 0.75f, 1.5f));
    EXPECT_FLOAT_EQ(HitZoneDamageScale(6), 2.0f);
    EXPECT_FLOAT_EQ(HitZoneDamageScale(5), 3.0f);
    EXPECT_FLOAT_EQ(DifficultyScale(3, 1), 0.75f) << "row 3 at difficulty 1";
    // Out-of-range zones, rows and difficulties answer 1, which leaves a multiplied damage as it
    // was.
    for (int zone : {9, -1, 1000}) EXPECT_FLOAT_EQ(HitZoneDamageScale(zone), 1.0f) << zone;
    for (int d : {3, -1}) EXPECT_FLOAT_EQ(DifficultyScale(3, d), 1.0f) << d;
    EXPECT_FLOAT_EQ(DifficultyScale(11, 0), 1.0f);
    EXPECT_FLOAT_EQ(DifficultyScale(-1, 0), 1.0f);
    ResetDifficultyScales();
    EXPECT_FLOAT_EQ(DifficultyScale(3, 1), 1.0f);
}

TEST_F(ShellObjectsTest, TextIdsAreStoredAndRequestedOnlyWhenWhole) {
    // Text ids are stored by attribute number less 119, so 172 lands at index 53. An id with one
    // zero half is stored all the same but must not reach the database as a request.
    Apply(Shell().OwnId(119, {0x55, 0}).OwnId(172, {0x56, 0x1}));
    EXPECT_EQ(shell().Display().textIds[0], (GodID{0x55, 0}));
    EXPECT_EQ(GodAssetFindRequest(GodID{0x55, 0}), nullptr) << "half an id is not requested";
    EXPECT_NE(GodAssetFindRequest(GodID{0x56, 1}), nullptr);
    EXPECT_EQ(shell().Display().textIds[53], (GodID{0x56, 1}));
}

TEST_F(ShellObjectsTest, ShortPayloadsAndUnterminatedFontsAreSkipped) {
    CmdBytes font = {'F', 'o', 'n', 't'};  // no terminator inside the record
    // The vector gets 8 of its 12 bytes and the float 2 of its 4, so both are skipped. Attribute 0
    // appears twice: the bad font is passed over and the good one after it still applies.
    Apply(Shell().Own(0, font).Own(5, CmdBytes(8, 0)).Own(88, CmdBytes(2, 0)).OwnString(0, "Hud2"));
    EXPECT_EQ(shell().log, (std::vector<std::string>{"font Hud2"}));
    // Without a HUD only the display, menu and gameplay rows apply.
    shell().hud = false;
    Apply(Shell(2).OwnString(0, "Other").OwnFloat(88, 4.0f).OwnFloat(184, 0.5f));
    // The log still holds the one font line of the first object; "Other" was dropped because there
    // is no HUD.
    EXPECT_EQ(shell().log.size(), 1u);
    EXPECT_FLOAT_EQ(shell().Display().consoleTypingDelay, 4.0f);
    EXPECT_FLOAT_EQ(HitZoneDamageScale(0), 0.5f);
}

TEST_F(ShellObjectsTest, TheLevelObjectSetsCrosshairAndMovies) {
    // Slot B is filled first so that leaving it alone can be told apart from clearing it.
    shell().SetMovieB(GodID{4, 4});
    // The two movie slots differ: attribute 7 with (0, 0) keeps slot B, while the half id in
    // attribute 6 empties slot A and is requested even so, unlike the half text id above.
    // Attribute 2 is in seconds and stored in milliseconds, 1.5 becoming 1500.
    Apply(LevelObjectWriter("CShellLevelBehaviorClass", Id(1))
              .OwnId(7, {0, 0})
              .OwnId(6, {5, 0})
              .OwnU32(5, 0xFF102030u)
              .OwnFloat(2, 1.5f)
              .OwnU32(8, 1));
    EXPECT_EQ(shell().movieB, (GodID{4, 4})) << "(0, 0) leaves slot B as it was";
    EXPECT_TRUE(shell().movieA.IsNone()) << "half an id clears slot A";
    EXPECT_NE(GodAssetFindRequest(GodID{5, 0}), nullptr) << "but it is still requested";
    EXPECT_TRUE(Logged("colour 91 16,32,48,255"));
    EXPECT_TRUE(Logged("colour 94 16,32,48,255"));
    EXPECT_FLOAT_EQ(shell().Display().levelHudTime2Ms, 1500.0f);
    EXPECT_EQ(shell().Display().credits, 1);
}

}  // namespace
