// The player's per-frame services beside its control states: the audio
// listener, the context actions of vehicles, mounted weapons, action items
// and proximity triggers, footsteps, the zoom and the scripted walk.

#include "actors/player/player_entity.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "audio/entity_voices.h"
#include "audio/sound_layer.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "god/god_level_surface_table.h"
#include "framework/run_state.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/trigger/trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "platform/rwa/rwa_library.h"
#include "script/objects/ai_object.h"
#include "world/animation/entity_animation.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"
#include "world/entity/world_entity_support.h"
#include "world/proximity/proximity.h"
#include "world/proximity/trigger_grid.h"

#include <algorithm>
#include <cmath>

namespace {

// These values are action slots, passed to SetActionAvailable and compared with the triggered
// action. They are separate from the HUD icon numbers given to SetActionIcon: entering a vehicle
// is action 1 but shows icon 8.
enum Action {
    eActionEndLevel = 0,
    eActionEnterVehicle = 1,
    eActionLeaveVehicle = 2,
    eActionLeaveMounted = 4,
    eActionUseMounted = 5,
    eActionTrigger = 9,
    eActionItemPickup = 11,
    eActionWeaponPickup = 12,
    eActionGoGoGo = 15,
};
// The character under the crosshair hears the go-go-go order from this near.
constexpr float kGoGoGoReach2 = 300.0f * 300.0f;
constexpr int kEndLevelTriggerType = 36;
constexpr int kLadderSurface = 18;
constexpr float kZoomedFootstepScale = 1.45f;
constexpr float kScriptedWalkFrames = 600.0f;
constexpr float kScriptedWalkArrive = 40.0f;

bool Quitting() { return (RunState & eRunQuitRequested) != 0; }

// Calls the function for every proximity trigger that holds the entity.
template <typename F>
void ForEachTriggerInside(const ProximityState& state, F&& f) {
    // Each cell node owns two neighbouring mask bits, the low one for first and the high one for
    // second. A mask of binary 0110 therefore selects the second trigger of the first node and the
    // first trigger of the next node. The mask has to match the node order of the current cell,
    // and stopping at 32 keeps the shift within its width after sixteen nodes.
    int bit = 0;
    for (const TriggerCellNode* node = state.cell; node && bit < 32; node = node->next, bit += 2) {
        for (int k = 0; k < 2; ++k) {
            if (!(state.mask & (1u << (bit + k)))) continue;
            const int slot = k == 0 ? node->first : node->second;
            if (slot < 0) continue;
            if (Trigger* t = ProximityTriggerAt(slot)) f(t);
        }
    }
}

// Every atomic of the clump takes the bounding sphere.
RpAtomic* SetAtomicSphere(RpAtomic* atomic, void* data) {
    RpAtomicSetBoundingSphere(atomic, static_cast<const RwSphere*>(data));
    return atomic;
}

}  // namespace

void PlayerEntity::BoundViewModels() {
    // The body and the view weapon are culled by one sphere around the head
    // rather than by their own bounds, which the view moves about.
    RwSphere sphere{RwV3d{0.0f, 50.0f, 0.0f}, 100.0f};
    if (RpClump* body = m_body.Get()) RpClumpForAllAtomics(body, SetAtomicSphere, &sphere);
    if (PlayerWeapon* w = CurrentWeapon(); w && w->ViewModel())
        RpClumpForAllAtomics(w->ViewModel(), SetAtomicSphere, &sphere);
}

void PlayerEntity::UpdateAudioListener() {
    RwMatrix m;
    // The head bone of the camera entity gives the matrix when it can. Otherwise the root frame
    // stands in, and with neither, the listener and the voices stay where they were.
    if (!(m_cameraEntity && m_cameraEntity->HeadBone(&m))) {
        RwFrame* frame = GetRootFrame();
        if (!frame) return;
        m = *RwFrameGetLTM(frame);
    }
    // The ears sit a little behind the eye.
    if (RwaListener* listener = AudioListener())
        RwaListenerSetPosition(listener, m.pos.x - 3.0f * m.at.x, m.pos.y - 3.0f * m.at.y, m.pos.z - 3.0f * m.at.z);
    AudioMoveEntityVoices(this, &m.pos);
}

// The character under the crosshair, close by, is sent forward with the
// characters round it; the order is offered while it can take one.
void PlayerEntity::UpdateGoGoGoAction() {
    // A player in a vehicle aims at nobody here, so the order is withdrawn through the same path
    // as for a missing, unintelligent or distant target.
    GameEntity* aimed = m_state == eInVehicle ? nullptr : EntityFromHandle(&m_aimTarget);
    AIData* ai = aimed && aimed != this ? aimed->GetAIController() : nullptr;
    const RwV3d* at = GetPosition();
    const RwV3d* there = ai ? aimed->GetPosition() : nullptr;
    // Distances are compared squared to save the root. The negated test also refuses a distance
    // that is not a number, and exactly 300 units is already too far.
    if (!at || !there || !(DistanceSquared(at, there) < kGoGoGoReach2)) {
        SetActionAvailable(eActionGoGoGo, 0);
        return;
    }
    if (GetTriggeredAction() == eActionGoGoGo) {
        m_actionArmed = 0;
        AIData::GiveGoGoGoOrder(aimed);
    }
    // The target is asked after any order was given, so the offer reflects its state following
    // that order within the same call.
    SetActionAvailable(eActionGoGoGo, ai->CanGoGoGo() ? 1 : 0);
}

void PlayerEntity::UpdateVehicleActions() {
    LevelShell& shell = GetLevelShell();
    // Without a vehicle trigger, or while the player is dead, scripted or quitting, both vehicle
    // offers are withdrawn and the bank mark returns to -1.
    if (!m_vehicleTrigger || m_scriptedControl != 0.0f || m_dead || Quitting()) {
        SetActionAvailable(eActionEnterVehicle, 0);
        SetActionAvailable(eActionLeaveVehicle, 0);
        m_bankMarkForEntering = -1;
        return;
    }
    if (m_state == eInVehicle) {
        SetActionAvailable(eActionLeaveVehicle, 1);
        SetActionAvailable(eActionEnterVehicle, 0);
        shell.SetActionIcon(9);
    } else {
        // The tank gun of the level (no level vehicle names the second gun
        // yet): its bank comes in, and the gun is bound once it is there.
        const int gun = 29;
        // The stream request and the binding fall in different calls. Until the gun is streamed it
        // is requested again, and afterwards its model is loaded once and a free weapon slot is
        // marked. Entering is offered below without waiting for either.
        if (!IsWeaponStreamed(gun)) {
            RequestWeaponStream(gun);
        } else {
            PlayerWeapon* w = Weapon(gun);
            if (w && !w->modelLoaded) w->LoadModel();
            m_bankMarkForEntering = GetFreeWeaponSlot();
        }
        SetActionAvailable(eActionEnterVehicle, 1);
        SetActionAvailable(eActionLeaveVehicle, 0);
        shell.SetActionIcon(8);
    }
    const int action = GetTriggeredAction();
    if (action == eActionEnterVehicle || action == eActionLeaveVehicle) {
        // The member is cleared before AttachEntity runs, so a trigger stored there during the
        // call would not be wiped afterwards. Entering and leaving both go through this one call,
        // with the player's state telling them apart beforehand in the offers.
        PlayerVehicleTrigger* trigger = m_vehicleTrigger;
        m_vehicleTrigger = nullptr;
        m_actionArmed = 0;
        trigger->AttachEntity(this);
    }
}

void PlayerEntity::UpdateReachActions() {
    LevelShell& shell = GetLevelShell();
    const EntityServices& services = GetEntityServices();
    // Off a mounted weapon, a free one in reach is on offer (the handle is
    // forgotten again at the end while the player is not on it).
    if (m_state != eMountedWeapon && !m_onMountedWeapon) {
        MountedWeaponEntity* inReach = MountedWeaponEntity::FindInReach(this);
        if (inReach) StoreEntityHandle(&m_mountedWeapon, inReach);
        // The HUD's mount icon while one is in reach (its path node stands
        // for the weapon).
        if (inReach && shell.HasHud()) shell.SetMountableWeapon(std::max(0, inReach->m_pathNode));
    }
    GameEntity* mounted = EntityFromHandle(&m_mountedWeapon);
    GameEntity* mountedUser = mounted && services.mountedWeaponUser ? services.mountedWeaponUser(mounted) : nullptr;
    // Taken before the action switch, like mountedUser. A player who mounts during this call thus
    // still counts as off the weapon in the takeover check at the end, which would otherwise
    // compare a fresh state with an old user.
    const bool onMounted = m_state == eMountedWeapon || m_onMountedWeapon;
    if (!m_dead && m_state != eDying && m_state != eDead && !Quitting() && m_scriptedControl == 0.0f) {
        UpdatePickupInReach();
        // A mounted weapon is there for the player when the mounted weapons
        // answer and nobody else uses it.
        if (mounted) {
            // A free weapon gives use 1 and leave 0, the player's own gives use 0 and leave 1, and
            // one held by somebody else gives 0 for both.
            const bool available = services.mountedWeaponTake && (!mountedUser || mountedUser == this);
            SetActionAvailable(eActionLeaveMounted, available && mountedUser == this);
            SetActionAvailable(eActionUseMounted, available && mountedUser != this);
        }
        GameEntity* item = EntityFromHandle(&m_actionItem);
        if (item) SetActionAvailable(eActionTrigger, 1);
        ::Trigger* iconTrigger = nullptr;
        PlayerLevelExit* exit = nullptr;
        // Among overlapping triggers the last enabled exit wins, while the first trigger with an
        // icon wins. A trigger of the end-level type is never taken as an icon trigger, even when
        // its exit is disabled.
        ForEachTriggerInside(m_proximity, [&](::Trigger* t) {
            if (t->GetTriggerType() == kEndLevelTriggerType) {
                if (auto* e = dynamic_cast<PlayerLevelExit*>(t); e && e->Enabled()) {
                    exit = e;
                    SetActionAvailable(eActionEndLevel, 1);
                }
            } else if ((t->ActionIcon() & 0xF) && !iconTrigger) {
                iconTrigger = t;
                SetActionAvailable(eActionTrigger, 1);
            }
        });
        // The low four bits of ActionIcon hold the icon, so 0x13 shows icon 3. It is set only when
        // the trigger action comes first, which keeps it from replacing the icon of another
        // action.
        if (iconTrigger && GetFirstAction() == eActionTrigger) shell.SetActionIcon(iconTrigger->ActionIcon() & 0xF);

        switch (TakeTriggeredAction()) {
            case eActionEndLevel:
                if (exit) {
                    shell.SetActionIcon(4);
                    HostLog("player %d: ends the level\n", m_playerIndex);
                    exit->EndLevel();
                }
                break;
            case eActionTrigger:
                // An action item takes precedence over an icon trigger. Its script object receives
                // the message with the item's own handle as the single argument, and the trigger
                // is not fired as well.
                if (item) {
                    AIObject* target = item->GetAIObject();
                    const std::uint32_t subject = item->GetAIObjectHandle();
                    if (target && services.postMessage) services.postMessage("ActionItem", target, &subject, 1);
                } else if (iconTrigger) {
                    iconTrigger->OnProximityEvent(this);
                }
                break;
            case eActionUseMounted:
                if (mounted && mountedUser != this) {
                    services.mountedWeaponTake(mounted, this);
                    m_state = eMountedWeapon;
                    shell.SetCrosshairMode(2);
                    HostLog("player %d: takes the mounted weapon\n", m_playerIndex);
                }
                break;
            case eActionLeaveMounted:
                if (mounted && services.mountedWeaponLeave) {
                    services.mountedWeaponLeave(mounted, this);
                    m_state = eOnFoot;
                    shell.SetCrosshairMode(0);
                    HostLog("player %d: leaves the mounted weapon\n", m_playerIndex);
                }
                break;
            default: break;
        }
        // The offer and the item last for one pass. They are dropped after the switch has used
        // them, so whatever provides them must do so again before the next call.
        SetActionAvailable(eActionTrigger, 0);
        m_actionItem = 0;
    }
    // A mounted weapon that someone else took lets the player go.
    if (onMounted && mounted && mountedUser && mountedUser != this) {
        if (services.mountedWeaponLeave) services.mountedWeaponLeave(mounted, this);
        m_state = eOnFoot;
        m_onMountedWeapon = 0;
        shell.SetCrosshairMode(0);
    }
    if (m_state != eMountedWeapon && !m_onMountedWeapon) m_mountedWeapon = 0;
}

// Steps are paced by the strength of the input over time, not by the ground actually covered. Full
// diagonal input of 1 and 1 has length 1.41 and is capped at 1, so it steps no faster than
// straight ahead.
void PlayerEntity::UpdateFootsteps(float dt) {
    const GlobalSoundSetup& g = GetLevelSound().Globals();
    const int s = std::clamp(m_stance, 0, 2);
    const float forward = ReadInput(eInputMove), strafe = ReadInput(eInputStrafe);
    const float speed = std::min(1.0f, std::sqrt(forward * forward + strafe * strafe));
    m_footstepDistance += dt * speed;
    // Zooming stretches the spacing: 20 becomes 29. A spacing that is zero, negative or not a
    // number silences the steps, and any excess over the interval is dropped when the distance
    // restarts at 0.
    const float interval = g.footstepSpacing[s] * (m_zoomed ? kZoomedFootstepScale : 1.0f);
    if (!(interval > 0.0f) || m_footstepDistance <= interval) return;
    m_footstepDistance = 0.0f;
    m_footstepSurface = m_state == eOnLadder ? kLadderSurface : GroundSurface();
    LevelSound& sound = GetLevelSound();
    m_footstepVoice = PlaySurfaceSound(g.footstep[s], m_footstepSurface);
    sound.ScaleVoiceVolume(m_footstepVoice, g.footstepVolume[s]);
    ++m_footsteps;
    HostLog("player %d: footstep %d stance %d surface %d\n", m_playerIndex, static_cast<int>(m_footsteps), s,
            static_cast<int>(m_footstepSurface));
}

// The result is cached in m_surfaceIndex. An untagged ground is stored as 0, so the warning sounds
// once and not again until something makes the index negative.
int PlayerEntity::GroundSurface() {
    if (m_surfaceIndex >= 0) return m_surfaceIndex;
    // A ground without a surface tag counts as surface 0 from then on; the
    // level's warning switch makes it heard at the local player.
    LevelSound& sound = GetLevelSound();
    if (sound.Globals().untaggedSurfaceWarning) {
        GameEntity* local = LevelGlobalGet(0);
        sound.PlaySoundAlias(sound.GlobalVoiceManager(), GodID{kSurfaceWarningAlias[0], kSurfaceWarningAlias[1]},
                             nullptr, 0, local ? local->GetPosition() : nullptr, 0, 0);
    }
    m_surfaceIndex = 0;
    return 0;
}

std::uintptr_t PlayerEntity::PlaySurfaceSound(GodID alias, int surface) {
    // A surface outside the level's table chooses no sound.
    const GodSurfaceRow* row = LevelSurfaceRow(surface);
    if (!row || alias.IsNone()) return 0;
    LevelSound& sound = GetLevelSound();
    // The surface row's value2 picks the entry within the alias, so one footstep alias can serve
    // different grounds. A return of 0 above means that no voice was started.
    return sound.PlaySoundAliasIndexed(sound.VoiceManagerOf(this), alias, static_cast<std::uint32_t>(row->value2), this,
                                       0, GetPosition(), 0, 0);
}

bool PlayerEntity::CanZoom() const {
    // A camera entity in any mode but 0 forbids zooming. Without a camera entity the enabled
    // weapon alone decides.
    if (m_cameraEntity && m_cameraEntity->Mode() != 0) return false;
    return m_weaponEnabled != 0;
}

void PlayerEntity::EndZoom() {
    PlayerTrigger* t = Trigger();
    if (t) m_fov = t->m_fovTan;
    // Clearing m_zoomed while setting m_unzooming makes UpdateZoom run the clock backwards. One
    // unit is taken off the clock here in advance, never going below 0.
    m_unzooming = 1;
    m_zoomed = 0;
    if (PlayerWeapon* w = CurrentWeapon()) w->zoomClock = std::max(0.0f, w->zoomClock - 1.0f);
}

// One clock, kept on the weapon, drives both the view and the view model, each over its own time.
// It rises while zooming in, falls while zooming out, and leaves the moving branch once both times
// are reached or the zoom-out has ended.
void PlayerEntity::UpdateZoom(float dt) {
    PlayerWeapon* w = CurrentWeapon();
    PlayerTrigger* t = Trigger();
    if (!w || !w->def || !t) return;
    const PlayerWeaponDef& d = *w->def;
    const int s = std::clamp(m_stance, 0, 2);
    // A magnification of 1 or less (none set) leaves the view as it is.
    const float z = d.zoomMagnification[s] > 1.0f ? d.zoomMagnification[s] : 1.0f;
    const float ti = d.playerZoomTime[s], tv = d.viewModelZoomTime[s];
    const float f = t->m_fovTan;
    const bool allowed = m_zoomed || m_unzooming;
    if (allowed && (w->zoomClock < ti || w->zoomClock < tv || (m_unzooming && w->zoomClock > 0.0f))) {
        m_zoomChanging = 1;
        w->zoomClock += m_unzooming ? -dt : dt;
        // Reaching the bottom of the clock ends the zoom completely: flags, pending off request,
        // blend and field of view all return to their unzoomed values.
        if (w->zoomClock <= 0.0f) {
            w->zoomClock = 0.0f;
            m_zoomed = m_unzooming = m_zoomChanging = m_zoomOffRequest = 0;
            m_fov = f;
            m_zoomBlend = 0.0f;
            m_zoomFactor = 1.0f;
            return;
        }
        const float a = ti > 0.0f ? std::min(1.0f, w->zoomClock / ti) : 1.0f;
        m_zoomBlend = tv > 0.0f ? std::min(1.0f, w->zoomClock / tv) : 1.0f;
        // The view moves linearly from f to f / z. With f = 0.6, z = 3 and the clock at 5 of 10, a
        // is 0.5 and the result is 0.4. The zoom factor blends on the view model's time instead,
        // giving 2 at a blend of 0.5.
        m_fov = f + (f / z - f) * a;
        m_zoomFactor = (z - 1.0f) * m_zoomBlend + 1.0f;
        return;
    }
    m_zoomChanging = 0;
    // A zoom-out arrives here when the clock is at 0 and both times are zero, leaving nothing to
    // animate.
    if (m_unzooming) {
        m_unzooming = 0;
        m_zoomBlend = 0.0f;
        m_fov = f;
        m_zoomFactor = 1.0f;
        w->zoomClock = 0.0f;
    } else if (m_zoomed) {
        // The clock is pinned to the longer time so that a later zoom-out starts from a known
        // point. With times 10 and 15 it rests at 15, and the shorter blend stays full until the
        // clock falls under 10.
        w->zoomClock = std::max(ti, tv);
        float full = z;
        // During a stance change the magnification eases from that of the previous stance to the
        // new one, so the view does not jump when the two differ.
        if (m_stanceChanging) {
            const float before = d.zoomMagnification[std::clamp(m_previousStance, 0, 2)];
            full = SmoothStepLerp(before > 1.0f ? before : 1.0f, z, m_stanceBlend);
        }
        m_zoomFactor = full;
        m_zoomBlend = 1.0f;
        m_fov = f / m_zoomFactor;
    }
}

void PlayerEntity::UpdateZoomInput(float dt) {
    if (GamePaused()) return;
    // The factor starts at 1 on each unpaused call and is raised again by UpdateZoom, so a player
    // with no weapon or no zoom running is left unmagnified.
    m_zoomFactor = 1.0f;
    PlayerWeapon* w = CurrentWeapon();
    if (!w || !w->def) return;
    LevelShell& shell = GetLevelShell();
    // Aiming counts only if the weapon can zoom, whereas altMode and m_zoomToFire ask for the zoom
    // regardless. The conditions that follow can veto all three.
    bool wanted = (ReadInput(eInputAim) > 0.0f && w->def->canZoom) || w->altMode || m_zoomToFire;
    wanted = wanted && !w->reloading && m_state != eMountedWeapon && !m_tempWeapon && m_weaponEnabled &&
             w->weaponType != 32 && m_scriptedControl == 0.0f && w->ready && w->switchState == 0 &&
             !(m_stance == 2 && m_crawlAnim != 0);
    if (wanted && m_zoomed) {
        if (m_zoomOffRequest) {
            w->ResetRecoil(0);
            m_unzooming = 1;
            m_zoomed = 0;
            w->zoomClock = std::max(0.0f, w->zoomClock - 1.0f);
        }
        UpdateZoom(dt);
    } else if (wanted) {
        if (!w->reloading && CanZoom()) {
            w->ResetRecoil(0);
            // The clock is not reset, so aiming again during a zoom-out climbs from the point
            // reached. UpdateZoom also runs when CanZoom refuses, which lets a running zoom-out go
            // on.
            m_unzooming = 0;
            m_zoomed = 1;
            shell.SetCrosshairMode(1);
        }
        UpdateZoom(dt);
    } else if (m_zoomed) {
        w->ResetRecoil(1);
        EndZoom();
        UpdateZoom(dt);
        shell.SetCrosshairMode(0);
    } else if (m_unzooming) {
        UpdateZoom(dt);
    }
    if (m_cameraEntity) m_cameraEntity->SetFieldOfView(m_fov);
    if (m_zoomed != m_loggedZoom) {
        m_loggedZoom = m_zoomed;
        HostLog("player %d: zoom %s, magnification %.2f\n", m_playerIndex, m_zoomed ? "in" : "out",
                static_cast<double>(m_zoomed ? m_zoomFactor : 1.0f));
    }
}

// m_scriptedControl doubles as the phase: 2 turns toward the target, 1 walks and 0 means no
// script. While it is nonzero, the vehicle actions, reach actions and zoom of this player are
// withheld.
void PlayerEntity::StartScriptedWalk(const RwV3d& target) {
    m_walkTarget = target;
    m_scriptedControl = 2.0f;
    m_scriptedTime = 0.0f;
    m_scriptedTurn = m_scriptedForward = m_scriptedLook = 0.0f;
    m_weaponEnabled = 0;
    m_state = eScriptedWalk;
}

// Arrival, timeout and a missing position or frame all end here. The player stays where he is and
// returns to the on-foot state with the weapon enabled, whatever state came before the walk.
void PlayerEntity::StopScriptedWalk() {
    m_scriptedControl = 0.0f;
    m_scriptedTurn = m_scriptedForward = m_scriptedLook = m_scriptedTime = 0.0f;
    m_state = eOnFoot;
    m_weaponEnabled = 1;
    if (PlayerWeapon* w = CurrentWeapon(); w && w->def) PlayViewAnim(w->def->idleAnim, 0.0f);
}

void PlayerEntity::UpdateScriptedWalk(float dt) {
    if (m_scriptedControl == 0.0f) {
        UpdateLanding(dt);
        return;
    }
    m_scriptedTime += dt;
    const RwV3d* p = GetPosition();
    RwFrame* frame = GetRootFrame();
    // The time limit is counted in units of dt and frees a player who is blocked on the way.
    if (!p || !frame || m_scriptedTime > kScriptedWalkFrames) {
        StopScriptedWalk();
        return;
    }
    const RwMatrix* m = RwFrameGetLTM(frame);
    // Height is ignored, so a target above or below still counts as reached. The arrival test also
    // keeps the distance at 40 or more for the division that follows.
    const float dx = m_walkTarget.x - p->x, dz = m_walkTarget.z - p->z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (distance < kScriptedWalkArrive) {
        StopScriptedWalk();
        return;
    }
    // The second phase begins once the player faces the target.
    const float fl = std::sqrt(m->at.x * m->at.x + m->at.z * m->at.z);
    // This is the cosine of the angle between the flattened heading and the target: 1 is straight
    // on, -1 is directly behind. A view straight up or down has no flat heading and passes as
    // facing.
    const float facing = fl > 0.0f ? (m->at.x * dx + m->at.z * dz) / (fl * distance) : 1.0f;
    // Far off a rough heading will do; near the target it must be closer.
    const float threshold = distance > 5000.0f ? 0.96f : 0.96f + 0.039f * (1.0f - distance / 5000.0f);
    const float side = m->at.z * dx - m->at.x * dz;  // which way the target lies
    // Facing +z with the target toward +x gives a positive side and a turn of 1. A target exactly
    // behind gives side 0 and a turn of -1, so the player still starts turning.
    m_scriptedTurn = facing < threshold ? (side > 0.0f ? 1.0f : -1.0f) : 0.0f;
    // The change to walking is one-way. If the heading drifts afterwards, the turn is corrected
    // while the player keeps moving forward.
    if (facing >= threshold && m_scriptedControl == 2.0f) m_scriptedControl = 1.0f;
    m_scriptedForward = m_scriptedControl == 1.0f ? 1.0f : 0.0f;
    // The look settles toward level, within 30 degrees a frame of input.
    m_scriptedLook = std::clamp(-m_pitch / 30.0f, -1.0f, 1.0f);
    UpdateOnFoot(dt);
}
