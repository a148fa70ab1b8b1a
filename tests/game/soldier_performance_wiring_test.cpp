// The performance, scene and turning natives as the running game answers
// them for a soldier: a performance the level's map does not hold finishes
// at once, a scene it does not hold starts nothing, a trigger slot with no
// performance trigger plays no reaction, the goal and turn points come
// from the soldier's AI controller, the stop ends the performance; and the
// character tables and faces the soldier is made with.

#include "test_game_start.h"
#include "test_level_assets.h"
#include "animwriter/anim_map_writer.h"
#include "god/god_memory_stream.h"
#include "world/animation/anim_maps.h"
#include "world/animation/hit_death_map.h"
#include "world/animation/performance_map.h"
#include "world/animation/scene_map.h"
#include "actors/soldiers/character_faces.h"
#include "actors/soldiers/character_tables.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/controller/ai_data.h"
#include "cmdstream/level_object_writer.h"
#include "core/heap_layer.h"
#include "core/name_hash.h"
#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/game_main.h"
#include "god/god_database.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "platform/kernel/clock_source.h"
#include "script/natives/services/performance_native_services.h"
#include "script/natives/core/script_core_natives.h"
#include "script/objects/pobject.h"
#include "script/objects/script_action_queue.h"
#include "script/vm/script_cell.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "script/messaging/tavimessman.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/animation/anim_object.h"
#include "world/banks/god_character_def.h"
#include "world/banks/god_clump.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kImage = R"(image
native PrintInt index=0
native PlayCurrentPerformance index=1
native PlayCurrentScene index=2
native PlayHitDeathAnim index=3
native GotoPointUsingRegistration index=4
native SetTurnMode index=5 args=2
native GetTurnAmount index=6
native StopCurrentPerformance index=7
native WillTransitionPlay index=8
native GetPrimaryAnimationDuration index=9
native PlayHitDeathAnimDefaultData index=10
native DisablePerformances index=11
message PerformanceFinished index=0
message Play index=1
message Scene index=2
message React index=3
message Goto index=4
message Turn index=5
message Quiet index=6
message Default index=7
)";

// Each request prints what the natives answer; 7 marks every
// "PerformanceFinished".
const char* const kClass = R"(blob class id=0x5734 name=SoldierPerformanceClass
state 0
  handler 0 finished
  handler 1 play
  handler 2 scene
  handler 3 react
  handler 4 goto
  handler 5 turn
  handler 6 quiet
  handler 7 default
finished:
  push 7
  call 0
  stop
play:
  call 1
  stop
scene:
  call 2
  stop
react:
  push 2500
  call 3
  call 0
  push 5
  call 3
  call 0
  call 10
  call 0
  stop
goto:
  push 10.0 20.0 30.0
  call 4
  stop
turn:
  push 0 0
  call 5
  call 6
  call 0
  push 4
  call 8
  call 0
  call 9
  call 0
  stop
quiet:
  push 1
  call 11
  call 1
  stop
default:
  call 10
  call 0
  stop
)";

constexpr const char* kClassKey = "Scripts+ClassList+SoldierPerformance+Filename";

std::vector<int> g_printed;

class SoldierPerformanceWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        ASSERT_NO_FATAL_FAILURE(StartTestLevel({{{"SoldierTrigger", 4}}, kImage}));
        g_printed.clear();
        SetScriptPrintHook([](ObjectHandle, bool, ScriptCell value) { g_printed.push_back(CellToInt(value)); });
        m_class = LoadTestScriptClass(kClassKey, kClass);
    }
    void TearDown() override {
        SetScriptPrintHook(nullptr);
        CCESSPoolManager::LevelStop();
        StopTestGame();
    }
    SoldierEntity* MakeSoldier(std::uint32_t n, GodID character) {
        LevelObjectWriter w("SoldierTrigger", {0x5E, 0, 0, n});
        w.At(100.0f * n, 0.0f, 0.0f).Volume(0, 50, 0, 0);
        w.OwnId(3, {character.first, character.second}).OwnId(7, {m_class.first, m_class.second}).OwnU32(22, 100);
        auto* trigger = CreateTestInstance<SoldierTrigger>(w, {0x5E, 0, 0, n});
        return trigger ? SoldierEntity::CreateFromTrigger(trigger) : nullptr;
    }
    std::vector<int> Send(SoldierEntity* s, const char* message) {
        g_printed.clear();
        tavimessman::PostMessage(message, s->GetAIObject(), nullptr, nullptr, nullptr, 0, true, false);
        for (int i = 0; i < 4 && ScriptActionQueue::QueuedCount() > 0; ++i) ScriptActionQueue::Tick(1.0f);
        std::vector<int> out;
        out.swap(g_printed);
        return out;
    }

    TempDisc disc;
    GodID m_class;
};

TEST_F(SoldierPerformanceWiringTest, PerformancesScenesAndReactionsTheLevelDoesNotHold) {
    SoldierEntity* s = MakeSoldier(1, LoadTestCharacter("Characters+PerfRifleman", 1, nullptr));
    ASSERT_NE(s, nullptr);
    PObject* player = s->GetPObject();
    ASSERT_NE(player, nullptr);
    Send(s, "Tick");

    // No performance map: "PerformanceFinished" comes in the same pass.
    EXPECT_EQ(Send(s, "Play"), (std::vector<int>{7}));
    // No scene map: nothing starts and nothing is posted.
    EXPECT_EQ(Send(s, "Scene"), (std::vector<int>{}));
    EXPECT_EQ(player->m_category, 0);
    // A slot past the table and a slot without a performance trigger play no
    // reaction; the default data finds none in an empty map and finishes.
    EXPECT_EQ(Send(s, "React"), (std::vector<int>{0, 0, 0, 7}));
    EXPECT_EQ(s->m_hitDeathFollowUp, -1);
    // Performances off: nothing at all.
    EXPECT_EQ(Send(s, "Quiet"), (std::vector<int>{}));
}

TEST_F(SoldierPerformanceWiringTest, TheLevelsMapsChooseByHoldClassAndByTheLastHit) {
    SoldierEntity* s = MakeSoldier(6, LoadTestCharacter("Characters+MapRifleman", 1, nullptr));
    ASSERT_NE(s, nullptr);
    PObject* player = s->GetPObject();
    ASSERT_NE(player, nullptr);
    Send(s, "Tick");

    // The soldier holds no weapon (hold class 0) and fights for side 1
    // (plus 4): pair 4 of its record's key.
    const std::vector<std::uint8_t> perfBytes = animwriter::WritePerformanceMap({
        {{1, 2, 3, 4, 0, 0}, {{0, {70, 71}}, {4, {77, 78}}}},
    });
    PerformanceMap perf;
    GodMemoryStream perfIn(perfBytes.data(), perfBytes.size());
    perf.Read(perfIn);
    perf.Sort();
    // The last hit (location 9, class 9) is not in the map; with the
    // performance's posture and class bytes (3, 4) it is.
    const std::vector<std::uint8_t> hitBytes = animwriter::WriteHitDeathMap({
        {{0, 0, 3, 4, 0, 0}, {10, 55, 20, 66}, std::nullopt},
    });
    HitDeathMap hits;
    GodMemoryStream hitIn(hitBytes.data(), hitBytes.size());
    hits.Read(hitIn);
    PerformanceMap* savedPerf = CurrentPerformanceMap();
    HitDeathMap* savedHits = CurrentHitDeathMap();
    SetCurrentPerformanceMap(&perf);
    SetCurrentHitDeathMap(&hits);

    const std::uint8_t key[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) s->m_performance[0].values[i] = key[i];
    EXPECT_EQ(Send(s, "Play"), (std::vector<int>{}));
    EXPECT_EQ(player->Pending(), 77);
    EXPECT_EQ(player->m_category, 1);

    s->m_lastHit.values[2] = 9;
    s->m_lastHit.values[3] = 9;
    s->SetHitPoints(0);  // dead: the death reaction (kind 7) and its follow-up
    EXPECT_EQ(Send(s, "Default"), (std::vector<int>{1}));
    EXPECT_EQ(player->Pending(), 55);
    EXPECT_EQ(player->m_category, 2);
    EXPECT_EQ(s->m_hitDeathFollowUp, 66);
    s->SetHitPoints(50);  // alive: the hit reaction (kind 6)
    EXPECT_EQ(Send(s, "Default"), (std::vector<int>{1}));
    EXPECT_EQ(player->Pending(), 10);
    EXPECT_EQ(s->m_hitDeathFollowUp, 20);

    // The soldier's scene-map record {0, 0, 1, 1} finds scene 33, whose
    // posture 9 goes into the performance record.
    const std::vector<std::uint8_t> sceneBytes = animwriter::WriteSceneMap({{0, 0, 33, 9}, {0, 1, 44, -1}});
    SceneMap scenes;
    GodMemoryStream sceneIn(sceneBytes.data(), sceneBytes.size());
    scenes.Read(sceneIn);
    scenes.Sort();
    SceneMap* savedScenes = CurrentSceneMap();
    SetCurrentSceneMap(&scenes);
    // The reaction's request is locked until the player's next update.
    player->UpdatePerformance(1.0f);
    Send(s, "Tick");
    EXPECT_EQ(Send(s, "Scene"), (std::vector<int>{}));
    EXPECT_EQ(player->Pending(), 33);
    EXPECT_EQ(player->m_category, 3);
    EXPECT_EQ(s->m_performance[0].values[2], 9);
    ASSERT_NE(s->m_anim, nullptr);
    EXPECT_EQ(s->m_anim->m_flags & 1u, 1u);  // a scene without a place

    SetCurrentSceneMap(savedScenes);
    SetCurrentPerformanceMap(savedPerf);
    SetCurrentHitDeathMap(savedHits);
    scenes.Destroy();
    perf.Destroy();
    hits.Destroy();
}

TEST_F(SoldierPerformanceWiringTest, GoalAndTurnPointsComeFromTheAIController) {
    SoldierEntity* s = MakeSoldier(2, LoadTestCharacter("Characters+TurnRifleman", 1, nullptr));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->m_anim, nullptr);
    Send(s, "Goto");
    EXPECT_FLOAT_EQ(s->m_ai.m_goalPoint.x, 10.0f);
    EXPECT_FLOAT_EQ(s->m_ai.m_goalPoint.y, 20.0f);
    EXPECT_FLOAT_EQ(s->m_ai.m_goalPoint.z, 30.0f);

    // Facing the target while moving: the turn toward the aux point, here
    // a quarter turn to the soldier's right-hand side of +z (+x), 90.
    const RwV3d at = *s->GetPosition();
    s->m_ai.m_aiFlags |= 0x8000u;
    s->m_ai.m_turnAux = RwV3d{at.x + 100.0f, at.y, at.z};
    const RwV3d* f = s->GetForward();
    ASSERT_NE(f, nullptr);
    const float expected = std::atan2(f->z * 1.0f - f->x * 0.0f, f->x * 1.0f + f->z * 0.0f) * 57.29578f;
    const int amount = static_cast<int>(expected < 0.0f ? expected + 360.0f : expected);
    const std::vector<int> printed = Send(s, "Turn");
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_NEAR(printed[0], amount, 1);
    EXPECT_EQ(printed[1], 0);  // no transition map: no transition plays
    EXPECT_EQ(printed[2], 0);  // nothing plays: no primary animation
}

TEST_F(SoldierPerformanceWiringTest, TheStopEndsTheRunningPerformance) {
    SoldierEntity* s = MakeSoldier(3, LoadTestCharacter("Characters+StopRifleman", 1, nullptr));
    ASSERT_NE(s, nullptr);
    PObject* player = s->GetPObject();
    ASSERT_NE(player, nullptr);
    player->RequestPerformance(1, nullptr, nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(player->UpdatePerformance(1.0f), 0);
    // Performance 1 has no definition here and is over at once; a stop on
    // a running one marks it done as well.
    EXPECT_EQ(player->Done(), 1);
    player->Stop();
    EXPECT_EQ(player->Done(), 1);
}

TEST_F(SoldierPerformanceWiringTest, FixedSpeedCharactersAndTableHatsAreMadeSo) {
    // Row 0 of the fixed-speed table, with the hat of row 6.
    SoldierEntity* officer = MakeSoldier(4, LoadTestCharacter(CharacterTables::FixedSpeedKey(0), 0, CharacterTables::HatKey(6)));
    ASSERT_NE(officer, nullptr);
    EXPECT_EQ(officer->m_fixedAnimSpeed, 1);
    EXPECT_FLOAT_EQ(officer->m_bodyAnimSpeed, CharacterTables::FixedSpeedOfRow(0));
    // The hat of row 6 would sit on 'HT07'; this head has no such point.
    EXPECT_EQ(CharacterTables::HatTag(GodKey(CharacterTables::HatKey(6))), 0x48543037u);
    EXPECT_EQ(officer->m_hatTag, CharacterTables::kDefaultHatTag);
    // No bank holds the faces: the idle mask is remembered as missing, and
    // the pain and death faces are skipped while the face state moves on.
    EXPECT_EQ(officer->m_idleFace, 0u);
    officer->ApplyDamage(10);
    EXPECT_EQ(officer->m_faceState, 1);
    officer->ApplyDamage(100);
    EXPECT_EQ(officer->m_faceState, 1);  // a face never changes again from damage

    SoldierEntity* plain = MakeSoldier(5, LoadTestCharacter("Characters+PlainRifleman", 1, "Characters+PlainHat"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->m_fixedAnimSpeed, 0);
    EXPECT_EQ(plain->m_hatTag, CharacterTables::kDefaultHatTag);
    plain->ApplyDamage(100);
    EXPECT_EQ(plain->m_faceState, 2);
}

}  // namespace
