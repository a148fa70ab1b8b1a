// The puppets as the game wires them: a puppet trigger of level data makes
// its puppet through the game's hook, with its side and lists from its
// character definition, and the script's puppet natives reach it: blown
// away, a go-to point, its path, go flags and end, its attitude, and the
// damage permissions of its trigger.

#include "test_level_assets.h"
#include "actors/gimp_entity.h"
#include "cmdstream/level_object_writer.h"
#include "framework/framework_clock.h"
#include "support/framework_fixture.h"
#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/game_main.h"
#include "god/god_database.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "levelobjects/ccess_pool_manager.h"
#include "levelobjects/gimp_trigger.h"
#include "levelobjects/spline_path.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_spline.h"
#include "script/ai_object.h"
#include "script/natives/script_natives.h"
#include "script/script_image.h"
#include "script/script_objects.h"
#include "script/script_vm.h"
#include "script/state_machine_object.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kImage = R"(image
native PrintInt index=0
)";

const char* const kClass = R"(blob class id=0x5735 name=GimpWiringClass
state 0
)";

constexpr const char* kClassKey = "Scripts+ClassList+GimpWiring+Filename";

ScriptCell CallNative(const char* name, ObjectHandle owner, std::vector<ScriptCell> args = {}) {
    const ScriptNativeEntry* entry = FindNativeEntry(name);
    if (!entry || !entry->handler) return 0xDEAD;
    std::vector<std::int8_t> index;
    int at = 0;
    for (int k = 0; k < NativeSignatureValues(entry->arguments); ++k) {
        index.push_back(static_cast<std::int8_t>(at));
        at += NativeSignatureWidth(entry->arguments, k);
    }
    const int results = NativeSignatureCells(entry->results);
    const ScriptNativeRecord record{name, 0, at, results, entry->handler, index.data()};
    args.resize(static_cast<std::size_t>(at + results + 1), 0);
    ScriptCell* saved = ScriptVM::sp;
    ScriptVM::sp = args.data() + at;
    entry->handler(owner, &record);
    ScriptVM::sp = saved;
    return results ? args[0] : 0;
}

ScriptCell F(float f) {
    ScriptCell c;
    std::memcpy(&c, &f, sizeof c);
    return c;
}

class GimpWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClockSourceSetMode(ClockMode::Virtual);
        ClockInterruptStart();
        ProfileDefaults();
        SetCurrentLevel(1);
        LoaderSetInlineMode(true);
        CreateStartUpSemaphores();
        ASSERT_TRUE(EngineStartup(512, 448, 32, 0x203));
        ASSERT_EQ(StartSystem(), 1);
        ScriptObjectsCreatePools();
        const std::int32_t counts[kEntityPoolCount] = {8, 8, 8, 8, 4, 0, 8, 1, 0};
        GameEntityPoolsInit(counts);
        CCESSPoolManager::LevelStart();
        Replay(CommandStreamWriter().Preallocate({{"GimpTrigger", 4}, {"SplinePath", 1}}));
        const Bytes image = AssembleTestScript(kImage);
        void* block = MemAllocRaw(image.size());
        std::memcpy(block, image.data(), image.size());
        ASSERT_TRUE(LoadScriptImage(block, static_cast<std::uint32_t>(image.size())));
        m_class = GodKey(kClassKey);
        GodAssetRequest(m_class, 10, nullptr, nullptr, nullptr);
        DeliverTestRecords(GodRecordTree(m_class, AssembleTestScript(kClass)));
        m_allies = LoadTestCharacter("Characters+GimpAlly", 0, "Hats+GimpCap");
        m_neutral = LoadTestCharacter("Characters+GimpNeutral", 4);
        ASSERT_NE(GodAssetFind(m_allies), nullptr);
    }
    void TearDown() override {
        if (m_spline) RpSplineDestroy(m_spline);
        CCESSPoolManager::LevelStop();
        StopSystem();
        EngineShutdown();
        DeleteStartUpSemaphores();
        ClockInterruptStop();
        LoaderSetInlineMode(false);
        PendingLoadSteps = 0;
        RunState = 0;
        SetCurrentLevel(0);
    }
    GimpTrigger* MakeTrigger(std::uint32_t n, GodID character) {
        LevelObjectWriter w("GimpTrigger", {0x5F, 0, 0, n});
        w.At(100.0f * n, 0.0f, 0.0f).Volume(0, 50, 0, 0);
        w.OwnId(2, {character.first, character.second}).OwnId(6, {m_class.first, m_class.second});
        w.OwnFloat(8, 80.0f).OwnFloat(12, 3.0f).OwnU32(16, 1);
        Replay(CommandStreamWriter().CreateInstance(false, w.Bytes()));
        InstanceId id;
        id.words[0] = 0x5F;
        id.words[3] = n;
        return dynamic_cast<GimpTrigger*>(InstanceRegistryFind(id));
    }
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
    EXPECT_EQ(n->m_listIndex, eListGimpsSideEven);
}

TEST_F(GimpWiringTest, TheScriptsPuppetNativesReachThePuppet) {
    GimpTrigger* t = MakeTrigger(3, m_allies);
    ASSERT_NE(t, nullptr);
    GimpEntity* g = t->CreateEntity()->AsGimpEntity();
    ASSERT_NE(g, nullptr);
    const ObjectHandle owner = Owner(g);

    CallNative("SetupGotoPoint", owner, {F(10.0f), F(20.0f), F(30.0f), F(50.0f)});
    EXPECT_FLOAT_EQ(g->m_gotoPoint.z, 30.0f);
    CallNative("SetSplineGoodToGo", owner, {1});
    EXPECT_EQ(g->m_splineFlags & 6, GimpEntity::kSplineGoodToGo);
    CallNative("SetPointGoodToGo", owner, {1});
    EXPECT_EQ(g->m_splineFlags & 6, GimpEntity::kFaceGoto) << "both cleared first";
    CallNative("SetPointGoodToGo", owner, {0});
    EXPECT_EQ(g->m_splineFlags & 6, 0);
    CallNative("SetSplineMovementByAnimation", owner, {1});
    EXPECT_NE(g->m_splineFlags & GimpEntity::kSplineByAnimation, 0);
    CallNative("SetSplineEndPosition", owner, {F(1.5f)});
    EXPECT_FLOAT_EQ(g->m_splineEnd, 1.0f) << "clamped";
    CallNative("SetSplineEndPosition", owner, {F(0.25f)});
    EXPECT_FLOAT_EQ(g->m_splineEnd, 0.25f);
    CallNative("SetSplineOffsetXYZ", owner, {F(1.0f), F(2.0f), F(3.0f)});
    EXPECT_FLOAT_EQ(g->m_splineMatrix.pos.y, 2.0f);
    CallNative("SetEngineAttitude", owner, {7});
    EXPECT_EQ(g->GetScriptWord(), 7);
    EXPECT_EQ(CallNative("GetAttitude", owner), 7u);
    EXPECT_EQ(CallNative("HasDefaultSplinePath", owner), 0u);

    // The damage permissions are the trigger's words.
    const ObjectHandle self = g->GetAIObjectHandle();
    CallNative("SetCanBulletsDamage", owner, {self, 0});
    EXPECT_EQ(t->TakesBullets(), 0);
    EXPECT_EQ(CallNative("GetCanBulletsDamage", owner, {self}), 0u);
    EXPECT_EQ(CallNative("GetCanEnemiesDamage", owner, {self}), 1u);

    // Blown away from the script's point.
    const RwV3d* at = g->GetPosition();
    ASSERT_NE(at, nullptr);
    CallNative("SendFlying", owner, {F(at->x - 100.0f), F(at->y), F(at->z), F(300.0f)});
    EXPECT_EQ(g->m_flying, 1);
    const RwV3d v = g->m_move.m_velocity;
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 7.6875f, 1e-3f);
}

TEST_F(GimpWiringTest, ANamedPathIsTakenAndDivorcedByTheSplineNatives) {
    LevelObjectWriter pw("SplinePath", {0x5F, 0, 1, 1});
    const GodID name = GodKey("Objects+GimpPath");
    pw.OwnId(0, {name.first, name.second}).OwnU32(1, SplinePath::eEndReverse);
    Replay(CommandStreamWriter().CreateInstance(false, pw.Bytes()));
    InstanceId id;
    id.words[0] = 0x5F;
    id.words[2] = 1;
    id.words[3] = 1;
    auto* path = dynamic_cast<SplinePath*>(InstanceRegistryFind(id));
    ASSERT_NE(path, nullptr);
    const RwV3d points[2] = {{0.0f, 0.0f, 0.0f}, {500.0f, 0.0f, 0.0f}};
    m_spline = RpSplineCreate(2, rpSPLINETYPEOPENLOOPBSPLINE, points);
    path->UseSpline(m_spline);
    DeliverTestRecords(GodRecords::Ref(name, GodKey("Objects+GimpPath+Self")));
    GimpTrigger* t = MakeTrigger(4, m_allies);
    GimpEntity* g = t->CreateEntity()->AsGimpEntity();
    ASSERT_NE(g, nullptr);
    const ObjectHandle owner = Owner(g);
    SplinePath* found = SplinePath::FromNamedObject(name);
    ASSERT_NE(found, nullptr);
    CallNative("SetSplinePathFromName", owner, {name.first, name.second});
    EXPECT_EQ(g->GetSplinePath(), found);
    EXPECT_FLOAT_EQ(g->m_splineStep, 100.0f / found->Length());
    EXPECT_EQ(CallNative("HasDefaultSplinePath", owner), 1u);
    CallNative("DivorceSplinePath", owner);
    EXPECT_EQ(g->GetSplinePath(), nullptr);
}

}  // namespace
