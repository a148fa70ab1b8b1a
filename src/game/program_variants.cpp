/*
 * Holds the one table of program-specific functions and constants and hands its slots to the areas
 * that use them. A register function first replaces the table through GetProgramVariants, then
 * ApplyProgramVariants distributes it. Slots are passed on even when empty, so each area receives
 * null or the default and picks its own fallback.
 */
#include "game/program_variants.h"

#include "actors/defs/damage_variants.h"
#include "actors/player/player_variants.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/soldiers/soldier_variants.h"
#include "ai/squads/maneuver.h"
#include "audio/audio_layer.h"
#include "core/profile_block.h"
#include "core/settings_record.h"
#include "input/control_set.h"
#include "levelobjects/level/level_object_variants.h"
#include "levelobjects/mission/end_level_trigger.h"
#include "levelobjects/spawning/player_trigger.h"
#include "render/renderer_hooks.h"
#include "script/natives/core/script_natives.h"
#include "framework/level_load.h"
#include "levelobjects/mission/objective_manager.h"
#include "shell/hud.h"
#include "shell/menus.h"
#include "shell/movie_layer.h"
#include "world/animation/anim_object.h"
#include "world/entity/entity_variants.h"

namespace {

// File scope: one table per program, filled by its main before anything
// runs; empty until then.
ProgramVariants g_variants;

}  // namespace

// Returns the table itself, not a copy: the register functions assign a whole new table through
// this reference.
ProgramVariants& GetProgramVariants() { return g_variants; }

// Must run after registration. The function slots are copied out, so changing the table later does
// not reach the areas until this runs again. Slots not handed out here, such as the start-up and
// network ones, are not affected by this step.
void ApplyProgramVariants() {
    const ProgramVariants& v = g_variants;
    GetEndLevelServices().endLevelAtTrigger = v.endLevelAtTrigger;
    DamageVariants& damage = GetDamageVariants();
    damage.playerBulletDamageFactor = v.playerBulletDamageFactor;
    damage.npcDamageFactor = v.npcDamageFactor;
    damage.aimDriftFactor = v.aimDriftFactor;
    GetPlayerWeaponServices().respawnLocalPlayer = v.respawnLocalPlayer;
    GetPlayerWeaponServices().deathHelpMessage = v.deathHelpMessage;
    // Names and count belong together: the count tells how many entries the pointer leads to. The
    // multiplayer table passes null and 0.
    SetLevelTable(v.levelNames, v.levelCount);
    SetProfileHighestLevel(v.profileHighestLevel);
    // The order of the three sizes matters. The defaults are 32, 32 and 64; the single-player
    // table gives 5, 15 and 20.
    Maneuver::SetPoolSizes(v.maneuverPools[0], v.maneuverPools[1], v.maneuverPools[2]);
    MovieSetLayer(v.movieLayer);
    GetRendererHooks().renderMenusOverTexts = v.renderMenusOverTexts;
    AudioSetAliasClock(v.delayedAliasSeconds);
    SetNativeVariants(v.nativeVariants, v.nativeVariantCount);
    SetControlSetBuilder(v.buildControlSets);
    // Length, refusal when full and event reach travel together: 12, false, true by default, and
    // 4, true, false for single player.
    AnimObject::SetLayerQueue(v.animLayerQueue, v.animQueueRefusesWhenFull, v.animPropEventToEverySlot);
    AnimObject::SetRootStepWithoutOutput(v.animRootStepWithoutOutput);
    // A reference to the area's own table, so the writes below take effect directly with no set
    // call to follow. The same holds for the other variant tables below.
    EntityVariants& entities = GetEntityVariants();
    entities.frameScan = v.entityFrameScan;
    entities.propPickUpEvent = v.entityPropPickUpEvent;
    entities.choosePools = v.entityPoolChoice;
    entities.followGround = v.entityFollowGround;
    entities.stopAtWall = v.entityStopAtWall;
    entities.animationSeconds = v.entityAnimationSeconds;
    PlayerTriggerVariants& trigger = GetPlayerTriggerVariants();
    trigger.handleEvents = v.playerTriggerEvents;
    trigger.carriedLoadout = v.carriedLoadout;
    PlayerVariants& player = GetPlayerVariants();
    player.leanWithView = v.playerLean;
    player.findNearestInCone = v.playerNearestInCone;
    SoldierVariants& soldiers = GetSoldierVariants();
    soldiers.grenadeEvent = v.soldierGrenadeEvent;
    soldiers.fireStep = v.npcFireStep;
    soldiers.emptyClip = v.npcEmptyClip;
    soldiers.fiveWayBlend = v.soldierFiveWayBlend;
    soldiers.shutdownStopsFiring = v.soldierShutdownStopsFiring;
    soldiers.easeMovementBlend = v.soldierEasesMovementBlend;
    LevelObjectVariants& levelObjects = GetLevelObjectVariants();
    // The table keeps the id as two plain words, so its header needs no GodID; they are joined
    // here in the same order.
    levelObjects.silentAnimPackSound = GodID{v.silentAnimPackSound[0], v.silentAnimPackSound[1]};
    levelObjects.soldierBudget = v.soldierBudget;
    levelObjects.loadAmbientBank = v.loadAmbientBank;
    Hud::SetForm(v.hudForm);
    ObjectiveManager::SetCampaignForms(v.objectiveTexts);
    MenuSetCampaignForms(v.campaignMenus);
    SetLoadingTitleHook(v.loadingTitle);
}
