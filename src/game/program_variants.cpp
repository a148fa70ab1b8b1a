#include "game/program_variants.h"

#include "actors/defs/damage_variants.h"
#include "actors/player/weapons/player_weapon.h"
#include "ai/squads/maneuver.h"
#include "core/profile_block.h"
#include "core/settings_record.h"
#include "game/game_main.h"
#include "game/iop_modules.h"
#include "game/pause_update.h"
#include "game/session_wiring.h"
#include "input/control_set.h"
#include "levelobjects/mission/end_level_trigger.h"
#include "render/renderer_hooks.h"
#include "script/natives/core/script_natives.h"
#include "shell/movie_layer.h"
#include "world/animation/anim_object.h"
#include "world/entity/entity_variants.h"

namespace {

// The multiplayer program's forms: no way out of a match at an end-level
// trigger, its next level restarts the system, stub movies, unscaled
// damage, a respawn that waits for the host's spawn point.
ProgramVariants MultiPlayerForms() {
    ProgramVariants v;
    v.program = "mpgame";
    v.startIop = StartIop;
    v.stopIop = StopIop;
    v.profileDefaults = nullptr;
    v.requestQuitAndLoadNextLevel = RequestQuitAndLoadNextLevel;
    v.endLevelAtTrigger = nullptr;
    v.runPendingEndAction = nullptr;
    v.restartGameSystem = RestartGameSystem;
    v.pauseUpdate = PauseUpdate;
    v.levelLoaded = nullptr;
    v.frameMeter = nullptr;
    v.movieLayer = nullptr;
    v.playerBulletDamageFactor = nullptr;
    v.npcDamageFactor = nullptr;
    v.respawnLocalPlayer = SessionRespawnLocalPlayer;
    v.levelNames = nullptr;
    v.levelCount = 0;
    return v;
}

// File scope: one table per program, filled by its main before anything runs.
ProgramVariants g_variants = MultiPlayerForms();

}  // namespace

ProgramVariants& GetProgramVariants() { return g_variants; }

void RegisterMultiPlayerVariants() { g_variants = MultiPlayerForms(); }

void ApplyProgramVariants() {
    const ProgramVariants& v = g_variants;
    GetEndLevelServices().endLevelAtTrigger = v.endLevelAtTrigger;
    DamageVariants& damage = GetDamageVariants();
    damage.playerBulletDamageFactor = v.playerBulletDamageFactor;
    damage.npcDamageFactor = v.npcDamageFactor;
    GetPlayerWeaponServices().respawnLocalPlayer = v.respawnLocalPlayer;
    SetLevelTable(v.levelNames, v.levelCount);
    SetProfileHighestLevel(v.profileHighestLevel);
    Maneuver::SetPoolSizes(v.maneuverPools[0], v.maneuverPools[1], v.maneuverPools[2]);
    MovieSetLayer(v.movieLayer);
    GetRendererHooks().renderMenusOverTexts = v.renderMenusOverTexts;
    SetNativeVariants(v.nativeVariants, v.nativeVariantCount);
    SetControlSetBuilder(v.buildControlSets);
    AnimObject::SetLayerQueue(v.animLayerQueue, v.animQueueRefusesWhenFull, v.animPropEventToEverySlot);
    EntityVariants& entities = GetEntityVariants();
    entities.frameScan = v.entityFrameScan;
    entities.propPickUpEvent = v.entityPropPickUpEvent;
    entities.choosePools = v.entityPoolChoice;
    entities.followGround = v.entityFollowGround;
    entities.stopAtWall = v.entityStopAtWall;
    entities.animationSeconds = v.entityAnimationSeconds;
}
