// The weapon definition objects and the two tables they fill: the NPC
// weapon records by index, the player weapon records by type, their
// conversions, their refusals, and the reset at a game start.

#include "level_object_fixture.h"

#include "actors/npc_weapon_defs.h"
#include "actors/player_weapon_defs.h"
#include "actors/weapon_definition_classes.h"
#include "core/name_hash.h"
#include "framework/flow_events.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "godwriter/god_records.h"
#include "actors/cantitank_behavior.h"
#include "actors/cgrenade_behavior.h"
#include "actors/cnpc_weapon_behavior.h"
#include "actors/ctank_behavior.h"
#include "actors/cweapon_behavior.h"

#include <cmath>
#include <limits>

namespace {

// Writes the records into one byte buffer and feeds it back header by header to the asset reader,
// as if the data had just arrived. Reading ends when no further header can be read or when the
// reader refuses a record, so records behind a refused one are not delivered.
void Deliver(const std::vector<GodRecordTree>& records) {
    const GodBytes bytes = GodWriteRecords(records);
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    while (GodReadRecordHeader(stream, &header))
        if (!GodAssetReadRecords(stream, header)) break;
}

// Packs the values one after another with no count or padding, so the payload's length alone tells
// the loader how many floats it has.
CmdBytes Floats(std::initializer_list<float> values) {
    CmdBytes b;
    for (float v : values) CmdPutFloat(b, v);
    return b;
}

// Both definition tables are global and outlive a test, so each test starts and ends with the two
// resets. The resets are partial: a field they keep must be put back by the test or by TearDown.
class WeaponDefinitionsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        ASSERT_TRUE(RegisterWeaponDefinitionClasses());
        NPCWeaponDefsInit();
        PlayerWeaponDefsInit();
    }
    void TearDown() override {
        NPCWeaponDefsInit();
        PlayerWeaponDefsInit();
        // The NPC reset keeps shotsMin, so without this loop the 4 that the reset test puts in
        // record 33 would still be there for the tests after it.
        for (int i = 0; i < kNPCWeaponDefs; ++i) GetNPCWeaponDef(i)->shotsMin = 0;
        LevelObjectTest::TearDown();
    }
    // Starts an NPC section with attribute 0, the record index, already written. The writer is
    // returned by value so that a test can chain further attributes onto it.
    static LevelObjectWriter NPC(int index) {
        LevelObjectWriter w("CNPCWeaponBehavior", Id(1));
        w.OwnU32(0, static_cast<std::uint32_t>(index));
        return w;
    }
    // The type goes into the CWeaponBehavior section whatever the object's class, because a
    // derived class reads that section too. Types count from 1: type 4 fills record 3.
    static LevelObjectWriter Player(const std::string& className, std::uint32_t type) {
        LevelObjectWriter w(className, Id(2));
        w.InU32("CWeaponBehavior", 0, type);
        return w;
    }
};

// The tables hold 128 and 39 records. The indices on both sides of each upper end are tried, so an
// off-by-one in the bounds check shows up here.
TEST_F(WeaponDefinitionsTest, LookupsRefuseIndicesOutsideTheTables) {
    EXPECT_EQ(GetNPCWeaponDef(128), nullptr);
    EXPECT_EQ(GetNPCWeaponDef(-1), nullptr);
    EXPECT_NE(GetNPCWeaponDef(127), nullptr);
    EXPECT_EQ(GetPlayerWeaponDef(39), nullptr);
    EXPECT_EQ(GetPlayerWeaponDef(-1), nullptr);
    EXPECT_NE(GetPlayerWeaponDef(38), nullptr);
}

// The higher index is filled first, so the answer 12 shows that the table is scanned in index
// order and that the order of filling plays no part.
TEST_F(WeaponDefinitionsTest, TheIdLookupTakesTheLowerIndexAndRefusesNoId) {
    GetNPCWeaponDef(40)->weaponDataId = GodID{7, 8};
    GetNPCWeaponDef(12)->weaponDataId = GodID{7, 8};
    EXPECT_EQ(FindNPCWeaponDefById(GodID{7, 8}), 12);
    EXPECT_EQ(FindNPCWeaponDefById(GodID{7, 9}), -1);
    EXPECT_EQ(FindNPCWeaponDefById(GodID{0, 0}), -1) << "unfilled records hold (0,0)";
    GetNPCWeaponDef(3)->weaponDataId = GodID{0xffffffffu, 0xffffffffu};
    // Record 3 does hold this id, so the -1 comes from the id itself counting as none, not from a
    // failed match.
    EXPECT_EQ(FindNPCWeaponDefById(GodID{0xffffffffu, 0xffffffffu}), -1);
}

TEST_F(WeaponDefinitionsTest, TheIndexClassifiesTheWeaponAtEachRangeEnd) {
    struct Case {
        int index, group, anim, hold;
    };
    // Columns are index, group, animation class and hold class. Index -1 has no group but still
    // gets animation class 1, while -2 and 128 get 0. Inside the table, indices such as 9, 36, 49,
    // 60 and 127 share the plain result 0, 1, 1, and the neighbours 36, 37, 39 and 40 show where
    // one range gives way to the next.
    const Case cases[] = {{-1, -1, 1, 0}, {0, 0, 1, 1},   {1, 0, 1, 1},    {2, 3, 4, 3},    {3, 1, 3, 2},
                          {4, 2, 2, 0},   {5, 8, 4, 0},   {6, 0, 1, 1},    {9, 0, 1, 1},    {13, 4, 2, 0},
                          {24, 4, 2, 0},  {36, 0, 1, 1},  {37, 3, 4, 3},   {39, 3, 4, 3},   {40, 1, 3, 2},
                          {48, 8, 4, 0},  {49, 0, 1, 1},  {60, 0, 1, 1},   {105, 2, 2, 0},  {111, 3, 4, 3},
                          {120, 8, 4, 0}, {127, 0, 1, 1}, {128, -1, 0, 0}, {-2, -1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetNPCWeaponGroupType(c.index), c.group) << c.index;
        EXPECT_EQ(GetNPCWeaponAnimClass(c.index), c.anim) << c.index;
        EXPECT_EQ(GetNPCWeaponHoldClass(c.index), c.hold) << c.index;
    }
}

TEST_F(WeaponDefinitionsTest, AnNPCSectionFillsTheRecordItsLastIndexNames) {
    LevelObjectWriter w("CNPCWeaponBehavior", Id(1));
    // The clip size is written before either index and the index is written twice, so the loader
    // has to settle on the last index before it can place any value. Record 5, named first, must
    // stay untouched.
    w.OwnU32(30, 12)
        .OwnU32(0, 5)
        .OwnId(1, {0x30, 1})
        .OwnFloat(13, 0.5f)
        .OwnFloat(32, 2.0f)
        .OwnU32(26, 40)
        .OwnU32(28, 1)
        .OwnFloat(37, 1.5f)
        .OwnFloat(61, 0.25f)
        .OwnU32(65, 9)
        .OwnU32(0, 7);
    auto* object = CreateAs<CNPCWeaponBehavior>(w);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->defIndex, 7);
    const NPCWeaponDef* d = GetNPCWeaponDef(7);
    EXPECT_EQ(d->clipSize, 12) << "even attributes before the last index go to its record";
    EXPECT_EQ(d->weaponDataId, (GodID{0x30, 1}));
    // Several values change on the way in: the delay 0.5 is multiplied by 60 to give 30, gravity 2
    // is stored as -2, the blast radius 1.5 is multiplied by 100 to give 150, and the fall rate
    // 0.25 becomes -0.25. The integers 40 and 9 end up as float damages.
    EXPECT_FLOAT_EQ(d->trail[0].delay, 30.0f);
    EXPECT_FLOAT_EQ(d->projectile.gravity, -2.0f);
    EXPECT_FLOAT_EQ(d->projectile.damage, 40.0f);
    EXPECT_EQ(d->firesProjectileModel, 1);
    EXPECT_EQ(d->projectile.kind, 3);
    EXPECT_FLOAT_EQ(d->projectile.blastRadius, 150.0f);
    EXPECT_FLOAT_EQ(d->aimFallRate, -0.25f);
    EXPECT_FLOAT_EQ(d->damage, 9.0f);
    EXPECT_EQ(GetNPCWeaponDef(5)->clipSize, 0);
    // Loading the section does not mark the record as used. That waits for the flow event below.
    EXPECT_EQ(d->inUse, 0);
    SendFlow(eFlowStartSystem);
    EXPECT_EQ(d->inUse, 1) << "in use once the system starts";
}

TEST_F(WeaponDefinitionsTest, SectionsWithoutAUsableIndexAndShortPayloadsWriteNothing) {
    LevelObjectWriter none("CNPCWeaponBehavior", Id(1));
    none.OwnU32(30, 99);
    EXPECT_EQ(CreateAs<CNPCWeaponBehavior>(none)->defIndex, -1);
    ASSERT_NE(CreateAs<CNPCWeaponBehavior>(NPC(128).OwnU32(30, 99)), nullptr);
    // The whole table is searched for the marker 99, since a write through a bad index could land
    // in any record.
    for (int i = 0; i < kNPCWeaponDefs; ++i) EXPECT_NE(GetNPCWeaponDef(i)->clipSize, 99) << i;

    // An id takes two words and a vector three floats. A payload one element short is dropped
    // whole, so not even the part that did arrive, such as x = 1, reaches the field.
    CmdBytes shortId;
    CmdPut32(shortId, 5);
    CmdBytes shortVec = Floats({1.0f, 2.0f});
    CreateAs<CNPCWeaponBehavior>(NPC(9).Own(1, shortId));
    EXPECT_TRUE(GetNPCWeaponDef(9)->weaponDataId.IsNone()) << "one word is no id";
    CreateAs<CWeaponBehavior>(Player("CWeaponBehavior", 4).In("CWeaponBehavior", 17, shortVec));
    EXPECT_FLOAT_EQ(GetPlayerWeaponDef(3)->viewVectorA.x, 0.0f);

    // Type 0 would give index -1. The two player cases use different markers, 77 and 78, so a
    // stray write can be traced to the case that made it.
    CreateAs<CWeaponBehavior>(Player("CWeaponBehavior", 0).InU32("CWeaponBehavior", 66, 77));
    for (int t = 0; t < kPlayerWeaponDefs; ++t) EXPECT_NE(GetPlayerWeaponDef(t)->clipSize, 77) << t;
    LevelObjectWriter noType("CWeaponBehavior", Id(3));
    noType.InU32("CWeaponBehavior", 66, 78);
    EXPECT_EQ(CreateAs<CWeaponBehavior>(noType)->defIndex, -1);
    for (int t = 0; t < kPlayerWeaponDefs; ++t) EXPECT_NE(GetPlayerWeaponDef(t)->clipSize, 78) << t;
}

// Level data counts player types from 1: a type outside 1 to 39, the most
// negative one among them, names no record and fills nothing.
TEST_F(WeaponDefinitionsTest, APlayerTypeOutsideTheTableIsRefused) {
    // The index is the type less one, so 1 gives 0 and 39 gives 38. For the most negative type
    // that subtraction would overflow a signed integer, so the refusal cannot rest on the
    // subtracted value alone.
    const std::pair<std::int32_t, int> cases[] = {{std::numeric_limits<std::int32_t>::min(), -1},
                                                  {-1, -1},
                                                  {0, -1},
                                                  {40, -1},
                                                  {std::numeric_limits<std::int32_t>::max(), -1},
                                                  {39, 38},
                                                  {1, 0}};
    // The marker grows by one per case, from 50 to 56, so a record filled by an earlier case is
    // not mistaken for a write by the current one.
    std::uint32_t clip = 50;
    for (const auto& [type, index] : cases) {
        SCOPED_TRACE(type);
        auto* object =
            CreateAs<CWeaponBehavior>(Player("CWeaponBehavior", static_cast<std::uint32_t>(type)).InU32("CWeaponBehavior", 66, clip));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->defIndex, index);
        // Compares two truths for each record: it holds the marker exactly when it is the expected
        // one. With index -1 no record may hold it.
        for (int t = 0; t < kPlayerWeaponDefs; ++t)
            EXPECT_EQ(GetPlayerWeaponDef(t)->clipSize == static_cast<std::int32_t>(clip), t == index) << t;
        ++clip;
    }
}

TEST_F(WeaponDefinitionsTest, PlayerTypesCountFromOneAndAGrenadeDefaultsToTypeOne) {
    CreateAs<CWeaponBehavior>(Player("CWeaponBehavior", 1).InU32("CWeaponBehavior", 66, 30));
    EXPECT_EQ(GetPlayerWeaponDef(0)->clipSize, 30);
    LevelObjectWriter grenade("CGrenadeBehavior", Id(4));
    // This section has no type attribute, and the object still ends up with index 1, the record
    // that a written type 2 would name. Record 0, filled above, is not touched.
    grenade.InU32("CWeaponBehavior", 66, 3).InFloat("CExplosiveBehavior", 0, 2.0f).InFloat("CGrenadeBehavior", 1, 1.5f);
    auto* g = CreateAs<CGrenadeBehavior>(grenade);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->defIndex, 1);
    const PlayerWeaponDef* d = GetPlayerWeaponDef(1);
    EXPECT_EQ(d->clipSize, 3);
    // The fuse time is multiplied by 60, so 2 becomes 120, and the throw speed by 10, so 1.5
    // becomes 15.
    EXPECT_FLOAT_EQ(d->fuseTime, 120.0f);
    EXPECT_FLOAT_EQ(d->throwSpeed, 15.0f);
    EXPECT_EQ(g->started, 0);
    SendFlow(eFlowStartGame);
    EXPECT_EQ(g->started, 1);

    // A tank reads the explosive section; an anti-tank weapon its own too.
    LevelObjectWriter tank("CTankBehavior", Id(5));
    // Type 30 names record 29, and the blast radius 3 is stored as 300, the same factor of 100 as
    // in the NPC table.
    tank.InU32("CWeaponBehavior", 0, 30).InFloat("CExplosiveBehavior", 2, 3.0f);
    ASSERT_NE(CreateAs<CTankBehavior>(tank), nullptr);
    EXPECT_FLOAT_EQ(GetPlayerWeaponDef(29)->blastRadius, 300.0f);
}

TEST_F(WeaponDefinitionsTest, PlayerConversions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    LevelObjectWriter w = Player("CWeaponBehavior", 3);
    w.InFloat("CWeaponBehavior", 2, 60.0f)
        .InFloat("CWeaponBehavior", 154, 0.5f)
        .InFloat("CWeaponBehavior", 164, nan)
        .InFloat("CWeaponBehavior", 174, 2.5f)
        .InFloat("CWeaponBehavior", 165, 2.0f)
        .InFloat("CWeaponBehavior", 175, 1.0f)
        .InFloat("CWeaponBehavior", 155, 1.0f)
        .InFloat("CWeaponBehavior", 184, 3.0f)
        .InFloat("CWeaponBehavior", 212, 0.75f)
        .InU32("CWeaponBehavior", 211, 0x1234)
        .InU32("CWeaponBehavior", 13, 7)
        .InFloat("CWeaponBehavior", 70, 3.9f)
        .InFloat("CWeaponBehavior", 71, 1e20f)
        .InFloat("CWeaponBehavior", 72, -1e20f)
        .InFloat("CWeaponBehavior", 73, nan)
        .InU32("CWeaponBehavior", 75, 0xff112233)
        .In("CWeaponBehavior", 82, Floats({1, 2, 3}));
    ASSERT_NE(CreateAs<CWeaponBehavior>(w), nullptr);
    const PlayerWeaponDef* d = GetPlayerWeaponDef(2);
    // The field holds the tangent of half the angle: 60 degrees gives tan 30, about 0.57735.
    EXPECT_NEAR(d->zoomFovTan, 0.57735f, 1e-5f);
    EXPECT_FLOAT_EQ(d->zoomMagnification[0], 1.0f) << "at least 1";
    EXPECT_FLOAT_EQ(d->zoomMagnification[1], 1.0f) << "NaN gives 1";
    EXPECT_FLOAT_EQ(d->zoomMagnification[2], 2.5f);
    EXPECT_FLOAT_EQ(d->playerZoomTime[1], 60.0f) << "x 30";
    EXPECT_FLOAT_EQ(d->playerZoomTime[2], 30.0f) << "x 30";
    EXPECT_FLOAT_EQ(d->playerZoomTime[0], 60.0f) << "x 60";
    // Stored at half the given value, 3 to 1.5. On the next line only the low byte of 0x1234 is
    // kept, which leaves 0x34.
    EXPECT_FLOAT_EQ(d->pitchRateScale, 1.5f);
    EXPECT_EQ(d->shotVibrationTime, 0x34);
    EXPECT_FLOAT_EQ(d->zoomSway[0], 0.75f) << "211 leaves the sway alone";
    // Any difference from zero is reduced to 1 here, as the 7 shows.
    EXPECT_EQ(d->zoomFlag, 1);
    // These four pass through an integer: 3.9 is cut to 3, and values beyond the 32-bit range stop
    // at its ends. Converting them without that guard would be undefined in C++.
    EXPECT_FLOAT_EQ(d->tracerStyleB.widthScale, 3.0f);
    EXPECT_FLOAT_EQ(d->tracerStyleB.heightScale, 2147483647.0f) << "saturated";
    EXPECT_FLOAT_EQ(d->tracerStyleB.lengthMin, -2147483648.0f) << "saturated";
    EXPECT_FLOAT_EQ(d->tracerStyleB.lengthRange, 0.0f) << "NaN gives 0";
    EXPECT_EQ(d->tracerStyle.colour, 0xff112233u);
    EXPECT_FLOAT_EQ(d->viewOffsetA[0].z, 3.0f);

    // Attribute 2 outside (0, 180) degrees leaves the tangent alone.
    for (float bad : {0.0f, 180.0f, -10.0f, nan}) {
        CreateAs<CWeaponBehavior>(Player("CWeaponBehavior", 3).InFloat("CWeaponBehavior", 2, bad));
        EXPECT_NEAR(d->zoomFovTan, 0.57735f, 1e-5f) << bad;
    }
}

TEST_F(WeaponDefinitionsTest, AssetsArriveIntoTheirFieldsUnlessAGameStartCameBetween) {
    // Loading merely asks for the assets by id. The fields stay 0 until a record with that id is
    // delivered.
    CreateAs<CNPCWeaponBehavior>(NPC(20).OwnId(7, {0x50, 1}).OwnId(11, {0x50, 2}));
    LevelObjectWriter w = Player("CWeaponBehavior", 6);
    w.In("CWeaponBehavior", 42, GodIdPayload({0x50, 3}));
    CreateAs<CWeaponBehavior>(w);
    // The second id is left out on purpose, so its field is still waiting. The string arrives as a
    // hash of its upper-case form, hence the comparison with IDLE_RIFLE.
    Deliver({GodRecords::Value({0x50, 1}, 0x1111), GodRecords::String({0x50, 3}, "Idle_Rifle")});
    EXPECT_EQ(GetNPCWeaponDef(20)->muzzleFlashParticle, 0x1111u);
    EXPECT_EQ(GetPlayerWeaponDef(5)->idleAnim, Fnv1Hash32("IDLE_RIFLE"));
    EXPECT_EQ(GetNPCWeaponDef(20)->trail[0].particle, 0u) << "still on its way";

    NPCWeaponDefsInit();  // the next game starts before it arrives
    // The reset has dropped the pending request, so this late value must not land in a record that
    // now belongs to the next game.
    Deliver({GodRecords::Value({0x50, 2}, 0x2222)});
    EXPECT_EQ(GetNPCWeaponDef(20)->trail[0].particle, 0u);
}

TEST_F(WeaponDefinitionsTest, TheResetClearsItsFieldsAndKeepsTheOthers) {
    // The fields are chosen from both groups: clipSize, inUse and the trail flag are cleared,
    // shotsMin and the projectile kind are kept. Gravity is not cleared but set to 1.
    NPCWeaponDef* d = GetNPCWeaponDef(33);
    d->clipSize = 5;
    d->shotsMin = 4;
    d->projectile.kind = 2;
    d->inUse = 1;
    d->projectile.trails[0].enabled = 1;
    NPCWeaponDefsInit();
    EXPECT_EQ(d->clipSize, 0);
    EXPECT_EQ(d->inUse, 0);
    EXPECT_EQ(d->projectile.applyGravity, 1u);
    EXPECT_EQ(d->projectile.trails[0].enabled, 0u);
    EXPECT_EQ(d->shotsMin, 4) << "kept as the level left it";
    EXPECT_EQ(d->projectile.kind, 2);
    d->inUse = 1;
    NPCWeaponDefsLevelEnd();
    EXPECT_EQ(d->inUse, 0);

    PlayerWeaponDef* p = GetPlayerWeaponDef(10);
    p->weaponBank = 3;
    p->clipSize = 8;
    p->weaponAssetId = GodID{1, 2};
    PlayerWeaponDefsInit();
    EXPECT_EQ(p->weaponBank, -1);
    EXPECT_TRUE(p->weaponAssetId.IsNone());
    // Unlike the NPC reset, the player reset keeps the clip size.
    EXPECT_EQ(p->clipSize, 8);
    // Put back by hand, because the resets in TearDown would leave the 8 in place.
    p->clipSize = 0;
}

}  // namespace
