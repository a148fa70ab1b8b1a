/*
 * Answers script calls about the level's flow, entity counts, scene transitions and a few
 * switches. Arguments come out of the call record and the answer goes back through it; the natives
 * that change something answer first and act afterwards. Quit requests go to optional service
 * pointers, while restart and the frustum check write global state directly. The two transition
 * natives share LookUpScene, which turns two script numbers and the entity's selector bytes into a
 * scene and an optional posture.
 */
#include "script/natives/level/script_level_natives.h"

#include "core/settings_record.h"
#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "script/image/named_asset.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/services/native_services.h"
#include "script/objects/pobject.h"
#include "script/objects/root_motion.h"
#include "script/vm/script_debug.h"
#include "world/animation/anim_maps.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"
#include "world/animation/scene_map.h"
#include "world/animation/transition_map.h"

#include <cstring>

namespace {

constexpr int kEndLevelTriggerType = 36;
constexpr float kNoTransitionDistance = 300.0f;

// A scene of -1 means nothing matched; a postureOverride of -1 leaves the entity's own posture in
// force.
struct SceneLookup {
    std::int16_t scene = -1;
    std::int16_t postureOverride = -1;
};

// The scene of the key {second, first, the entity's scene-map selector}.
SceneLookup LookUpScene(GameEntity* entity, std::int32_t first, std::int32_t second) {
    SceneMapQuery query;
    // The numbers go in swapped, the second as key0 and the first as key1, each cut to its low 16
    // bits: 0x10005 becomes 5.
    query.key0 = static_cast<std::int16_t>(second & 0xFFFF);
    query.key1 = static_cast<std::int16_t>(first & 0xFFFF);
    // The scene-map record is {0, value, selector byte, selector byte}.
    if (const auto* record = static_cast<const std::uint8_t*>(entity->GetSceneMapData())) {
        // The selector bytes sit at offsets 4 and 5. Without a record the query keeps the cares it
        // was constructed with.
        query.care0 = record[4];
        query.care1 = record[5];
    }
    SceneLookup out;
    out.scene = SceneMapLookup(CurrentSceneMap(), query, &out.postureOverride);
    return out;
}

}  // namespace

float TransitionRootDistance(const std::uint32_t* record, std::uint32_t words) {
    if (!record || words == 0) return 0.0f;
    // The low byte is read as signed: 0x05 gives 5, while 0xFF gives -1 and is raised to 0 below.
    int count = static_cast<std::int8_t>(record[0] & 0xFF);
    if (count < 0) count = 0;
    // words counts the head word too, so at most words - 1 hashes can follow: a count of 5 with 4
    // words is cut to 3. The zero test at the top keeps the subtraction from wrapping.
    if (static_cast<std::uint32_t>(count) > words - 1) count = static_cast<int>(words - 1);
    RwV3d offset;
    if (!SumRootMotion(record + 1, count, FindRootMotion, &offset)) return 0.0f;
    return TransitionDistance(offset);
}

void NativeRestartLevel(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    // The bit is or-ed in, so run-state flags already set stay set.
    RunState |= eRunLevelRestart;
}

void NativeQuitLevel(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    if (auto quit = GetScriptNativeServices().requestQuitLevel) quit();
}

void NativeQuitAndLoadNextLevel(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t next = call.Int(0);
    call.Return();
    if (auto quit = GetScriptNativeServices().requestQuitAndLoadNextLevel) quit(next);
}

void NativeGetGameFrame(ObjectHandle, const ScriptNativeRecord* record) { NativeCall(record).ReturnWord(FrameCount); }

void NativeGetNumberOfRestarts(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall(record).ReturnWord(RestartCount);
}

void NativeGetGameDifficulty(ObjectHandle, const ScriptNativeRecord* record) {
    auto difficulty = GetScriptNativeServices().gameDifficulty;
    // An installed difficulty service wins over the value in the settings.
    NativeCall(record).ReturnInt(difficulty ? difficulty() : GetSettingsDifficulty());
}

void NativeGetNumberOfActiveObjects(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t list = call.Int(0);
    int count = 0;
    // A list number outside 0-15 names no list.
    if (list >= 0 && list < kEntityListCount) {
        // The two soldier lists leave out entities flagged dead, the other lists count all their
        // members. Ten soldiers with three dead give 7.
        const bool soldiers = list == eListSoldiersSide2 || list == eListSoldiers;
        for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next) {
            if (!soldiers || !(e->StateFlags() & eEntityDead)) ++count;
        }
    }
    call.ReturnInt(count);
}

void NativeEnableEndLevelTrigger(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t enable = call.Int(0);
    call.Return();
    Trigger* trigger = NativeOwnerTrigger(owner);
    const NativeTriggerServices& t = GetNativeTriggerServices();
    // The type is asked only once the trigger and both service pointers are known to be there. An
    // owner whose trigger is not type 36 is left alone.
    if (trigger && t.type && t.enableEndLevel && t.type(trigger) == kEndLevelTriggerType) t.enableEndLevel(trigger, enable);
}

void NativeDoesSceneHaveTranstion(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t first = call.Int(0), second = call.Int(1);
    GameEntity* entity = NativeOwnerEntity(owner);
    int has = 0;
    if (entity) {
        const SceneLookup scene = LookUpScene(entity, first, second);
        // Performance data is fetched only for a found scene, so a null here covers both a failed
        // lookup and an entity without data; either way the answer stays 0.
        const auto* current = static_cast<const std::uint8_t*>(scene.scene >= 0 ? entity->GetPerformanceData() : nullptr);
        PObject* player = current ? entity->GetPObject() : nullptr;
        if (player) {
            // The test runs on a private copy of the first 12 bytes, because the scene's posture
            // override replaces byte 2 and the entity's live data must not change.
            std::uint8_t copy[12];
            std::memcpy(copy, current, sizeof copy);
            if (scene.postureOverride >= 0) copy[2] = static_cast<std::uint8_t>(scene.postureOverride);
            has = player->FindTransition(scene.scene, copy, nullptr).found ? 1 : 0;
        }
    }
    call.ReturnInt(has);
}

void NativeGetTransitionDistance(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t first = call.Int(0), second = call.Int(1);
    // Only the low byte of the kind counts: 0x102 is taken as 2.
    const int kind = call.Int(2) & 0xFF;
    GameEntity* entity = NativeOwnerEntity(owner);
    // 300 stays the answer unless a record inside the map's words is chosen. A chosen record can
    // still give 0 through TransitionRootDistance.
    float distance = kNoTransitionDistance;
    if (entity) {
        const SceneLookup scene = LookUpScene(entity, first, second);
        if (scene.scene < 0) {
            ScriptDebugReport("No matching Scene found!");
        } else {
            // An override of 0 is a real posture and wins too; only a negative one falls back to
            // the entity's own.
            const int posture = scene.postureOverride >= 0 ? scene.postureOverride : entity->GetPosture();
            SoldierEntity* soldier = entity->AsSoldierEntity();
            auto animClass = GetScriptNativeServices().firstWeaponAnimClass;
            // An owner that is not a soldier, or a missing service, chooses with weapon class 0.
            const int weaponClass = soldier && animClass ? animClass(soldier) : 0;
            const TransitionMap* map = CurrentTransitionMap();
            const std::uint32_t* chosen = TransitionMapChoose(map, kind, weaponClass, posture);
            if (chosen && map->words) {
                // The record's index in the word array tells how many words are left to the end,
                // which bounds the hash count: index 90 of 100 leaves 10 words, so at most 9
                // hashes.
                const auto at = static_cast<std::uint32_t>(chosen - map->words);
                if (at < map->wordCount) distance = TransitionRootDistance(chosen, map->wordCount - at);
            }
        }
    }
    call.ReturnFloat(distance);
}

void NativeDoesNameHaveOrientation(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnInt(PlaceOfName(call.God(0)).direction ? 1 : 0);
}

void NativeGetLastPerformanceTypePlayed(ObjectHandle owner, const ScriptNativeRecord* record) {
    GameEntity* entity = NativeOwnerEntity(owner);
    PObject* player = entity ? entity->GetPObject() : nullptr;
    // An owner without an entity or a PObject gives 0.
    NativeCall(record).ReturnInt(player ? player->m_category : 0);
}

void NativeBreakpoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    // A place for a debugger to stop, with the owner at hand.
    [[maybe_unused]] GameEntity* entity = NativeOwnerEntity(owner);
}

void NativeSetUpdateCallBack(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t mode = call.Int(0);
    // Argument 1 is not read at all: the hook gets nullptr in its place, while argument 2 goes on
    // as a raw word.
    const std::uint32_t b = call.Word(2);
    call.Return();
    // The hook's a is a pointer word: a script's cell is never made into one.
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetUpdateHook(mode, nullptr, b);
}

void NativeEnableFrustumCheck(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t enable = call.Int(0);
    call.Return();
    // The switch is inverted: enabling the check stores 0, and a script's 0 stores 1.
    FrustumCheckSwitch = enable ? 0 : 1;
}
