// The puppets as the game wires them: a puppet trigger of level data makes
// its puppet through the game's hook, with its side and lists from its
// character definition, and the script's puppet natives reach it: blown
// away, a go-to point, its path, go flags and end, its attitude, and the
// damage permissions of its trigger.

#include "native_call.h"
#include "test_game_start.h"
#include "test_level_assets.h"
#include "actors/puppets/gimp_entity.h"
#include "cmdstream/level_object_writer.h"
#include "godwriter/god_records.h"
#include "god/god_database.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/gimp_trigger.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_spline.h"
#include "script/objects/ai_object.h"
#include "script/objects/state_machine_object.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A class with one empty state is enough: the puppet gets a state machine whose handle can act as
// the natives' owner, while the script itself does nothing that could disturb the checked values.
const char* const kClass = R"(blob class id=0x5735 name=GimpWiringClass
state 0
)";

constexpr const char* kClassKey = "Scripts+ClassList+GimpWiring+Filename";

// Packs a float into a script cell bit for bit, as the natives expect. A plain conversion would
// turn 1.5 into the integer 1, while the copy keeps 0x3FC00000. It reads sizeof c bytes from the
// float, so a cell must not be larger than a float.
ScriptCell F(float f) {
    ScriptCell c;
    std::memcpy(&c, &f, sizeof c);
    return c;
}

// Starts a fresh game and level for each test, with one script class and two characters loaded, so
// puppets and paths from one test do not reach the next.
class GimpWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        const std::int32_t counts[kEntityPoolCount] = {8, 8, 8, 8, 4, 0, 8, 1, 0};
        ASSERT_NO_FATAL_FAILURE(StartTestLevel({{{"GimpTrigger", 4}, {"SplinePath", 1}}, kPrintIntTestImage, counts}));
        m_class = LoadTestScriptClass(kClassKey, kClass);
        // The second argument, 0 here and 4 for the neutral character, decides the side: the first
        // test sees the triggers report pool banks 2 and 4. A hat is given to the allied character
        // alone.
        m_allies = LoadTestCharacter("Characters+GimpAlly", 0, "Hats+GimpCap");
        m_neutral = LoadTestCharacter("Characters+GimpNeutral", 4);
        ASSERT_NE(GodAssetFind(m_allies), nullptr);
    }
    void TearDown() override {
        // The fixture frees the curve itself. The pointer stays null in the tests that make no
        // path.
        if (m_spline) RpSplineDestroy(m_spline);
        CCESSPoolManager::LevelStop();
        StopTestGame();
    }
    // Builds a trigger from written level data. The number n is the last word of its id and also
    // spaces the triggers 100 apart on x, so n = 3 stands at 300; it must be unique within a test.
    // Attributes 2 and 6 name the character and script class, and the 80 in attribute 8 comes back
    // as the puppet's hit points.
    GimpTrigger* MakeTrigger(std::uint32_t n, GodID character) {
        const CmdId16 id{0x5F, 0, 0, n};
        LevelObjectWriter w("GimpTrigger", id);
        w.At(100.0f * n, 0.0f, 0.0f).Volume(0, 50, 0, 0);
        w.OwnId(2, {character.first, character.second}).OwnId(6, {m_class.first, m_class.second});
        w.OwnFloat(8, 80.0f).OwnFloat(12, 3.0f).OwnU32(16, 1);
        return CreateTestInstance<GimpTrigger>(w, id);
    }
    // The natives find their puppet through its running script, so the owner is the state
    // machine's handle and not the entity's. The puppet must already have an AI object with a
    // state machine, as neither is checked here.
    static ObjectHandle Owner(GimpEntity* g) { return g->GetAIObject()->GetStateMachine()->m_handle; }

    GodID m_class;
    GodID m_allies;
    GodID m_neutral;
    RpSpline* m_spline = nullptr;
};

TEST_F(GimpWiringTest, ATriggerMakesItsPuppetThroughTheGameWithItsSideAndSettings) {
    GimpTrigger* t = MakeTrigger(1, m_allies);
    GimpTrigger* neutral = MakeTrigger(2, m_neutral);
    ASSERT_TRUE(t && neutral);
    EXPECT_EQ(t->GetPoolBank(), 2);
    EXPECT_EQ(neutral->GetPoolBank(), 4);

    GameEntity* made = t->CreateEntity();
    ASSERT_NE(made, nullptr) << "the game's hook made the puppet";
    GimpEntity* g = made->AsGimpEntity();
    ASSERT_NE(g, nullptr);
    // The low bits repeat the trigger's pool bank, 2, so the whole word is 0x200002.
    EXPECT_EQ(g->KindWord(), 0x200000u | 2u);
    EXPECT_EQ(g->m_listIndex, eListGimpsSideEven);
    EXPECT_EQ(g->GetHitPoints(), 80);
    EXPECT_EQ(g->m_splineFlags & GimpEntity::kSplineByAnimation, 0) << "attribute 16 moves it by speed";
    EXPECT_NE(g->m_head.Get(), nullptr);
    EXPECT_NE(g->m_hat.Get(), nullptr);
    EXPECT_NE(g->m_headAnim, nullptr);
    EXPECT_NE(g->GetAIObject(), nullptr);
    EXPECT_EQ(g->m_queryMask, 0x241EF7u);
    EXPECT_EQ(g->UsesAsset(GodID{}), 0);
    GimpEntity* n = neutral->CreateEntity()->AsGimpEntity();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->Side(), 0) << "kind 4 is on no side";
    // Having no side does not leave the puppet unlisted: it shares the list of the allied one.
    EXPECT_EQ(n->m_listIndex, eListGimpsSideEven);
}

TEST_F(GimpWiringTest, TheScriptsPuppetNativesReachThePuppet) {
    GimpTrigger* t = MakeTrigger(3, m_allies);
    ASSERT_NE(t, nullptr);
    GimpEntity* g = t->CreateEntity()->AsGimpEntity();
    ASSERT_NE(g, nullptr);
    const ObjectHandle owner = Owner(g);

    CallNativeResult("SetupGotoPoint", owner, {F(10.0f), F(20.0f), F(30.0f), F(50.0f)});
    EXPECT_FLOAT_EQ(g->m_gotoPoint.z, 30.0f);
    CallNativeResult("SetSplineGoodToGo", owner, {1});
    // The mask 6 covers two bits, one for following the path and one for heading to the point.
    // Comparing the masked value with a single flag also proves that the other bit is off.
    EXPECT_EQ(g->m_splineFlags & 6, GimpEntity::kSplineGoodToGo);
    CallNativeResult("SetPointGoodToGo", owner, {1});
    EXPECT_EQ(g->m_splineFlags & 6, GimpEntity::kFaceGoto) << "both cleared first";
    CallNativeResult("SetPointGoodToGo", owner, {0});
    EXPECT_EQ(g->m_splineFlags & 6, 0);
    CallNativeResult("SetSplineMovementByAnimation", owner, {1});
    // The trigger's attribute 16 left this bit clear, so finding it set shows the native's own
    // effect.
    EXPECT_NE(g->m_splineFlags & GimpEntity::kSplineByAnimation, 0);
    CallNativeResult("SetSplineEndPosition", owner, {F(1.5f)});
    EXPECT_FLOAT_EQ(g->m_splineEnd, 1.0f) << "clamped";
    CallNativeResult("SetSplineEndPosition", owner, {F(0.25f)});
    // A value already in range passes unchanged, which tells clamping apart from a native that
    // would store 1.0 for any input.
    EXPECT_FLOAT_EQ(g->m_splineEnd, 0.25f);
    CallNativeResult("SetSplineOffsetXYZ", owner, {F(1.0f), F(2.0f), F(3.0f)});
    EXPECT_FLOAT_EQ(g->m_splineMatrix.pos.y, 2.0f);
    CallNativeResult("SetEngineAttitude", owner, {7});
    EXPECT_EQ(g->GetScriptWord(), 7);
    EXPECT_EQ(CallNativeResult("GetAttitude", owner), 7u);
    EXPECT_EQ(CallNativeResult("HasDefaultSplinePath", owner), 0u);

    // The damage permissions are the trigger's words.
    const ObjectHandle self = g->GetAIObjectHandle();
    // The puppet whose permission changes is named by its AI handle in the first cell, apart from
    // the owner. The enemies' permission still reads 1 below, so the bullets' one was changed
    // alone.
    CallNativeResult("SetCanBulletsDamage", owner, {self, 0});
    EXPECT_EQ(t->TakesBullets(), 0);
    EXPECT_EQ(CallNativeResult("GetCanBulletsDamage", owner, {self}), 0u);
    EXPECT_EQ(CallNativeResult("GetCanEnemiesDamage", owner, {self}), 1u);

    // Blown away from the script's point.
    const RwV3d* at = g->GetPosition();
    ASSERT_NE(at, nullptr);
    CallNativeResult("SendFlying", owner, {F(at->x - 100.0f), F(at->y), F(at->z), F(300.0f)});
    EXPECT_EQ(g->m_flying, 1);
    // The length of the velocity is compared and not its parts, so this checks the launch speed
    // without fixing a direction.
    const RwV3d v = g->m_move.m_velocity;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 7.6875f, 1e-3f);
}

TEST_F(GimpWiringTest, ANamedPathIsTakenAndDivorcedByTheSplineNatives) {
    // The third word is 1 where the triggers have 0, so the path's id cannot match a trigger's
    // whatever their numbers.
    const CmdId16 pathId{0x5F, 0, 1, 1};
    LevelObjectWriter pw("SplinePath", pathId);
    const GodID name = GodKey("Objects+GimpPath");
    pw.OwnId(0, {name.first, name.second}).OwnU32(1, SplinePath::eEndReverse);
    auto* path = CreateTestInstance<SplinePath>(pw, pathId);
    ASSERT_NE(path, nullptr);
    const RwV3d points[2] = {{0.0f, 0.0f, 0.0f}, {500.0f, 0.0f, 0.0f}};
    // The path needs a real curve here, because the step checked below is divided by its length.
    m_spline = RpSplineCreate(2, rpSPLINETYPEOPENLOOPBSPLINE, points);
    path->UseSpline(m_spline);
    DeliverTestRecords(GodRecords::Ref(name, GodKey("Objects+GimpPath+Self")));
    GimpTrigger* t = MakeTrigger(4, m_allies);
    GimpEntity* g = t->CreateEntity()->AsGimpEntity();
    ASSERT_NE(g, nullptr);
    const ObjectHandle owner = Owner(g);
    SplinePath* found = SplinePath::FromNamedObject(name);
    ASSERT_NE(found, nullptr);
    // A GodID is two words, so the name takes two cells.
    CallNativeResult("SetSplinePathFromName", owner, {name.first, name.second});
    EXPECT_EQ(g->GetSplinePath(), found);
    // The step is a fraction of the whole path that covers 100 units: a path 500 long would give
    // 0.2.
    EXPECT_FLOAT_EQ(g->m_splineStep, 100.0f / found->Length());
    EXPECT_EQ(CallNativeResult("HasDefaultSplinePath", owner), 1u);
    CallNativeResult("DivorceSplinePath", owner);
    EXPECT_EQ(g->GetSplinePath(), nullptr);
}

}  // namespace
