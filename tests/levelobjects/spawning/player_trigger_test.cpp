// The player trigger: the two loadout forms and their checks against the
// payload, the field of view, the fall heights, the tracer words and their
// saturation, the two hit times, the turn-speed options, the death
// animations once per level and the loadout rebuild.

#include "levelobjects/level_object_fixture.h"

#include "core/settings_record.h"
#include "framework/flow_events.h"
#include "framework/level_camera.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "godwriter/god_records.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Copies the words in the host's byte order. A list of n words gives exactly 4n bytes, so a short
// list makes a payload that really ends there, which the pair count test relies on.
CmdBytes WordsPlayerTrigger(const std::vector<std::int32_t>& words) {
    CmdBytes out(words.size() * 4);
    std::memcpy(out.data(), words.data(), out.size());
    return out;
}

// Tracer styles are stored as raw words, some holding the bits of a float. The copy reads those
// bits back without breaking the aliasing rules, as a pointer cast would.
float AsFloat(std::uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

class PlayerTriggerTest : public LevelObjectTest {
protected:
    // LevelStart runs last, once the base fixture and the profile exist, and clears the state that
    // triggers share across a level, such as the loaded mark of the death animations.
    void SetUp() override {
        LevelObjectTest::SetUp();
        ProfileDefaults();
        PlayerTrigger::LevelStart();
    }
    // The services are global, so they are put back to empty first. Otherwise a hook set by one
    // test would still be called in the next.
    void TearDown() override {
        GetPlayerTriggerServices() = PlayerTriggerServices{};
        PlayerTrigger::LevelStop();
        LevelObjectTest::TearDown();
    }
    // Attribute 5 carries the loadout words, and their first word decides the form: 999 opens the
    // table form, while a smaller count opens the list form.
    PlayerTrigger* Make(const std::vector<std::int32_t>& loadout) {
        return CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1)).Own(5, WordsPlayerTrigger(loadout)));
    }
};

TEST_F(PlayerTriggerTest, RegisteredAsTypeOne) {
    auto* t = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1)));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTriggerType(), 1);
    EXPECT_EQ(PlayerTrigger::Of(t), t);
    EXPECT_EQ(PlayerTrigger::TracerStyleOf(t), t->m_tracerStyle);
    // Without attribute 18 the field of view is 70 degrees, kept as the tangent of its half: tan
    // 35 is about 0.70.
    EXPECT_FLOAT_EQ(t->m_fovTan, std::tan(35.0f * 3.14159265f / 180.0f));
    EXPECT_EQ(t->m_carried[0], -1);
}

TEST_F(PlayerTriggerTest, TheListFormMarksThrownItemsAndDropsSecondGuns) {
    // Two types (a grenade and a rifle), three carried (the second gun 30
    // and two more: only two are read), start 30.
    PlayerTrigger* t = Make({2, 19, 8, 3, 30, 8, 9, 30});
    ASSERT_NE(t, nullptr);
    // The words read as 2 types (19, 8), 3 carried (30, 8, 9) and start 30. Type 30 leaves slot 0
    // empty, 8 takes slot 1 and 9 is not read.
    EXPECT_EQ(t->m_inLoadout[19], 1);
    EXPECT_EQ(t->m_inLoadout[8], 1) << "carried: given";
    EXPECT_EQ(t->m_carried[0], -1);
    EXPECT_EQ(t->m_carried[1], 8);
    EXPECT_EQ(t->m_startWeapon, 0) << "no first carried type: 0";
    // No types, two carried (7 and 40), start 99. The refused 40 leaves only its own slot empty,
    // so slot 0 can still supply the start weapon.
    PlayerTrigger* u = Make({0, 2, 7, 40, 99});
    EXPECT_EQ(u->m_carried[0], 7);
    EXPECT_EQ(u->m_carried[1], -1) << "type 40 is no player weapon";
    EXPECT_EQ(u->m_startWeapon, 7) << "a start type outside 0..38 takes the first carried one";
}

TEST_F(PlayerTriggerTest, TheTableFormWithOneCarriedAndCheckedPairs) {
    // After 999 come type 4 with count 12, then 999 for no second weapon. The 3 near the end
    // announces the pairs 19:3, 50:7 and 21:2. Type 50 is out of range and sits between two good
    // pairs, so the count for 21 shows that a bad pair is skipped without ending the list.
    PlayerTrigger* t = Make({999, 4, 12, 999, 0, 0, 3, 19, 3, 50, 7, 21, 2});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_carried[0], 4);
    EXPECT_EQ(t->m_carried[1], -1) << "999: one weapon only";
    EXPECT_EQ(t->m_startWeapon, 4);
    EXPECT_EQ(t->m_startCounts[4], 12);
    EXPECT_EQ(t->m_startCounts[19], 3);
    EXPECT_EQ(t->m_startCounts[21], 2);
    EXPECT_EQ(t->m_inLoadout[21], 1);
    // A pair count larger than the payload reads what is there and stops.
    PlayerTrigger* u = Make({999, 8, 30, 9, 5, 0, 1000, 19, 4, 22});
    EXPECT_EQ(u->m_carried[1], 9);
    EXPECT_EQ(u->m_startCounts[19], 4);
    // Of the 1000 pairs announced only 19:4 is whole. The last word, 22, has no count behind it,
    // so that type keeps -1, the value for no count given.
    EXPECT_EQ(u->m_startCounts[22], -1);
    // A carried type 30 leaves its slot empty.
    PlayerTrigger* v = Make({999, 30, 5, 999, 0, 0, 0});
    EXPECT_EQ(v->m_carried[0], -1);
    EXPECT_EQ(v->m_startWeapon, 0);
}

TEST_F(PlayerTriggerTest, FieldOfViewAndItsRefusals) {
    auto* t = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1)).OwnFloat(18, 90.0f));
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->m_fovTan, 1.0f, 1e-6f);
    EXPECT_NEAR(t->m_viewConeCosH, std::cos(36.0f * 3.14159265f / 180.0f), 1e-6f);
    // The vertical cone takes half the angle times raster height over width: 45 degrees * 448 /
    // 512 = 39.375 degrees, with a cosine of about 0.773.
    EXPECT_NEAR(t->m_viewConeCosV, std::cos(0.25f * 3.14159265f * 448.0f / 512.0f), 1e-5f);
    // Both ends, 0 and 180, are refused as well. NaN needs its own case because every ordered
    // comparison with it is false, so a test for too small or too large alone would let it pass.
    for (float bad : {0.0f, 180.0f, -10.0f, 400.0f, std::numeric_limits<float>::quiet_NaN()}) {
        auto* u = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(2)).OwnFloat(18, bad));
        SCOPED_TRACE(bad);
        EXPECT_FLOAT_EQ(u->m_fovTan, std::tan(35.0f * 3.14159265f / 180.0f));
        // A refused angle leaves the cone cosines at their initial 0 as well as keeping the
        // default tangent.
        EXPECT_EQ(u->m_viewConeCosH, 0.0f);
    }
}

TEST_F(PlayerTriggerTest, AFieldRenderedModeDoublesTheRasterHeightOfTheViewCone) {
    // Mode 4 is 512 by 224, field-rendered: its frames are 448 high.
    const RwInt32 before = RwEngineGetCurrentVideoMode();
    // The video mode is chosen while the engine is stopped, so the engine is stopped and started
    // around the change, here and again when the old mode is restored.
    RwEngineStop();
    ASSERT_TRUE(RwEngineSetVideoMode(4));
    ASSERT_TRUE(RwEngineStart());
    RwCamera* camera = RwCameraCreate();
    ASSERT_NE(camera, nullptr);
    // The raster needs only its dimensions, so no pixel memory is asked for.
    RwRaster* raster = RwRasterCreate(512, 224, 32, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    RwCameraSetRaster(camera, raster);
    RwCamera* previous = GetLevelCamera();
    SetLevelCamera(camera);
    auto* t = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1)).OwnFloat(18, 90.0f));
    // The trigger reads the level camera while it is created. The previous camera goes back before
    // this one is destroyed, so the level never holds a dangling pointer.
    SetLevelCamera(previous);
    RwCameraSetRaster(camera, nullptr);
    RwRasterDestroy(raster);
    RwCameraDestroy(camera);
    RwEngineStop();
    ASSERT_TRUE(RwEngineSetVideoMode(before));
    ASSERT_TRUE(RwEngineStart());
    // Checked only after the cleanup: a failed ASSERT leaves the test at once and would otherwise
    // keep the engine in mode 4 for the tests that follow.
    ASSERT_NE(t, nullptr);
    // 224 lines doubled give 448 and the same 39.375 degrees as a full-height raster. Undoubled it
    // would be 45 * 224 / 512 = 19.6875 degrees, a cosine of about 0.94.
    EXPECT_NEAR(t->m_viewConeCosV, std::cos(0.25f * 3.14159265f * 448.0f / 512.0f), 1e-5f);
}

TEST_F(PlayerTriggerTest, AViewAngleChangesNothingWithoutARasterWidth) {
    RwCamera* camera = RwCameraCreate();
    ASSERT_NE(camera, nullptr);
    RwCameraSetFrame(camera, RwFrameCreate());
    RwRaster* raster = RwRasterCreate(0, 448, 32, rwRASTERTYPECAMERA | rwRASTERDONTALLOCATE);
    ASSERT_NE(raster, nullptr);
    RwCameraSetRaster(camera, raster);
    RwCamera* before = GetLevelCamera();
    SetLevelCamera(camera);
    auto* t = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1)).OwnFloat(18, 90.0f));
    SetLevelCamera(before);
    // The frame is fetched before it is detached, since the camera is the only thing here that
    // still refers to it.
    RwFrame* frame = RwCameraGetFrame(camera);
    RwCameraSetFrame(camera, nullptr);
    RwFrameDestroy(frame);
    RwCameraSetRaster(camera, nullptr);
    RwRasterDestroy(raster);
    RwCameraDestroy(camera);
    ASSERT_NE(t, nullptr);
    // The 90 degrees are valid in themselves, yet the whole attribute is dropped: the tangent
    // stays at its default too, not just the cones.
    EXPECT_FLOAT_EQ(t->m_fovTan, std::tan(35.0f * 3.14159265f / 180.0f)) << "no division by a width of 0";
    EXPECT_EQ(t->m_viewConeCosV, 0.0f);
    EXPECT_EQ(t->m_viewConeCosH, 0.0f);
}

// The ride of attribute 115 arrives with the level, before the game start
// makes the player: it waits for the player and starts once.
class PlayerRideTest : public PlayerTriggerTest {
protected:
    // One name ties three things together: attribute 0 of the path, attribute 113 of the trigger
    // and the record that NamedPath feeds in.
    static constexpr CmdGodId kPathName{0x60, 2};
    void SetUp() override {
        PlayerTriggerTest::SetUp();
        // The list is static, because the hooks capture nothing and can reach only static data. It
        // therefore outlives each test and must be emptied here.
        rides.clear();
        PlayerTriggerServices& s = GetPlayerTriggerServices();
        s.createPlayer = [](PlayerTrigger*) -> GameEntity* { return KindEntity::Create(0x10 | 1); };
        s.startSplinePath = [](GameEntity* player, SplinePath* spline, const RwV3d* end) {
            rides.push_back(Ride{player, spline, *end});
        };
    }
    void TearDown() override {
        ClearLevelGlobals();
        PlayerTriggerTest::TearDown();
    }
    // A path that its name stands for once the name's record is in.
    SplinePath* NamedPath(bool delivered, std::uint32_t n = 9) {
        auto* path = CreateAs<SplinePath>(LevelObjectWriter("SplinePath", Id(n)).OwnId(0, kPathName));
        if (delivered) {
            const GodBytes bytes = GodWriteRecords({GodRecords::Ref({kPathName[0], kPathName[1]}, {0x61, 2})});
            GodMemoryStream stream(bytes.data(), bytes.size());
            GodRecordHeader header;
            // Reads header by header until the stream has no more or a record is refused.
            while (GodReadRecordHeader(stream, &header))
                if (!GodAssetReadRecords(stream, header)) break;
        }
        return path;
    }
    PlayerTrigger* RideTrigger(std::uint32_t ride, std::uint32_t n = 1) {
        return CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(n))
                                           .OwnId(113, kPathName)
                                           .OwnVec3(114, 10.0f, 20.0f, 30.0f)
                                           .OwnU32(115, ride));
    }
    // The end point is kept by value because the hook receives only a pointer to it. The player
    // and spline pointers serve for comparison.
    struct Ride {
        GameEntity* player;
        SplinePath* spline;
        RwV3d end;
    };
    static inline std::vector<Ride> rides;
};

TEST_F(PlayerRideTest, ARideAskedForAtLoadStartsOnceWhenThePlayerIsMade) {
    SplinePath* path = NamedPath(true);
    // Proves first that the name resolves, so a missing ride further down cannot be blamed on the
    // path.
    ASSERT_EQ(SplinePath::FromNamedObject({kPathName[0], kPathName[1]}), path);
    PlayerTrigger* t = RideTrigger(1);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(rides.empty()) << "no player yet";
    EXPECT_EQ(t->m_ridePending, 1);
    SendFlow(eFlowStartGame);
    ASSERT_NE(t->Player(), nullptr);
    ASSERT_EQ(rides.size(), 1u);
    EXPECT_EQ(rides[0].player, t->Player());
    EXPECT_EQ(rides[0].spline, path);
    EXPECT_FLOAT_EQ(rides[0].end.z, 30.0f);
    // Starting the ride clears the pending mark, which is why the player made by the restart below
    // gets none.
    EXPECT_EQ(t->m_ridePending, 0);
    SendFlow(eFlowRestartSystemBegin);
    SendFlow(eFlowRestartStartGame);
    EXPECT_EQ(rides.size(), 1u) << "a restart's new player does not ride again";
}

TEST_F(PlayerRideTest, ARideStartsAtOnceForAPlayerThereAndNeverWithoutItsPathOrWhenOff) {
    // atOnce counts the rides started while the trigger is created, atStart those started by the
    // later game start, with the list emptied in between.
    struct Case {
        bool playerThere, pathNamed;
        std::uint32_t ride;
        std::size_t atOnce, atStart;
    };
    // The cases without the name's record come first: once in, it stays.
    std::uint32_t n = 1;
    for (const Case& c : {Case{false, false, 1, 0, 0}, Case{true, false, 1, 0, 0}, Case{true, true, 1, 1, 0},
                          Case{false, true, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "player " << c.playerThere << " path " << c.pathNamed << " ride " << c.ride);
        rides.clear();
        ClearLevelGlobals();
        // Paths take ids 11 to 14 and triggers 1 to 4, so no two objects of the loop share an id.
        NamedPath(c.pathNamed, 10 + n);
        KindEntity* there = c.playerThere ? KindEntity::Create(0x10 | 1) : nullptr;
        if (there) LevelGlobalSet(there, 0);
        PlayerTrigger* t = RideTrigger(c.ride, n++);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(rides.size(), c.atOnce);
        if (c.atOnce) {
            EXPECT_EQ(rides[0].player, there);
        }
        // The player is taken away again so that the game start has none to find. A ride still
        // pending would then show up in the count.
        ClearLevelGlobals();
        rides.clear();
        SendFlow(eFlowStartGame);
        EXPECT_EQ(rides.size(), c.atStart);
    }
}

TEST_F(PlayerTriggerTest, FallHeightsTracerWordsAndHitTimes) {
    auto* t = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1))
                                          .OwnFloat(66, 2.5f)
                                          .OwnFloat(67, 9.0f)
                                          .OwnU32(100, 0x11223344)
                                          .OwnFloat(102, 3.7f)
                                          .OwnFloat(103, -2.0f)
                                          .OwnFloat(104, std::numeric_limits<float>::quiet_NaN())
                                          .OwnFloat(105, 1e20f)
                                          .OwnFloat(106, 250.0f)
                                          .OwnFloat(7, 12.0f));
    ASSERT_NE(t, nullptr);
    // Heights are scaled by 100 on reading: 2.5 becomes 250 and 9 becomes 900.
    EXPECT_FLOAT_EQ(t->m_safeFallHeight, 250.0f);
    EXPECT_FLOAT_EQ(t->m_deadlyFallHeight, 900.0f);
    // Attribute 100 + n fills word n. Word 0 is stored bit for bit, while the float attributes
    // checked below are cut to whole numbers in the unsigned 32-bit range and stored as floats.
    EXPECT_EQ(t->m_tracerStyle[0], 0x11223344u);
    // 3.7 loses its fraction, -2 and NaN become 0, and 1e20 stops at the top of the range. A float
    // cannot hold 4294967295 exactly, so both sides of that comparison round to 4294967296.
    EXPECT_FLOAT_EQ(AsFloat(t->m_tracerStyle[2]), 3.0f);
    EXPECT_FLOAT_EQ(AsFloat(t->m_tracerStyle[3]), 0.0f);
    EXPECT_FLOAT_EQ(AsFloat(t->m_tracerStyle[4]), 0.0f);
    EXPECT_FLOAT_EQ(AsFloat(t->m_tracerStyle[5]), 4294967295.0f);
    EXPECT_FLOAT_EQ(AsFloat(t->m_tracerStyle[6]), 250.0f);
    EXPECT_FLOAT_EQ(t->m_hitSlowTime, 12.0f);
    EXPECT_FLOAT_EQ(t->m_hitSlowForwardTime, 12.0f) << "attribute 7 alone sets both";
    auto* u = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(2)).OwnFloat(7, 12.0f).OwnFloat(8, 4.0f));
    // Attribute 8 follows attribute 7 in the data and replaces only the forward time.
    EXPECT_FLOAT_EQ(u->m_hitSlowForwardTime, 4.0f);
}

TEST_F(PlayerTriggerTest, TurnSpeedOptions) {
    struct Case {
        std::uint32_t option;
        float turn, assist;
    };
    for (const Case& c : {Case{0, 0.5f, 0.8f}, Case{1, 1.0f, 1.0f}, Case{2, 1.5f, 1.3f}, Case{3, 1.0f, 1.0f}}) {
        // The option is set before the trigger is created, because the rates are scaled as its
        // attributes are applied.
        GetSettingsRecord()->turnSpeed = c.option;
        auto* t = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1))
                                              .OwnFloat(9, 10.0f)
                                              .OwnFloat(51, 0.5f)
                                              .OwnFloat(52, 1.5f)
                                              .OwnFloat(54, 4.0f)
                                              .OwnFloat(48, 2.0f));
        SCOPED_TRACE(c.option);
        // Attributes 51 and 52 give the factors for options 0 and 2; option 1 and the unknown 3
        // use 1. With option 2 the turn rate is 2 * 1.5 = 3, the pitch rate 4 * 1.5 = 6 and the
        // assist 10 * 1.3 = 13.
        EXPECT_FLOAT_EQ(t->m_turnRate, 2.0f * c.turn);
        EXPECT_FLOAT_EQ(t->m_pitchRate, 4.0f * c.turn);
        EXPECT_FLOAT_EQ(t->m_assistStrength[0], 10.0f * c.assist);
    }
}

TEST_F(PlayerTriggerTest, DeathAnimationsLoadOncePerLevel) {
    auto* t = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1)));
    EXPECT_FALSE(PlayerTrigger::DeathAnimsLoaded());
    t->LoadDeathAnims();
    EXPECT_TRUE(PlayerTrigger::DeathAnimsLoaded());
    t->LoadDeathAnims();
    EXPECT_TRUE(PlayerTrigger::DeathAnimsLoaded());
    // The mark belongs to the class, not to a trigger, so a level start clears it even though the
    // same trigger still exists.
    PlayerTrigger::LevelStart();
    EXPECT_FALSE(PlayerTrigger::DeathAnimsLoaded());
}

TEST_F(PlayerTriggerTest, RebuildLoadsNoBankForADefinitionWithoutOne) {
    // The hook answers -1, meaning no bank, for every type.
    GetPlayerTriggerServices().weaponBank = [](int type) { return type == 8 ? -1 : -1; };
    auto* t = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1)));
    t->m_savedCarried[0] = 8;
    t->m_savedCarried[1] = 36;
    t->m_savedCounts[8] = 40;
    t->RebuildLoadout();
    // The rebuild takes the saved slots and counts over into the live ones. Type 8 stays with its
    // 40 rounds, type 36 is not carried over, and the start weapon follows slot 0.
    EXPECT_EQ(t->m_carried[0], 8);
    EXPECT_EQ(t->m_carried[1], -1);
    EXPECT_EQ(t->m_startWeapon, 8);
    EXPECT_EQ(t->m_startCounts[8], 40);
    EXPECT_EQ(t->m_slotBanks[0], -1);
    EXPECT_EQ(t->m_slotBanks[1], -1);
}

TEST_F(PlayerTriggerTest, TheRestartCreatesThePlayerThroughTheHookAndTheBeginDestroysIt) {
    static int created = 0, setUp = 0;
    // The counters are static so that the hooks can reach them, and are reset because they keep
    // their values when the test is repeated in one process.
    created = setUp = 0;
    GetPlayerTriggerServices().createPlayer = [](PlayerTrigger*) -> GameEntity* {
        ++created;
        return KindEntity::Create(0x10 | 1);
    };
    GetPlayerTriggerServices().setupPlayer = [](GameEntity*) { ++setUp; };
    auto* t = CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1)));
    SendFlow(eFlowRestartStartGame);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(setUp, 1);
    GameEntity* player = t->Player();
    ASSERT_NE(player, nullptr);
    SendFlow(eFlowRestartStartGame);
    EXPECT_EQ(created, 1) << "the player exists: only set up again";
    EXPECT_EQ(setUp, 2);
    // The handle is copied before the restart begins, since the trigger gives no player
    // afterwards. The old value must then resolve to null.
    const EntityHandle handle = t->m_player;
    SendFlow(eFlowRestartSystemBegin);
    EXPECT_EQ(t->Player(), nullptr);
    EXPECT_EQ(EntityFromHandleValue(handle), nullptr) << "the handle slot is let go at once";
}

}  // namespace
