// The player's side of its weapons: the hand and its switches, the
// controller's fire, reload, second-function, switch, heal and item inputs,
// the stealth notice of the first shot, the ammunition display and the
// relaxing of spread and recoil between shots.

#include "actors/player/weapons/player_weapon_handling.h"

#include "actors/player/player_entity.h"
#include "actors/player/player_variants.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "actors/projectiles/projectile_services.h"
#include "actors/soldiers/soldier_entity.h"
#include "core/host_log.h"
#include "core/profile_block.h"
#include "framework/run_state.h"
#include "input/controller_input.h"
#include "input/input_remap.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_banks.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// File-scope: the hooks src/game installs for every player.
PlayerCombatServices g_services;

constexpr int kInputSecond = 12;
constexpr int kInputSwitch = 13;
constexpr int kInputNextItem = 14;
constexpr int kInputUseItem = 16;
// Read twice a frame: UpdateHealing spends the press on a target in reach, and UpdateItemInputs on
// the player when there is none.
constexpr int kInputMedKit = 40;
constexpr int kInputFlashAmmo = 41;
constexpr int kInputVehicleSecond = 42;
// A weapon type like the others, but it has no holstering, shows no ammunition and answers fire
// with its animation alone.
constexpr int kCarriedObject = 32;
constexpr int kMedicalKit = 1;
constexpr int kHealAction = 14;
constexpr float kHealRange = 325.0f;
// The global sounds of healing and of the item selection.
constexpr int kSoundHealA = 51, kSoundHealB = 52;
constexpr int kSoundNoItem = 46, kSoundItemA = 47, kSoundItemB = 48, kSoundItemC = 49;

// For these types a press of fire out of the zoom asks for the zoom first and shoots once it is
// reached.
bool IsSniperType(int type) { return type == 0 || type == 1; }

// Key 0 counts as no animation. The switch code asks this beforehand, because a switch that waits
// for a missing animation would get no end event.
bool HasAnimation(std::uint32_t key) {
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    return key && FindAnimation(key, &clip, &events);
}

// An attribute outside the table or an empty alias is silently skipped; without an entity the
// sound gets no position.
void PlayGlobalAt(int attribute, GameEntity* who) {
    LevelSound& sound = GetLevelSound();
    if (attribute < 0 || attribute >= kGlobalSoundAliasIds) return;
    const GodID alias = sound.Globals().aliases[attribute];
    if (alias.IsNone()) return;
    sound.PlaySoundAlias(sound.GlobalVoiceManager(), alias, who, 0, who ? who->GetPosition() : nullptr, 0, 0);
}

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void Post(const char* name, AIObject* target) {
    if (const auto post = GetEntityServices().postMessage) post(name, target, nullptr, 0);
}

}  // namespace

PlayerCombatServices& GetPlayerCombatServices() { return g_services; }
int PlayerFriendlyAimOption() { return g_services.friendlyAimOption ? g_services.friendlyAimOption() : 0; }
int PlayerInMultiplayerSession() { return g_services.multiplayerSession ? g_services.multiplayerSession() : 0; }

// The display holds two and three digits, so larger counts stop at the limit: 100 loaded shows 99
// and 1000 in reserve shows 999. The weapon's own counts are untouched.
void ShowAmmoCount(bool carryingObject, int loaded, int reserve) {
    if (carryingObject) loaded = reserve = 0;
    char text[16];
    std::snprintf(text, sizeof text, "%d", loaded >= 100 ? 99 : loaded);
    GetLevelShell().HudShowMessage(text, 1, -1.0f);
    std::snprintf(text, sizeof text, "%d", reserve >= 1000 ? 999 : reserve);
    GetLevelShell().HudShowMessage(text, 2, -1.0f);
}

// The counts come from this player's weapon, but the test for a carried object looks at the player
// in level global 0.
void PlayerEntity::ShowAmmo() {
    PlayerWeapon* w = CurrentWeapon();
    if (!w) return;
    PlayerEntity* local = LevelGlobalGet(0) ? LevelGlobalGet(0)->AsPlayerEntity() : nullptr;
    ShowAmmoCount(local && local->m_currentWeapon == kCarriedObject, w->rounds, w->reserve);
}

// m_stealth is only read here, not cleared. The fire code calls this only while m_firing is still
// 0, so a held burst does not post again with each shot.
void PlayerEntity::PostStealthBroken() {
    if (!m_stealth) return;
    HostLog("player %d: stealth broken\n", m_playerIndex);
    Post("PlayerBlewStealth", nullptr);
}

// --- Switching ---

int PlayerEntity::PickUpWeapon(int type) {
    if (type < 0 || type >= kWeaponCount) return 0;
    // Stored before any branch, because FinishWeaponSwitch takes the new type from here, whether
    // it is called below or after the animations.
    m_pendingWeapon = type;
    PlayerWeapon* w = CurrentWeapon();
    if (m_currentWeapon == kCarriedObject) {
        // The carried object is put down, not holstered.
        m_carried[m_activeCarried] = -1;
        if (w) {
            w->switchState = PlayerWeapon::eSwitchHolstered;
            w->HandleAnimEvent(PlayerWeapon::eEventAnimEnd, nullptr, 0);
        }
        Post("PickedUpWeapon", nullptr);
        return 0;
    }
    if (w) {
        // A half-done reload or blow must not survive the switch, or the weapon would still be
        // marked busy when it is next drawn.
        w->reloading = 0;
        w->reloadStep = 0;
        w->meleeActive = 0;
        w->ready = 1;
        w->EndFireSound();
    }
    PlayerWeapon* next = Weapon(type);
    const bool handThrown = w && w->weaponClass == PlayerWeapon::eClassThrown;
    const bool nextThrown = next && next->weaponClass == PlayerWeapon::eClassThrown;
    const bool noHolster = !w || !w->def || !HasAnimation(w->def->holsterAnim);
    const bool noDraw = !next || !next->def || !HasAnimation(next->def->drawAnim);
    // With no animation to wait for, the switch is completed at once. Thrown items are exempt on
    // either side and go on to the holstering step even without a clip.
    if ((noHolster && !handThrown) || (noDraw && !nextThrown)) {
        FinishWeaponSwitch();
        return 0;
    }
    // A request made while the old weapon is being holstered starts nothing new. It has already
    // replaced m_pendingWeapon, so the running switch ends with the latest type.
    if (w && w->switchState == PlayerWeapon::eSwitchNone) {
        w->switchState = PlayerWeapon::eSwitchHolstering;
        w->HandleAnimEvent(PlayerWeapon::eEventAnimEnd, nullptr, 0);
    }
    return 0;
}

// Completes a pending switch: the old weapon is put away, the new one loaded and equipped. Returns
// m_dead for a dead player, 4 when nothing is pending and 0 when done, so a second call after a
// finished switch does no harm to the hand.
int PlayerEntity::FinishWeaponSwitch() {
    if (m_dead > 0) return m_dead;
    if (m_pendingWeapon == -1) return 4;
    // With 3 in the active slot and 7 in the other, a pending 7 only turns the active slot over. A
    // type that is in neither slot leaves it as it is.
    if (m_pendingWeapon == OtherCarried()) m_activeCarried ^= 1;
    // The old weapon has to be unequipped before m_currentWeapon changes, since CurrentWeapon
    // gives the new one afterwards.
    if (PlayerWeapon* w = CurrentWeapon()) {
        w->switchState = PlayerWeapon::eSwitchNone;
        w->Unequip();
    }
    m_previousWeapon = m_currentWeapon;
    m_currentWeapon = m_pendingWeapon;
    m_pendingWeapon = -1;
    if (PlayerWeapon* w = CurrentWeapon()) {
        w->LoadModel();
        w->Equip(1, 1);
        // The draw animation, where there is one; its end makes the weapon
        // ready.
        if (w->def && w->weaponClass != PlayerWeapon::eClassThrown && PlayViewAnim(w->def->drawAnim, 0.0f)) {
            // The weapon is marked busy only when the draw animation really started, because it is
            // that animation's end which makes it ready again.
            w->lastAnim = w->def->drawAnim;
            w->switchState = PlayerWeapon::eSwitchDrawing;
            w->ready = 0;
            w->atRest = 0;
        }
    }
    if (IsInTurretView()) m_weaponBeforeVehicle = m_currentWeapon;
    HostLog("player %d: weapon %d in hand (carried %d, %d)\n", m_playerIndex, static_cast<int>(m_currentWeapon),
            static_cast<int>(m_carried[0]), static_cast<int>(m_carried[1]));
    return 0;
}

// Puts a type into one of the two carried slots: the hand's, or the other with otherSlot. With
// select it also comes into the hand, otherwise the hand keeps its weapon. A type already carried
// is moved, not added twice.
void PlayerEntity::SetWeapon(int type, int select, int otherSlot) {
    LevelShell& shell = GetLevelShell();
    const int hand = m_activeCarried ? 1 : 0;
    // Type -1 takes away instead: select alone disables the weapon in hand, otherSlot alone
    // empties the other slot. Any other pair of arguments changes nothing.
    if (type == -1) {
        if (select == 1 && otherSlot == 0) {
            m_weaponEnabled = 0;
            shell.SetCrosshairMode(3);
        } else if (otherSlot == 1 && select == 0) {
            m_carried[hand ^ 1] = -1;
        }
        return;
    }
    if (type < 0 || type >= kWeaponCount) return;
    m_weaponEnabled = 1;
    shell.SetCrosshairMode(type == kCarriedObject ? 3 : 0);
    if (type == kCarriedObject) m_crosshairOn = 1;
    const int target = otherSlot ? hand ^ 1 : hand;
    PlayerWeapon* incoming = Weapon(type);
    if (m_carried[0] != type && m_carried[1] != type) {
        if (!select) {
            // Example: slots {3, 7} with 3 in hand, given 9 without select. The 3 moves over the 7
            // and stays in hand, the 9 takes the slot left behind, and the result is {9, 3}.
            if (target == hand) {
                // The hand's weapon moves over; the slot it leaves takes the type.
                m_carried[hand ^ 1] = m_carried[hand];
                m_activeCarried = hand ^ 1;
            }
            m_carried[target] = type;
            // The model is not loaded on this path; FinishWeaponSwitch calls LoadModel when the
            // weapon is drawn.
            m_streamSlot = GetFreeWeaponSlot();
        } else if (target == hand) {
            // The hand's weapon is replaced directly, without holster or draw animation. Setting
            // m_currentWeapon here also makes the later test return before it would begin a
            // switch.
            if (PlayerWeapon* w = CurrentWeapon()) w->Unequip();
            m_carried[hand] = type;
            if (incoming) incoming->LoadModel();
            m_currentWeapon = type;
            if (incoming) incoming->Equip(1, 1);
        } else {
            m_carried[target] = type;
            if (incoming) incoming->LoadModel();
        }
    } else if (m_carried[target] != type) {
        // Example: slots {3, 7} with 3 in hand, and 7 asked for in the hand's slot. They become
        // {7, 3} and the active slot turns to 1, so the 3 is still held and the 7 is now the other
        // weapon.
        std::swap(m_carried[0], m_carried[1]);
        // The hand still holds what it held.
        if (m_carried[m_activeCarried] != m_currentWeapon) m_activeCarried ^= 1;
    }
    if (!select) return;
    if (m_currentWeapon == type) {
        if (type == kCarriedObject && incoming) incoming->PlayFireAnim();
        return;
    }
    if (PlayerWeapon* w = CurrentWeapon()) w->EndFireSound();
    // With the active slot in step with m_currentWeapon, the wanted type now lies in the other
    // slot, so the ordinary animated switch brings it up.
    PickUpWeapon(OtherCarried());
}

// Enabling always sets m_crosshairOn; disabling takes it from the argument. The crosshair shown
// follows enabled alone, so (0, 1) hides it yet leaves m_crosshairOn set, which UpdateItemInputs
// needs before items can be used.
void PlayerEntity::SetWeaponEnabled(int enabled, int crosshair) {
    if (enabled) {
        m_crosshairOn = m_weaponEnabled = 1;
    } else {
        m_crosshairOn = crosshair;
        m_weaponEnabled = 0;
    }
    ShowCrosshair(enabled);
}

void PlayerEntity::ShowCrosshair(int on) { GetLevelShell().SetCrosshairMode(on ? 0 : 3); }

// Goes back to the field of view of the player's trigger; without a trigger the present one stays.
void PlayerEntity::ResetCameraZoom() {
    PlayerTrigger* t = Trigger();
    if (!t) return;
    m_fov = t->m_fovTan;
    if (m_cameraEntity) m_cameraEntity->SetFieldOfView(m_fov);
}

// --- Before movement: the crosshair search and the relaxing ---

void PlayerEntity::PreUpdate(float) {
    // The search starts afresh each frame, with a nearest distance so large that a real candidate
    // will be nearer.
    m_crosshairNearest = 1e37f;
    m_crosshairSlot = -2.0f;
    m_ai.SelectModeDistance();
    RelaxWeapon();
    if (PlayerTrigger* t = Trigger()) {
        m_aimAssistStrength[0] = t->m_assistStrength[0];
        m_aimAssistStrength[1] = t->m_assistStrength[1];
        m_aimAssistStrength[2] = t->m_assistStrength3;
    }
}

// Lets recoil and spread decay once timeSinceShot has passed 2. Each call takes off the share rate
// / scale of what is left, whatever the frame's length: with rate 2 and scale 20, a value of 10
// becomes 9, then 8.1.
void PlayerEntity::RelaxWeapon() {
    PlayerWeapon* w = CurrentWeapon();
    if (!w || !w->def || w->timeSinceShot <= 2.0f) return;
    const PlayerWeaponDef& d = *w->def;
    const int s = std::clamp(m_stance, 0, 2);
    const bool zoomed = m_zoomed != 0;
    const float rate = zoomed ? d.zoomSpreadRecovery[s] : d.spreadRecovery[s];
    const float scale = zoomed ? d.zoomSpreadMax[s] : d.spreadMax[s];
    const float minimum = zoomed ? d.zoomSpreadFloor[s] : d.spreadFloor[s];
    auto relax = [&](float v) {
        // No scale to relax over lets the value go at once.
        if (m_unzooming || !(scale > 0.0f)) return 0.0f;
        v -= rate * v / scale;
        // A proportional decay would not reach zero by itself, so values below the floor are cut
        // to 0. The weapon switch relies on this, as it asks for recoil of exactly 0.
        return std::fabs(v) < minimum ? 0.0f : v;
    };
    // The new values go into locals first, because the offsets below need the difference from the
    // old ones.
    const float pitch = relax(w->recoilPitch), yaw = relax(w->recoilYaw);
    w->spreadLevel = relax(w->spreadLevel);
    RwV3d& offsets = zoomed ? w->zoomViewOffsets[s] : w->viewOffsets[s];
    // The recoil that is taken off passes into the stance's view offsets, pitch added and yaw
    // subtracted: a pitch going from 10 to 9 adds 1 to x. While unzooming, all of it passes over
    // in one call.
    offsets.x += w->recoilPitch - pitch;
    offsets.y -= w->recoilYaw - yaw;
    w->recoilPitch = pitch;
    w->recoilYaw = yaw;
    w->kickHistory[0] = w->kickHistory[1] = 0.0f;
}

// --- The controller ---

void PlayerEntity::UpdateWeaponInputs(float dt) {
    PlayerWeapon* w = CurrentWeapon();
    const bool quitting = (RunState & eRunQuitRequested) != 0;
    const float fire = ReadInput(eInputFire);
    m_shotThisFrame = 0;
    // Releasing fire, having no weapon or emptying the clip ends the burst. This stands before the
    // pause test, so it also happens in a paused game.
    if (fire <= 0.0f || !w || w->rounds == 0) {
        m_shotCount = 0;
        m_recoilState.burstPhase = 1;  // the next shot is a burst's first kick
    }
    const bool raw = !quitting && g_controllerInput.GetInputRawValue(m_padPort, eInputFire) != 0;
    // A paused game only looks after the looping fire sound. The latches and m_lastFireInput keep
    // their values until play goes on.
    if (GamePaused()) {
        if (w && (raw || w->rounds == 0)) w->EndFireSound();
        return;
    }
    UpdateWeaponInputsUnpaused(dt);
}

void PlayerEntity::UpdateWeaponInputsUnpaused(float dt) {
    PlayerWeapon* w = CurrentWeapon();
    const PlayerWeaponDef* d = w ? w->def : nullptr;
    const bool quitting = (RunState & eRunQuitRequested) != 0;
    float fire = ReadInput(eInputFire);
    // Kept apart from fire, which the sniper code may force to 1. The friend rule and the values
    // remembered for the next frame must see what the player really pressed.
    const float fireInput = fire;
    const bool raw = !quitting && g_controllerInput.GetInputRawValue(m_padPort, eInputFire) != 0;
    // A friend under the crosshair stops a fresh press (not a burst begun
    // at an enemy) while the session's friendly-aim option is on.
    const int friendUnder = ProjectileFriendlyFire() ? 0 : IsFriendlyTarget();
    auto fireRule = [&] {
        // The latch needs fire held for a second frame with no friend in sight. From then on a
        // friend crossing the view does not stop the burst; letting go of fire clears it. Calling
        // the rule therefore has an effect beyond its answer.
        if (fireInput > 0.0f && m_lastFireInput != 0.0f && !friendUnder) m_fireHeldLatch = 1;
        return !(friendUnder && !m_fireHeldLatch && PlayerFriendlyAimOption() == 1);
    };

    const bool dying = m_state == eDying || m_state == eDead;
    // The first case that fits takes the frame. The empty one further down swallows fire and
    // reload while the weapon is disabled (group 7 excepted) or the player is under scripted
    // control.
    if (dying) {
        if (w) w->FrameHook();
    } else if (m_state == eMountedWeapon) {
        // The mounted gun fires through its own entity.
        FireMountedWeapon(fire > 0.0f && fireRule());
    } else if (m_currentWeapon == kCarriedObject) {
        if (w && m_weaponEnabled && fire > 0.0f) w->PlayFireAnim();
    } else if ((!m_weaponEnabled && GetWeaponGroup() != 7) || m_scriptedControl != 0.0f) {
    } else if (w && d) {
        // Fire was already read above, so a changed mapping counts from the next read.
        SetInputMapping(eInputFire, w->fireMode == 1 || w->fireMode == 2 ? 0 : 1);
        w->FrameHook();
        if (raw || w->rounds == 0) w->EndFireSound();
        const bool sniper = IsSniperType(m_currentWeapon);
        if (!m_fireLatch && w->NeedsReload()) m_fireLatch = raw ? 1 : 0;
        // This makes a sniper type's due reload wait until fire is released and the view is out of
        // the zoom.
        if (sniper && fire == 0.0f && !m_zoomChanging && !m_zoomed) m_fireLatch = 1;
        // A due reload claims the frame even when the latch does not start it yet: shot, melee and
        // second function are all passed over.
        if (w->CanFire() && w->NeedsReload() && !w->reloading) {
            if (m_fireLatch || w->reloadInterrupted) w->StartReload();
            m_fireLatch = 0;
            w->reloadInterrupted = 0;
        } else {
            int allowed = 1;
            bool forced = false;
            if (sniper) {
                // Second half of the sniper's zoomed shot: the zoom asked for by an earlier press
                // has been reached, so the shot is made even if fire has been released meanwhile.
                if (m_zoomed && !m_zoomChanging && !w->reloading && w->CanFire() && w->rounds > 0 && m_zoomToFire) {
                    fire = 1.0f;
                    forced = true;
                } else {
                    // While a zoom for a shot is still under way nothing may fire. Without such a
                    // request the player must already be zoomed in.
                    allowed = m_zoomToFire ? 0 : m_zoomed;
                }
            }
            if (fire != 0.0f) {
                // First half of that shot: the press out of the zoom only leaves a request, and
                // allowed is still 0, so nothing is fired in this frame.
                if (sniper && !m_zoomed && !m_zoomToFire && w->CanFire() && w->rounds > 0) m_zoomToFire = 1;
                if (!fireRule()) allowed = 0;
                // Thrown items ignore the friend rule, though the call above has still updated its
                // latch.
                if (w->weaponClass == PlayerWeapon::eClassThrown) allowed = 1;
                // Pressing fire during a round-at-a-time reload jumps to its closing step 3,
                // provided a round is loaded. m_reloadCutShort keeps a held trigger from
                // restarting the end animation every frame; the next call of Fire below resets it.
                if (w->reloadStep && !m_reloadCutShort && w->rounds > 0) {
                    m_reloadCutShort = 1;
                    w->reloadStep = 3;
                    // Without its end animation the cut reload ends here.
                    if (!PlayViewAnim(d->reloadEndAnim, PlayerWeapon::kAnimBlend)) {
                        w->reloadStep = 0;
                        w->reloading = 0;
                        w->ready = 1;
                    }
                }
                if (w->CanFire() && allowed && !w->reloading) {
                    m_shotThisFrame = w->Fire();
                    // Trying to shoot is enough to break stealth: this runs even when Fire
                    // returned 0.
                    if (!m_firing) PostStealthBroken();
                    m_firing = 1;
                    m_reloadCutShort = 0;
                    if (m_shotThisFrame) {
                        HostLog("player %d: weapon %d fired, %d loaded, %d in reserve\n", m_playerIndex,
                                static_cast<int>(m_currentWeapon), static_cast<int>(w->rounds),
                                static_cast<int>(w->reserve));
                        m_fired = 1;
                        // Nothing is added up here: each shot sets the value anew, and
                        // UpdateWeaponInputs resets it to 0 when the burst ends.
                        m_shotCount = dt < 2.0f ? 4 : 3;
                        // The shot the zoom was for has gone: the next one
                        // needs a press of its own.
                        if (forced) m_zoomToFire = 0;
                    } else if (w->reserve == 0 && w->rounds == 0) {
                        m_firing = m_fired = 0;
                    }
                }
            }
            const float second = ReadInput(m_state == eInVehicle ? kInputVehicleSecond : kInputSecond);
            if (second > 0.0f) {
                if (d->secondFunction == 1) {
                    if (w->CanMelee()) w->StartMelee();
                } else if (d->secondFunction == 2 && m_stance == 2) {
                    if (w->CanFire() && !w->reloading) {
                        // Turning the mode off clears altMode at once, while turning it on sets
                        // only altModeOn here. A second press after altModeOn is set therefore
                        // takes the way out.
                        w->atRest = 0;
                        if (!w->altMode && !w->altModeOn) {
                            PlayViewAnim(d->altModeOnAnim, 0.0f);
                            w->altModeOn = 1;
                        } else {
                            w->altModeOff = 1;
                            w->altMode = 0;
                            PlayViewAnim(d->altModeOffAnim, 0.0f);
                        }
                    }
                } else if (w->partner && fireRule()) {
                    // A reload running on the main weapon does not hold the partner back at this
                    // point.
                    w->partner->Fire();
                    if (!m_firing) PostStealthBroken();
                    m_fired = m_firing = 1;
                }
            }
        }
        if (ReadInput(eInputReload) > 0.0f && w->CanReload()) {
            w->StartReload();
            HostLog("player %d: weapon %d reloads\n", m_playerIndex, static_cast<int>(m_currentWeapon));
        }
    }
    // Stored only after the cases above, whose friend rule compares with the previous frame's
    // input.
    m_lastFireInput = fireInput;
    if (fireInput == 0.0f) m_fireHeldLatch = 0;

    if (!dying && (!w || w->CanChangeStance())) ChangeStance(ReadInput(eInputStanceUp), ReadInput(eInputStanceDown));
    UpdateStanceBlend(dt);

    // Switch to the other carried weapon.
    if (w && ReadInput(eInputAim) <= 0.0f && !m_zoomed && ReadInput(kInputSwitch) > 0.0f) {
        // These two types cannot be switched away from by this input.
        const bool vehicleGun = m_currentWeapon == 29 || m_currentWeapon == 35;
        if (!vehicleGun && w->recoilYaw == 0.0f && w->recoilPitch == 0.0f && m_state != eMountedWeapon &&
            !m_tempWeapon && m_weaponEnabled && m_scriptedControl == 0.0f && !m_itemLock && !w->meleeActive) {
            w->EndFireSound();
            PickUpWeapon(OtherCarried());
        }
    }
    // Healing goes first, because the item inputs read the m_healTarget and m_healedThisFrame it
    // sets.
    UpdateHealing();
    UpdateItemInputs();
    UpdateWeaponBob(dt);
    UpdateZoomInput(dt);
    if (!m_itemLock && ReadInput(kInputNextItem) > 0.0f) {
        const int item = m_inventory.SelectNext();
        // The sound depends on the item: 9 gives sound 47, item 3 is silent, and a negative
        // result, with nothing selected, gives 46.
        int sound = kSoundNoItem;
        if (item == 2 || (item >= 8 && item <= 12)) sound = kSoundItemA;
        else if (item == 5) sound = kSoundItemB;
        else if (item == 7) sound = kSoundItemC;
        else if (item >= 0) sound = -1;
        if (sound >= 0) PlayGlobalAt(sound, this);
    }
}

// --- Healing and items ---

GameEntity* PlayerEntity::FindHealTarget(float range) {
    // An installed variant replaces the whole search below.
    if (auto cone = GetPlayerVariants().findNearestInCone) return cone(this, range);
    const RwV3d* p = GetPosition();
    RwFrame* frame = GetRootFrame();
    if (!p || !frame || !(range > 0.0f)) return nullptr;
    const RwV3d from{p->x, p->y - 0.5f * m_halfHeight, p->z};
    const RwMatrix* m = RwFrameGetLTM(frame);
    RwMatrix view;
    ViewMatrix(&view);
    GameEntity* best = nullptr;
    float bestDistance = range;
    for (int list = 0; list < 2; ++list) {
        for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next) {
            const RwV3d* q = e->GetPosition();
            if (!q || e == this) continue;
            const RwV3d dv{q->x - from.x, q->y - from.y, q->z - from.z};
            const float distance = Length(dv);
            // Only entities below 0.4 health count. A distance of 0 is refused because the angles
            // below divide by it.
            if (!(distance < range) || distance <= 0.0f || e->GetHealthFraction() >= 0.4f) continue;
            // The cone narrows with distance. At half the range closeness is 1 - 0.25 = 0.75, so
            // the body's cosine must exceed 0.9625 and the view's 0.85; right at the range both
            // limits reach 1 and nothing passes.
            const float closeness = 1.0f - distance * distance / (range * range);
            const float facing = (dv.x * m->at.x + dv.y * m->at.y + dv.z * m->at.z) / (distance * Length(m->at));
            const float viewing =
                (dv.x * view.at.x + dv.y * view.at.y + dv.z * view.at.z) / (distance * Length(view.at));
            if (facing <= 1.0f - 0.05f * closeness || viewing <= 1.0f - 0.2f * closeness) continue;
            if (distance < bestDistance || !best) {
                best = e;
                bestDistance = distance;
            }
        }
    }
    return best;
}

void PlayerEntity::UpdateHealing() {
    // Both are cleared every frame, so a target that walks out of the cone is lost at once.
    m_healTarget = 0;
    m_healedThisFrame = 0;
    GameEntity* e = FindHealTarget(kHealRange);
    // Healing others is a multiplayer session's.
    if (e && !(e->StateFlags() & 0x200u) && !e->AsSoldierEntity() && PlayerInMultiplayerSession() &&
        m_inventory[kMedicalKit] > 0) {
        StoreEntityHandle(&m_healTarget, e);
        SetActionAvailable(kHealAction, 1);
    }
    GameEntity* target = EntityFromHandle(&m_healTarget);
    if (!target) {
        SetActionAvailable(kHealAction, 0);
        return;
    }
    // The press heals only while healing is the first action on offer; another action ahead of it
    // leaves the kit unspent.
    if (GetFirstAction() != kHealAction || ReadInput(kInputMedKit) <= 0.0f) return;
    const int difficulty = GameDifficulty();
    const float factor = difficulty >= 0 && difficulty <= 2 ? DifficultyScale(9, difficulty) : 1.0f;
    if (SoldierEntity* soldier = target->AsSoldierEntity()) {
        soldier->AddHealthFraction(0.5f * factor);
        if (ProjectileCheatFlags() & 0x10u) soldier->ApplyDamage(0);
    }
    PlayGlobalAt(kSoundHealA, this);
    PlayGlobalAt(kSoundHealB, this);
    m_inventory.AddItem(kMedicalKit, -1);
    Post("HealthFull", target->GetAIObject());
    // Keeps UpdateItemInputs from using the selected item as well in this frame.
    m_healedThisFrame = 1;
}

void PlayerEntity::UpdateItemInputs() {
    PlayerWeapon* w = CurrentWeapon();
    // Inside a vehicle, items work only in vehicle view 1.
    const bool vehicleOk = m_state != eInVehicle || m_vehicleView == 1;
    const bool common = vehicleOk && m_state != eAttached && m_crosshairOn && m_scriptedControl == 0.0f;
    const float use = ReadInput(kInputUseItem);
    // At a mounted gun the medical kit is the only item that can be used.
    if (use > 0.0f && common && !m_zoomed && w && !w->meleeActive && !w->switchState && !m_healedThisFrame &&
        (m_state != eMountedWeapon || m_inventory.m_selected == kMedicalKit)) {
        // Using an item breaks off a running reload, so the weapon is not left waiting for it.
        w->ready = 1;
        w->reloading = 0;
        m_inventory.UseItem(-1, static_cast<int>(use));
    }
    const float kit = ReadInput(kInputMedKit);
    // With a heal target in reach the press is kept for that target, even if UpdateHealing did not
    // act on it.
    if (kit > 0.0f && common && !m_healTarget) {
        m_inventory.UseItem(kMedicalKit, static_cast<int>(kit));
        GetLevelShell().FlashAmmoGroups();
    }
    if (ReadInput(kInputFlashAmmo) > 0.0f && m_state != eAttached && vehicleOk) GetLevelShell().FlashAmmoGroups();
}
