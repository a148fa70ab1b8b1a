/*
 * Builds, runs and takes down the character that one controller port steers. Init gives a new
 * player its defaults, its trigger's settings and a frame; SetupFromTrigger must follow to add the
 * camera, the model, the weapons and their rounds, in that order. Each frame Update picks up a
 * death, runs the handler of m_state and then the weapon, HUD and AI steps; PostUpdate settles eye
 * height, bones and camera once the body has been moved. Both look the trigger up again and return
 * early without one. The tables at the top translate between weapon types, pickup types and
 * inventory items.
 */
#include "actors/player/player_entity.h"

#include "actors/player/game_input_block.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/player/weapons/player_weapon_factory.h"
#include "actors/defs/player_weapon_defs.h"
#include "actors/player/weapons/player_weapon_names.h"
#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/game_clock.h"
#include "framework/rw_object_plugins.h"
#include "framework/run_state.h"
#include "input/controller_input.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rw_frame.h"
#include "world/banks/model_helpers.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"
#include "world/entity/world_entity_support.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_clump_hierarchy.h"
#include "world/animation/anim_object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

// File-scope: registers the class's size with the pools at start-up.
const EntityClassSizeRegistrar g_size("PlayerEntity", PlayerEntity::kConsoleSize, sizeof(PlayerEntity));

constexpr std::uint32_t kPlayerQueryMask = 0x32FFFE7;
constexpr std::uint32_t kPlayerFlagsLow = 0x2017C;
// Stored in the upper 32 bits of m_flags, above the flag bits of kPlayerFlagsLow.
constexpr std::uint32_t kPlayerKind = 17;
constexpr std::uint32_t kSetupDone = 0x20000;

// One row per weapon type, holding the pickup types that feed it. A row of -1 has no ammo pickup,
// and a number may repeat within a row. Types 5 and 23 share the same three pickups, so a change
// to one row belongs in the other too. The elements are signed bytes, so a pickup type above 127
// would not fit.
const std::int8_t kAmmoPickups[39][3] = {
    {60, 61, 62}, {63, 64, 65}, {33, 34, 35}, {42, 43, 44}, {36, 37, 38}, {45, 46, 47}, {39, 40, 41},
    {27, 28, 29}, {21, 22, 23}, {30, 31, 32}, {24, 25, 26}, {18, 19, 20}, {94, 94, 93}, {97, 97, 96},
    {48, 49, 50}, {54, 55, 56}, {100, 100, 99}, {103, 103, 102}, {57, 58, 59}, {-1, -1, -1}, {-1, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}, {45, 46, 47}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}, {106, 106, 105}, {-1, -1, -1},
};

}  // namespace

bool IsAmmoForWeapon(int pickupType, int weaponType) {
    // Type 0 never matches, as it always did.
    if (weaponType < 1 || weaponType > 38) return false;
    // The test for >= 0 keeps a pickupType of -1 from matching the empty entries. Pickup 46, for
    // example, matches weapon types 5 and 23.
    for (int i = 0; i < 3; ++i)
        if (kAmmoPickups[weaponType][i] >= 0 && kAmmoPickups[weaponType][i] == pickupType) return true;
    return false;
}

// Several types share a pickup: 5 and 23 both give 11, 15 and 24 both give 14. A type without a
// case gives 3, which is also the answer for type 7, so the result cannot tell a caller that the
// type was unknown.
int WeaponTypeToPickupType(int weaponType) {
    switch (weaponType) {
        case 0: return 16; case 1: return 17; case 2: return 7; case 3: return 10; case 4: return 8;
        case 5: case 23: return 11; case 6: return 9; case 8: return 2; case 9: return 6; case 10: return 5;
        case 11: return 4; case 12: return 92; case 13: return 95; case 14: return 12; case 15: case 24: return 14;
        case 16: return 98; case 17: return 101; case 18: return 15; case 37: return 104;
        default: return 3;
    }
}

// The way back from WeaponTypeToPickupType, though not an exact inverse: weapon 23 becomes pickup
// 11, which comes back as weapon 5, and 24 comes back as 15. Pickups 13 and 98 both mean weapon
// 16. Unlike the other direction, an unknown type is reported, as -1.
int PickupTypeToWeaponType(int pickupType) {
    switch (pickupType) {
        case 2: return 8; case 3: return 7; case 4: return 11; case 5: return 10; case 6: return 9; case 7: return 2;
        case 8: return 4; case 9: return 6; case 10: return 3; case 11: return 5; case 12: return 14;
        case 13: case 98: return 16; case 14: return 15; case 15: return 18; case 16: return 0; case 17: return 1;
        case 92: return 12; case 95: return 13; case 101: return 17; case 104: return 37;
        default: return -1;
    }
}

// ApplyLoadout uses the answer to decide where a start count goes: to the inventory for these
// types, to a weapon's rounds and reserve for -1. The types listed here are the same ones
// GetWeaponGroup puts in group 8.
int InventoryItemOfWeapon(int weaponType) {
    switch (weaponType) {
        case 19: return 10; case 20: return 8; case 21: return 2; case 22: return 9; case 31: return 5;
        case 33: return 7; case 34: return 11; case 38: return 12;
        default: return -1;
    }
}

PlayerEntity* PlayerEntity::Create(PlayerTrigger* trigger) {
    void* memory = AllocateTriggerEntity(trigger, kConsoleSize);
    if (!memory) return nullptr;
    return new (memory) PlayerEntity(trigger);
}

// Virtual calls made during Init reach PlayerEntity's versions, because a derived class is not yet
// constructed at this point. An avatar's overrides therefore play no part in this setup.
PlayerEntity::PlayerEntity(PlayerTrigger* trigger) { Init(trigger); }

// By now a derived part is already destroyed, so this runs PlayerEntity's Shutdown and no
// override. After an earlier Shutdown call it does nothing, since m_alive is 0.
PlayerEntity::~PlayerEntity() { Shutdown(); }

// Looks the trigger up through the stored reference on each call instead of keeping a pointer. The
// result can be null, and callers have to test it.
PlayerTrigger* PlayerEntity::Trigger() const {
    return PlayerTrigger::Of(const_cast<TriggerRef&>(m_triggerRef).Get());
}

// Works from general to particular: fixed defaults first, then the trigger's settings, then
// carried-over health and the profile's control set, each overwriting what came before. Moving a
// step up or down changes which source wins.
void PlayerEntity::Init(PlayerTrigger* trigger) {
    m_alive = 1;
    BindToTrigger(trigger);
    PlayerTrigger* t = Trigger();
    m_queryMask = kPlayerQueryMask;
    // Rays meet the player's own ellipsoid (TraceRay).
    m_hitTestMode = 0;
    // The kind is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    m_flags = kPlayerFlagsLow | (static_cast<std::uint64_t>(kPlayerKind) << 32);
    m_pitch = 0.0f;
    m_airFrames = 0;
    if (t) {
        m_move.m_damping = t->m_groundDampingA;
        m_move.m_angularDamping = t->m_airDampingA;
        m_fov = t->m_fovTan;
        m_eyeHeight = t->m_eyeHeights[0];
    }
    m_canStream = 1;
    m_activeCarried = 0;
    m_padPort = 0;
    m_controlSet = 0;
    m_playerIndex = -1;
    // These sizes and the gravity below stand for a player without a trigger; with one,
    // ApplyTriggerSettings replaces them.
    m_halfHeight = 100.5f;
    m_radius = 90.0f;
    m_stepHeight = 52.6f;
    m_stanceTimer = 90.0f;
    m_zoomFactor = 1.0f;
    m_move.m_gravity = -5.0f;
    m_carried[0] = m_carried[1] = -1;
    m_inventory.Reset();
    for (int type = 0; type < kWeaponCount; ++type) CopyPlayerWeaponName(GetLanguage(), type, m_weaponNames[type]);

    if (t) ApplyTriggerSettings();
    const SettingsRecord* settings = GetSettingsRecord();
    // m_carryOver is read here but left set, because ApplyLoadout still needs it; SetupFromTrigger
    // clears it. Without a settings record the player starts fresh even when the flag is on.
    if (t && t->m_carryOver && settings) {
        static constexpr int kCarried[] = {0, 1, 3, 4, 6};
        for (int item : kCarried) {
            m_inventory.Carry(item, settings->carriedState.inventoryCounts[item]);
        }
        // Replaces the maximum that ApplyTriggerSettings has just taken from the trigger. Health
        // is kept as a fraction of it, so 0.5 with a maximum of 100 reads as 50 hit points.
        m_maxHitPoints = settings->carriedState.maxHealth;
        m_health = settings->carriedState.healthFraction;
    } else {
        // The trigger's hit points (100 unless level data says otherwise).
        m_maxHitPoints = t ? t->m_maxHitPoints : 100;
        m_health = 1.0f;
    }
    m_fallStart = kFallStartNone;
    m_state = eOnFoot;
    m_hitTimer = m_hitForwardTimer = 0.0f;
    m_stance = m_previousStance = 0;
    m_weaponEnabled = m_crosshairOn = 1;

    // An engine without the frames' game data (a partial start) gives the
    // player no frame: it then stays where it is.
    if (RwFrame* frame = RwFrameCreate()) {
        if (FrameGameData(frame)) {
            m_rootFrameRef.Set(frame);
            m_rootFrameRef.SetOwner(this);
        } else {
            // m_rootFrameRef has not taken this frame, so it would leak if it were not destroyed
            // here.
            RwFrameDestroy(frame);
        }
    }
    // The view model's animation object; the body model's hierarchy joins
    // it once the model is bound.
    TakePrimaryAnimObject(this, kViewAnimKind, false);
    CreateCollisionAtomic();
    AddToList(this, eListPlayers);
    m_currentWeapon = 0;
    m_ai.Attach(this);
    m_aiObject = 0;
    std::fill(std::begin(m_actions), std::end(m_actions), 0);
    m_actionArmed = 1;
    m_lookScale = 1.0f;
    m_stealth = 0;
    if (t) t->ApplyTurnSpeedOption();
    // The profile's choice wins over the trigger's control set, as it is written later. Another
    // ApplyTriggerSettings call would put the trigger's value back.
    if (settings) m_controlSet = static_cast<std::int32_t>(settings->controlSet);
    // Needs m_padPort, so it has to come after ApplyTriggerSettings.
    LockMovement(0);
    m_lastFireInput = 1.0f;
    m_fireHeldLatch = 0;
    if (t && settings) t->m_aimTuning[0] = settings->aimAssist;
    // The block of a player who died is his game's: a new player (a
    // restart, the next level or session) hears the pad.
    GameInputBlock = 0;
    m_deathSoundVoice = 0;
}

// Copies the settings without touching m_health. As health is a fraction, a new maximum rescales
// the hit points: at 0.5, going from 100 to 200 turns 50 points into 100.
void PlayerEntity::ApplyTriggerSettings() {
    PlayerTrigger* t = Trigger();
    if (!t) return;
    m_playerIndex = t->m_playerIndex;
    // The port selects the controller in each ReadInput and LockMovement call, so level data
    // outside the range is pulled to the nearest valid port.
    m_padPort = std::clamp(t->m_padPort, 0, kControllerPorts - 1);
    m_controlSet = t->m_controlSet;
    m_halfHeight = t->m_collisionHeight;
    m_stepHeight = t->m_stepHeight;
    m_radius = t->m_collisionRadius;
    m_move.m_gravity = t->m_gravityStep;
    m_centreOffset = t->m_boundsOffset;
    m_fov = t->m_fovTan;
    m_horizontalViewCos = t->m_viewConeCosH;
    m_verticalViewCos = t->m_viewConeCosV;
    m_maxHitPoints = t->m_maxHitPoints;
    m_hitSlowTime = t->m_hitSlowTime;
    m_hitSlowForwardTime = t->m_hitSlowForwardTime;
}

// Can run again, since the old weapon of each type is deleted first. The weapons are given the
// body's clump, so BindModel has to come before this.
void PlayerEntity::CreateWeapons() {
    PlayerTrigger* t = Trigger();
    for (int type = 0; type < kWeaponCount; ++type) {
        delete m_weapons[type];
        m_weapons[type] = CreatePlayerWeapon(this, m_body.Get(), type, t ? t->m_inLoadout[type] : 0);
    }
    // Types 29 and 30, and likewise 35 and 36, work as pairs: the lower type points to the higher,
    // which is marked secondary. The partner pointer does not own anything; m_weapons holds both
    // and Shutdown deletes both through it. A pair with one half absent stays unlinked.
    if (m_weapons[30] && m_weapons[29]) {
        m_weapons[30]->isSecondary = 1;
        m_weapons[29]->partner = m_weapons[30];
    }
    if (m_weapons[36] && m_weapons[35]) {
        m_weapons[36]->isSecondary = 1;
        m_weapons[35]->partner = m_weapons[36];
    }
}

// Splits each start count, a total of rounds, between the loaded clip and the reserve. With 30
// rounds loaded, a count of 50 leaves 20 in reserve. It relies on the rounds that CreateWeapons
// gave each weapon, so it must run after it.
void PlayerEntity::ApplyLoadout() {
    PlayerTrigger* t = Trigger();
    if (!t) return;
    for (int type = 0; type < kWeaponCount; ++type) {
        const std::int32_t count = t->m_startCounts[type];
        // -1 leaves the weapon as it was created, whereas 0 is a real count that empties it.
        if (count == -1) continue;
        const int item = InventoryItemOfWeapon(type);
        if (item >= 0) {
            m_inventory.Carry(item, count);
            continue;
        }
        PlayerWeapon* w = m_weapons[type];
        if (!w) continue;
        // Too few rounds to fill what is loaded: a count of 12 against 30 loaded gives 12 in the
        // clip and no reserve.
        if (count < w->rounds) {
            w->rounds = std::max(0, count);
            w->reserve = 0;
            continue;
        }
        const int clip = w->def ? w->def->clipSize : 0;
        // A carried-over total does not say how much was in the clip, so the odd remainder goes
        // there: 50 with a clip of 30 loads 20 and leaves 30 in reserve. An exact multiple such as
        // 60 would give 0, so the loaded rounds are then left alone.
        if (t->m_carryOver && clip > 0 && count % clip != 0) w->rounds = count % clip;
        std::int32_t reserve = count - w->rounds;
        // The limit applies to the reserve and not to the loaded rounds; a negative maxAmmo means
        // no limit.
        if (w->def && w->def->maxAmmo >= 0) reserve = std::min(reserve, w->def->maxAmmo);
        w->reserve = std::max(0, reserve);
    }
}

// The order carries dependencies: the weapons need the model, the loadout needs the weapons, and
// the weapon in hand is equipped after its rounds are set.
void PlayerEntity::SetupFromTrigger() {
    PlayerTrigger* t = Trigger();
    if (!t) return;
    CreateCamera();
    m_carried[0] = t->m_carried[0];
    m_carried[1] = t->m_carried[1];
    BindModel();
    m_currentWeapon = std::clamp(t->m_startWeapon, 0, kWeaponCount - 1);
    // Slot 1 is also the answer when neither carried slot holds the start weapon.
    m_activeCarried = m_carried[0] == m_currentWeapon ? 0 : 1;
    CreateWeapons();
    ApplyLoadout();
    if (PlayerWeapon* w = CurrentWeapon()) w->Equip(1, 1);
    // Cleared once Init and ApplyLoadout have both used it, so that the next player from this
    // trigger starts with the level's own values.
    if (t->m_carryOver) t->m_carryOver = 0;
    m_aimAssistStrength[0] = t->m_assistStrength[0];
    m_aimAssistStrength[1] = t->m_assistStrength[1];
    m_aimAssistStrength[2] = t->m_assistStrength3;
    BindPlayerAsset(true);
    BindScriptObject();
    LevelGlobalSet(this, m_playerIndex);
    SetState(kSetupDone);
    char text[16];
    // Item 0 counts as nothing selected here, so the HUD then gets "0".
    std::snprintf(text, sizeof text, "%d", m_inventory.m_selected ? m_inventory.Count(m_inventory.m_selected) : 0);
    GetLevelShell().HudShowMessage(text, 7, -1.0f);
}

// Releases things in reverse dependency: users of the body and the frame go before them, and the
// base class goes last. The m_alive guard lets an explicit call and the destructor's call follow
// each other without releasing twice.
void PlayerEntity::Shutdown() {
    if (!m_alive) return;
    // Off the mounted weapon first.
    if (m_state == eMountedWeapon) {
        const EntityServices& services = GetEntityServices();
        if (GameEntity* mounted = EntityFromHandle(&m_mountedWeapon); mounted && services.mountedWeaponLeave)
            services.mountedWeaponLeave(mounted, this);
    }
    m_ai.Detach();
    ReleaseScriptObject();
    // Iterates by reference so that the slots themselves become null; Weapon and CurrentWeapon
    // then report no weapon instead of a deleted one.
    for (PlayerWeapon*& w : m_weapons) {
        delete w;
        w = nullptr;
    }
    // The hierarchy is reached through the body's clump, so this must happen before the body is
    // released.
    AnimReleaseHierarchyInterpolator(ClumpGetAnimHierarchy(m_body.Get()));
    m_body.Release(true);
    m_viewBonesPosed = 0;
    ReleasePrimaryAnimObject(this);
    BindPlayerAsset(false);
    if (m_cameraEntity && GetPlayerEntityServices().destroyCamera) GetPlayerEntityServices().destroyCamera(m_cameraEntity);
    m_cameraEntity = nullptr;
    m_collisionAtomic.Release();
    m_rootFrameRef.Release();
    m_alive = 0;
    LevelGlobalClearIf(this, m_playerIndex);
    GameEntity::Shutdown();
}

// The range test makes -1, the value of an empty carried slot, a harmless argument that yields
// null.
PlayerWeapon* PlayerEntity::Weapon(int type) const {
    return type >= 0 && type < kWeaponCount ? m_weapons[type] : nullptr;
}
PlayerWeapon* PlayerEntity::CurrentWeapon() const { return Weapon(m_currentWeapon); }

// Locking masks input 42 and sets the flags of inputs 5 and 11 to 0. Unlocking changes 42 alone,
// so a caller that wants other flags on 5 and 11 has to set them again.
void PlayerEntity::LockMovement(int on) {
    if (on) {
        g_controllerInput.SetInputFlags(m_padPort, 5, 0);
        g_controllerInput.SetInputFlags(m_padPort, 42, kInputMasked);
        g_controllerInput.SetInputFlags(m_padPort, 11, 0);
    } else {
        g_controllerInput.SetInputFlags(m_padPort, 42, 0);
    }
}

float PlayerEntity::ReadInput(int input) const {
    // Tested before the scripted walk, so a requested quit stills that as well.
    if (RunState & eRunQuitRequested) return 0.0f;
    // A scripted walk steers, moves and looks in place of the controller.
    if (m_scriptedControl != 0.0f) {
        if (input == eInputTurn) return m_scriptedTurn;
        if (input == eInputMove) return m_scriptedForward;
        if (input == eInputLook) return m_scriptedLook;
        // The script steers by turning and going forward, so the stick must not add a sidestep.
        // Inputs other than these four still come from the controller.
        if (input == eInputStrafe) return 0.0f;
    }
    return g_controllerInput.GetInput(m_padPort, input);
}

// While m_tempWeapon is set, an action is stored as unavailable whatever was asked for. The return
// value is m_tempWeapon, so nonzero tells the caller that the offer was turned down.
int PlayerEntity::SetActionAvailable(int index, int on) {
    if (index < 0 || index >= kActionCount) return m_tempWeapon;
    m_actions[index] = m_tempWeapon ? 0 : on;
    return m_tempWeapon;
}

// When several actions are on offer, the lowest index wins. 19 means none, although it is also the
// last valid index, so an action put there could not be told from no action.
int PlayerEntity::GetFirstAction() const {
    for (int i = 0; i < kActionCount; ++i)
        if (m_actions[i] == 1) return i;
    return 19;
}

// Looks without consuming, so repeated calls give the same answer while the button is held.
// TakeTriggeredAction is the one that uses up the press.
int PlayerEntity::GetTriggeredAction() {
    if (!m_actionArmed || ReadInput(eInputAction) <= 0.0f) return 19;
    return GetFirstAction();
}

int PlayerEntity::TakeTriggeredAction() {
    const int action = GetTriggeredAction();
    // One press carries out one action: with 3 and 7 on offer the first call returns 3 and later
    // ones 19, until Update sees the input released and arms it again.
    if (action != 19) m_actionArmed = 0;
    return action;
}

GameEntity* PlayerEntity::GetNextAIEntity() { return EntityFromHandleValue(m_ai.m_nextAIEntity); }

void PlayerEntity::SetNextAIEntity(GameEntity* entity) { StoreEntityHandle(&m_ai.m_nextAIEntity, entity); }

int PlayerEntity::GetWeaponGroup() {
    switch (m_currentWeapon) {
        case 0: case 1: case 27: case 28: return 3;
        case 2: case 7: case 8: case 9: case 10: case 37: return 0;
        case 3: case 4: case 5: case 6: case 23: case 24: case 25: case 26: return 6;
        case 11: return 1;
        case 12: case 14: case 15: case 16: return 2;
        case 13: case 17: case 18: return 4;
        case 19: case 20: case 21: case 22: case 31: case 33: case 34: case 38: return 8;
        case 29: case 30: case 35: case 36: return 7;
        default: return -1;
    }
}

int PlayerEntity::OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t) {
    // The event goes to the weapon in hand when it arrives. The four data words are passed on as
    // 16 bytes, or as length 0 when there are none.
    if (PlayerWeapon* w = CurrentWeapon())
        w->HandleAnimEvent(event, reinterpret_cast<const std::uint8_t*>(data), data ? 16u : 0u);
    return 1;
}

// The animation is looked up before the layer is pushed, so a key the banks lack leaves the
// current layers as they are. Play has two failure values, and both count as not played.
bool PlayerEntity::PlayViewAnim(std::uint32_t key, float blend) {
    if (!key || !m_anim) return false;
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    if (!FindAnimation(key, &clip, &events)) return false;
    // Every weapon animation goes on a layer of its own that blends in.
    m_anim->PushLayer(blend);
    const PlayHandle handle = m_anim->Play(clip, key, 0, events, 0.0f, 1.0f, 1.0f);
    return handle != kNoPlayHandle && handle != kNoFreePlaySlot;
}

float PlayerEntity::StanceAnimLength(std::uint32_t key) {
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    return key && FindAnimation(key, &clip, &events) && clip ? clip->duration : 0.0f;
}

void PlayerEntity::PlayWeaponAnim(PlayerWeapon* weapon, int stance, int alternate) {
    if (!weapon || !weapon->def) return;
    const PlayerWeaponDef& d = *weapon->def;
    const std::uint32_t keys[2][3] = {{d.toStandAnim, d.toCrouchAnim, d.toProneAnim},
                                      {d.toStandAnimB, d.toCrouchAnimB, d.toProneAnimB}};
    const std::uint32_t key = keys[alternate ? 1 : 0][std::clamp(stance, 0, 2)];
    // A weapon that is firing, reloading, switching or otherwise occupied keeps its animation. The
    // rate then stays 0 and the stance changes without a clip.
    const bool blocked = weapon->fireAnimActive || m_busy || weapon->altModeOn || weapon->reloading ||
                         weapon->meleeActive || weapon->switchState;
    // The rate word that the stance blend runs at: one animation length;
    // with no animation the change completes at once.
    m_stanceBlendRate = 0.0f;
    if (blocked || !key) return;
    weapon->lastAnim = key;
    // A stance animation the banks lack is skipped.
    if (!PlayViewAnim(key, 0.0f)) return;
    weapon->atRest = 0;
    weapon->stanceAnimPending = 1;
    const float length = StanceAnimLength(key);
    // The duration is in seconds and the rate is per frame at 30 frames a second: a clip of 0.5 s
    // gives 1/15, which completes the blend in 15 frames.
    m_stanceBlendRate = length > 0.0f ? 1.0f / (length * 30.0f) : 0.0f;
    HostLog("player %d: stance %d view clip 0x%x, %.1f s\n", m_playerIndex, stance, key, static_cast<double>(length));
}

// The old stance is kept because PostUpdate blends the eye height from it. That blend runs while
// m_stanceChanging is set, and this method does not set it.
void PlayerEntity::SetStance(int stance) {
    m_previousStance = m_stance;
    m_stance = stance;
    PlayWeaponAnim(CurrentWeapon(), stance, 0);
}

void PlayerEntity::GetHeadPosition(RwV3d* out) {
    if (!out) return;
    const RwV3d* p = GetPosition();
    *out = p ? *p : RwV3d{0.0f, 0.0f, 0.0f};
    if (m_stance == 2) out->y += 10.0f;
}

// Tilts the frame's world matrix about its right axis by m_pitch degrees; right and position stay
// as they were. A positive pitch turns the view towards up: at 90 the new at is the old up, and
// the new up is the old at reversed.
void PlayerEntity::ViewMatrix(RwMatrix* out) {
    if (RwFrame* frame = GetRootFrame()) {
        *out = *RwFrameGetLTM(frame);
    } else {
        RwMatrixSetIdentity(out);
    }
    const float c = std::cos(m_pitch * 3.14159265f / 180.0f), s = std::sin(m_pitch * 3.14159265f / 180.0f);
    // Copies, because at is overwritten before up is computed and both results need the old pair.
    const RwV3d at = out->at, up = out->up;
    out->at = RwV3d{at.x * c + up.x * s, at.y * c + up.y * s, at.z * c + up.z * s};
    out->up = RwV3d{up.x * c - at.x * s, up.y * c - at.y * s, up.z * c - at.z * s};
}

void PlayerEntity::Update(float dt) {
    ++m_framesSinceMove;
    if (m_hitTimer > 0.0f) {
        m_hitTimer -= dt;
        // Clearing this on each frame of the hit timer keeps a shot from registering while the
        // player reels from a hit.
        m_fired = 0;
    }
    if (m_hitForwardTimer > 0.0f) m_hitForwardTimer -= dt;
    if (!Trigger()) return;
    PlayerWeapon* weapon = CurrentWeapon();
    if (weapon && !weapon->equipped) weapon->Equip(1, 1);
    // Free flight skips the rest of the update, including the death check, the weapon clocks and
    // the AI step.
    if (Trigger()->m_freeFlight) {
        UpdateFreeFlight(dt);
        return;
    }
    UpdateAudioListener();
    if (weapon) weapon->DropEndedFireVoice();

    // Methods such as SetHitPoints and SetHealthFraction just change the number; the death that
    // follows is noticed here, at the next update. m_dead makes this block run once.
    if (!m_dead && m_health <= 0.0f && !(RunState & eRunQuitRequested)) {
        m_state = eDead;
        m_dead = 1;
        if (weapon) weapon->fireAnimActive = 0;
        if (m_cameraEntity) m_cameraEntity->ClearContact();
        GameInputBlock = 1;
        EnterDeadState();
    }
    UpdateCrosshairTarget();
    RunStateHandler(dt);
    UpdateHeadPose(dt);
    if ((m_state == eOnFoot && m_onGround) || m_state == eOnLadder || m_state == eScriptedWalk) UpdateFootsteps(dt);
    if (weapon) {
        weapon->AdvanceClock(dt);
        // The partner is not the weapon in hand, so its clock would stand still without this call.
        if (weapon->partner) weapon->partner->AdvanceClock(dt);
    }
    UpdateVehicleActions();
    UpdateGoGoGoAction();
    m_inventory.UpdateHud(dt);
    // The view model's animation; its clips' events reach the weapon.
    if (m_anim && Flag2(eFlag2Animate)) {
        const EntityServices& services = GetEntityServices();
        if (PObject* object = GetPObject(); object && services.updatePerformance) services.updatePerformance(object, dt);
        UpdateAnimation(dt);
    }
    if (HasState(0x10) && HasState(0x20)) UpdateBounds();
    m_ai.Update(dt);
    // Arms the action input again once it is let go. A release during a pause does not count, so
    // the input has to be seen up after the pause ends.
    if (!GamePaused() && ReadInput(eInputAction) <= 0.0f) m_actionArmed = 1;
    UpdateWeaponInputs(dt);
    UpdateFollowTimer();
    ApplySlowMotion(dt);
}

void PlayerEntity::ApplySlowMotion(float dt) {
    // The clock's slow motion (mode 2) slows the fall by one movement step
    // as each slow-motion period begins; the move that follows carries it.
    if (GameClockMode != 2) {
        m_slowMotionApplied = 0;
        return;
    }
    if (m_slowMotionApplied) return;
    // The factor below multiplies the speed, so without this latch it would compound on each frame
    // of the same slow-motion period.
    m_slowMotionApplied = 1;
    // The factor is half of dt, kept between 0.5 and 4: a dt of 1 or less halves the speed and a
    // dt of 2 leaves it as it is.
    m_verticalSpeed *= std::clamp(dt * 0.5f, 0.5f, 4.0f);
}

// Uses the trigger without a null test, relying on Update having just checked it.
void PlayerEntity::UpdateFreeFlight(float dt) {
    PlayerTrigger* t = Trigger();
    ClearState(0x2C);
    SetState(eEntityMoving);
    // Lets a fall that was under way die out: a speed of 8 becomes 4, 2, 1 on successive frames.
    m_verticalSpeed *= 0.5f;
    m_move.m_damping = m_move.m_angularDamping = RwV3d{-0.5f, -0.5f, -0.5f};
    m_onGround = 0;
    ClearState(eEntityOnGround);
    const int s = std::clamp(m_stance, 0, 2);
    const float forward = ReadInput(eInputMove);
    // The input carries the sign, so the backward speed is stored as a positive number.
    m_localVelocity.z = forward * (forward > 0.0f ? t->m_forwardSpeed[s] : t->m_backwardSpeed[s]);
    m_localVelocity.y = (ReadInput(eInputFire) - ReadInput(12)) * t->m_forwardSpeed[s];
    m_localVelocity.x = ReadInput(eInputStrafe) * t->m_strafeSpeed[s];
    m_pitch = std::clamp(m_pitch + t->m_pitchRate * ReadInput(eInputLook), -90.0f, 90.0f);
    m_yawRate = 4.0f * t->m_turnRate * ReadInput(eInputTurn);
    (void)dt;
}

// The pause test here covers walking on foot; the other handlers are called during a pause too.
void PlayerEntity::RunStateHandler(float dt) {
    switch (m_state) {
        case eOnFoot:
            if (!GamePaused()) UpdateOnFoot(dt);
            break;
        case eJumping: UpdateAirborne(dt, true); break;
        case eFalling: UpdateAirborne(dt, false); break;
        case eLanding: UpdateLanding(dt); break;
        case eInVehicle: UpdateInVehicle(dt); break;
        case ePassenger: UpdateAsPassenger(dt); break;
        case eAttached: UpdateFrozenVehicle(dt); break;
        case eMountedWeapon: UpdateOnMountedWeapon(dt); break;
        case eDying:
        case eDead:
            m_dead = 1;
            // Repeated each frame so that a velocity left by the previous state does not carry the
            // body on.
            m_localVelocity = RwV3d{0, 0, 0};
            // A death that came while the game was paused (the pause menu's
            // kill in a match, where the world runs on) starts its sequence,
            // and with it the respawn, once the pause is over.
            if (m_state == eDead && m_deadEntered && !GamePaused())
                if (PlayerWeapon* weapon = CurrentWeapon(); weapon && weapon->deathStep == 0) weapon->HandleDeath();
            break;
        case eOnSpline: UpdateOnSpline(dt); break;
        case eOnLadder: UpdateOnLadder(dt); break;
        case eScriptedWalk: UpdateScriptedWalk(dt); break;
        case eState16: HandleState16(dt); break;
        case eState17: HandleState17(dt); break;
        default: break;  // 4, 8, 15 and others: frozen
    }
}

void PlayerEntity::PostUpdate(float dt) {
    PlayerTrigger* t = Trigger();
    if (!t) return;
    // Rounding creeps into the frame's axes; every 64th frame they are
    // made square again.
    if ((++m_frameCounter & 63u) == 63u) {
        if (RwFrame* frame = GetRootFrame()) RwFrameOrthoNormalize(frame);
    }
    m_stanceTimer += dt;
    // The clamp keeps a stance outside 0 to 2 from reading past the trigger's three heights.
    float height = t->m_eyeHeights[std::clamp(m_stance, 0, 2)];
    if (m_stanceChanging)
        height = SmoothStepLerp(t->m_eyeHeights[std::clamp(m_previousStance, 0, 2)], height, m_stanceBlend);
    m_eyeHeight = height;
    // The body's animation first, then the head and weapon bones over it,
    // where the move has put the player; the camera entity, updated after
    // the player, finds the head there.
    PoseViewBones(ApplyAnimation() != 0);
    BoundViewModels();
    UpdateReachActions();
    m_ai.LatchTarget();
    BlockNodesNear();
    // A look scale lasts for one frame, so whatever slows the view has to set it again each time.
    m_lookScale = 1.0f;
    if (m_state == eOnLadder) CheckLadderExit(dt);
    // Comes after the bones are posed, the eye height is set and a ladder exit has been handled,
    // so the camera uses this frame's results.
    PlaceEyeCamera();
    // The log line of each change of state or stance.
    if (m_state != m_loggedState || m_stance != m_loggedStance) {
        // Both remembered values start at -1, so the first call logs the starting state.
        m_loggedState = m_state;
        m_loggedStance = m_stance;
        const RwV3d* p = GetPosition();
        HostLog("player %d: state %d stance %d health %.3f at %.1f,%.1f,%.1f\n", m_playerIndex,
                static_cast<int>(m_state), static_cast<int>(m_stance), static_cast<double>(m_health),
                p ? static_cast<double>(p->x) : 0.0, p ? static_cast<double>(p->y) : 0.0,
                p ? static_cast<double>(p->z) : 0.0);
    }
}
