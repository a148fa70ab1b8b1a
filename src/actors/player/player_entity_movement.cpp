// The player's character controller: the input steps of the control
// states, stances, the move and its world collision, falls, ladders and
// spline rides.

#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "core/settings_record.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rw_frame.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the player's input into motion, one step per control state. The state steps fill
// m_localVelocity, m_yawRate and m_pitch; Move then converts the first two into a proposed
// position and a turned frame and clears them, so a state step has to run before Move to have an
// effect. Ladder and spline steps place the body through SetPosition instead, and Move holds it
// still in those states. Land ends a jump or fall and charges the damage. Feet height is tracked
// separately from the frame, which sits m_eyeHeight above it.
constexpr float kPi = 3.14159265358979f;
// Indexed by m_stance: 0 standing, 1 crouched, 2 prone.
constexpr float kCollisionDrop[3] = {38.0f, 38.0f, 19.0f};

// A dt of 2 is one nominal step. The clamp keeps a very short or very long frame between half a
// step and four steps.
float MoveStep(float dt) { return std::clamp(dt * 0.5f, 0.5f, 4.0f); }

}  // namespace

// velocity is the displacement of one step, not a rate per second, and damping is the share of it
// carried into the next step. From rest at 0 with target 10, k 0.155 and damping 0.43, the first
// step moves 1.55 and the second 1.31 + 0.67 = 1.98.
void SpringStep(float* position, float* velocity, float target, float k, float damping, float limit) {
    *velocity = std::clamp((target - *position) * k + *velocity * damping, -limit, limit);
    *position += *velocity;
}

// Repeats the fixed step rather than scaling k, so the spring behaves alike at different frame
// rates. A frameTime of 5 gives n = 2.5: two whole steps and half of a third.
void SpringStepTimed(float* position, float* velocity, float target, float k, float damping, float limit,
                     float frameTime) {
    const float n = std::clamp(frameTime * 0.5f, 0.5f, 4.0f);
    const int whole = static_cast<int>(std::floor(n));
    for (int i = 0; i < whole; ++i) SpringStep(position, velocity, target, k, damping, limit);
    const float rest = n - static_cast<float>(whole);
    // A remainder of 0.05 or less is dropped. Otherwise a full step runs on copies, and position
    // and velocity move that fraction of the way towards its result.
    if (rest > 0.05f) {
        float p = *position, v = *velocity;
        SpringStep(&p, &v, target, k, damping, limit);
        *position += (p - *position) * rest;
        *velocity += (v - *velocity) * rest;
    }
}

// Eases in and out: t = 0.25 gives a weight of 0.156 and t = 0.5 gives 0.5. t isn't clamped here,
// so callers keep it within 0..1.
float SmoothStepLerp(float a, float b, float t) { return a + (b - a) * (3.0f * t * t - 2.0f * t * t * t); }

// Returns the swing for the phase as it was on entry, then advances the phase. With m at 0 the
// phase shrinks by 4% per call, whatever the step, so the swing settles to the centre instead of
// stopping midway.
float StepWrappedAngle(float* phase, float ampMin, float ampMax, float rateMin, float rateMax, float m, float step) {
    const float out = (ampMin + (ampMax - ampMin) * m) * std::sin(*phase);
    if (m == 0.0f)
        *phase *= 0.96f;
    else
        *phase += (rateMin + (rateMax - rateMin) * m) * step;
    while (*phase > 3.14159f) *phase -= 6.28318f;
    while (*phase < -3.14159f) *phase += 6.28318f;
    return out;
}

// Rescales what lies beyond the dead zone so that output starts at 0 at its edge and still reaches
// 1. With a zone of 0.2, an input of 0.6 becomes 0.4 / 0.8 = 0.5; the sign is kept.
float ApplyDeadZone(float value, float deadZone) {
    if (!(deadZone > 0.0f)) return value;
    // Also keeps the division below away from a zero divisor.
    if (deadZone >= 1.0f) return 0.0f;
    const float a = std::fabs(value);
    if (a <= deadZone) return 0.0f;
    return std::copysign((a - deadZone) / (1.0f - deadZone), value);
}

// Sets the forward part of m_localVelocity and steps the crawl animation. The early return when
// prone leaves z untouched, which means no motion because Move has zeroed it.
void PlayerEntity::MoveForward(float forwardSpeed, float backwardSpeed, float) {
    PlayerWeapon* w = CurrentWeapon();
    const float input = m_scriptedControl != 0.0f ? 0.0f : ReadInput(eInputMove);
    if (m_stance == 2) {
        const bool busy = w && (w->reloading || w->switchState || w->altMode || !w->ready);
        if (ReadInput(eInputFire) > 0.0f || m_firing || busy || m_zoomChanging) {
            m_crawlAnim = 0;
            return;
        }
        // The first step in a direction gives 3 (forward) or 4 (back), and holding it gives 1 or
        // 2. Release gives 5 for one step, then 0. Holding forward from rest and letting go
        // therefore runs 3, 1, 1, 5, 0.
        if (input > 0.0f)
            m_crawlAnim = m_crawlAnim == 1 || m_crawlAnim == 3 ? 1 : 3;
        else if (input < 0.0f)
            m_crawlAnim = m_crawlAnim == 2 || m_crawlAnim == 4 ? 2 : 4;
        else
            m_crawlAnim = m_crawlAnim >= 1 && m_crawlAnim <= 4 ? 5 : 0;
    } else {
        m_crawlAnim = 0;
    }
    float v = input * (input > 0.0f ? forwardSpeed : backwardSpeed);
    // The timer blocks forward motion but still lets the player back away.
    if (input > 0.0f && m_hitForwardTimer > 0.0f) v = 0.0f;
    m_localVelocity.z = v;
    // Movement can raise the weapon's spread here but not lower it: the level is set when the
    // input exceeds the current fraction.
    if (w && std::fabs(input) > w->GetSpreadFraction()) w->SetSpreadLevel(std::fabs(input));
}

void PlayerEntity::Strafe(float speed) {
    if (m_stance == 2 && (ReadInput(eInputFire) > 0.0f || m_firing)) return;
    const float input = ReadInput(eInputStrafe);
    m_localVelocity.x = input * speed;
}

// Springs the turn rate towards the input's target and lets it decay when there is no input. The
// result goes to m_yawRate, which Move applies to the frame and clears.
void PlayerEntity::Turn(float speed, float dt) {
    PlayerTrigger* t = Trigger();
    const float input = ReadInput(eInputTurn);
    const float target = speed * input * m_lookScale * std::clamp(dt / 2.0f, 0.5f, 4.0f);
    const float k = t ? t->m_lookSpringK : 0.155f, d = t ? t->m_lookSpringDamping : 0.43f;
    if (target == 0.0f) {
        // The trigger's value is negated before use, so a stored -0.5 halves the rate on each
        // pass.
        const float decay = t ? -t->m_groundDampingB.y : 0.5f;
        // One pass per whole unit of dt: with the default 0.5, a dt of 2 leaves a quarter of the
        // rate.
        for (int i = 0; i < static_cast<int>(dt); ++i) m_turnRate *= decay;
        m_turnVelocity = 0.0f;
    } else {
        SpringStepTimed(&m_turnRate, &m_turnVelocity, target, k, d, 100.0f, dt);
    }
    m_yawRate = m_turnRate;
}

// Works like Turn, but adds inversion and a dead zone, and integrates the pitch here instead of
// leaving it to Move.
void PlayerEntity::Look(float speed, float dt) {
    PlayerTrigger* t = Trigger();
    float input = ReadInput(eInputLook);
    if (const SettingsRecord* s = GetSettingsRecord(); s && s->invertLook) input = -input;
    // While zoomed, small inputs pass unfiltered, so fine aiming still responds.
    if (!m_zoomed && t) input = ApplyDeadZone(input, t->m_deadZone);
    const float target = speed * input * m_lookScale;
    const float k = t ? t->m_lookSpringK : 0.155f, d = t ? t->m_lookSpringDamping : 0.43f;
    if (target == 0.0f) {
        const float decay = t ? -t->m_groundDampingB.y : 0.5f;
        for (int i = 0; i < static_cast<int>(dt); ++i) m_pitchRate *= decay;
        m_pitchVelocity = 0.0f;
    } else {
        SpringStepTimed(&m_pitchRate, &m_pitchVelocity, target, k, d, 100.0f, dt);
    }
    // The limit stops the view just short of straight up or down.
    m_pitch = std::clamp(m_pitch + m_pitchRate, -89.0f, 89.0f);
}

// Needs a trigger, since the speeds are read from it directly. It leaves for eFalling when the
// ground is gone and for eJumping on a jump.
void PlayerEntity::UpdateOnFoot(float dt) {
    PlayerTrigger* t = Trigger();
    SetState(0x3C);
    const int s = std::clamp(m_stance, 0, 2);
    MoveForward(t->m_forwardSpeed[s], t->m_backwardSpeed[s], dt);
    if (m_aimAssist.active)
        UpdateAssistedStrafe(m_aimAssist.strafeSpeed, dt);
    else
        Strafe(t->m_strafeSpeed[s]);
    Look(t->m_pitchRate, dt);
    Turn(t->m_turnRate, dt);
    m_jumpCooldown = std::max(0.0f, m_jumpCooldown - dt * 0.5f);
    // Tested before the jump input, so a player who has just lost the ground can't jump.
    if (!m_onGround) {
        m_state = eFalling;
        return;
    }
    if (m_jumpCooldown <= 0.0f && ReadInput(eInputJump) > 0.0f && m_stance == 0) {
        m_airFrames = 0;
        m_verticalSpeed = t->m_jumpSpeed;
        // Both ground marks go now; otherwise UpdateAirborne would see m_onGround on its next step
        // and switch straight to landing.
        m_onGround = 0;
        ClearState(eEntityOnGround);
        m_state = eJumping;
    }
}

// Shared by jumps and falls. Only a jump counts m_airFrames and opens the weapon's spread fully.
void PlayerEntity::UpdateAirborne(float dt, bool jumping) {
    PlayerTrigger* t = Trigger();
    if (jumping) ++m_airFrames;
    MoveForward(t->m_airForwardSpeed, t->m_airBackwardSpeed, dt);
    Strafe(t->m_airStrafeSpeed);
    Look(t->m_pitchRate, dt);
    Turn(t->m_airTurnRate, dt);
    if (m_onGround) m_state = eLanding;
    if (jumping)
        if (PlayerWeapon* w = CurrentWeapon()) w->SetSpreadLevel(1.0f);
}

// Moves at the ground speeds but doesn't read the jump input. The first step that finds the player
// grounded hands over to eOnFoot.
void PlayerEntity::UpdateLanding(float dt) {
    PlayerTrigger* t = Trigger();
    const int s = std::clamp(m_stance, 0, 2);
    MoveForward(t->m_forwardSpeed[s], t->m_backwardSpeed[s], dt);
    Strafe(t->m_strafeSpeed[s]);
    Look(t->m_pitchRate, dt);
    Turn(t->m_turnRate, dt);
    if (m_onGround && m_state == eLanding) m_state = eOnFoot;
}

void PlayerEntity::UpdateFrozenVehicle(float) {
    m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    m_yawRate = 0.0f;
}

// Picks the next stance from m_stanceMode and starts the blend that UpdateStanceBlend finishes.
// Requests made during a change are dropped, not queued.
void PlayerEntity::ChangeStance(float up, float down) {
    if (up <= 0.0f && down <= 0.0f) return;
    if (m_stanceMode == 2 || m_stanceChanging) return;
    PlayerWeapon* w = CurrentWeapon();
    if (w && !w->CanChangeStance()) return;
    int next = m_stance;
    bool proneToStand = false;
    switch (m_stanceMode) {
        // From standing, either input crouches; after that the player moves between crouched and
        // prone and this mode doesn't return to standing.
        case 1:
            if (m_stance == 0) next = 1;
            else if (m_stance == 1 && down > 0.0f) next = 2;
            else if (m_stance == 2 && up > 0.0f) next = 1;
            break;
        // Toggles between standing and crouched. From prone, either input goes straight to
        // standing.
        case 3:
            if (m_stance == 0 && down > 0.0f) next = 1;
            else if (m_stance == 1 && up > 0.0f) next = 0;
            else if (m_stance == 2) { next = 0; proneToStand = true; }
            break;
        // One stance at a time, and up wins if both inputs are held.
        default:
            if (up > 0.0f) next = std::max(0, m_stance - 1);
            else if (down > 0.0f) next = std::min(2, m_stance + 1);
            break;
    }
    if (next == m_stance) return;
    // Room to rise: 65 units above the frame to leave prone, 85 to stand
    // up from a crouch.
    if (next < m_stance) {
        const RwV3d* p = GetPosition();
        if (p) {
            const float above = m_stance == 2 ? 65.0f : 85.0f;
            if (IsSpaceBlocked(RwV3d{p->x, p->y + above, p->z}, 0.75f * m_radius)) return;
        }
    }
    m_previousStance = m_stance;
    m_stance = next;
    // The last argument is 1 for a lower stance and also for the direct rise from prone to
    // standing, and 0 for other rises.
    PlayWeaponAnim(w, next, next > m_previousStance || proneToStand ? 1 : 0);
    m_stanceChanging = 1;
    m_stanceBlend = 0.0f;
    while (m_bobPhase > kPi) m_bobPhase -= 2.0f * kPi;
    while (m_bobPhase < -kPi) m_bobPhase += 2.0f * kPi;
    m_stanceTimer = 45.0f;
}

// With a rate of 0.1 and a dt of 2, the blend takes ten steps. A rate of zero or less completes it
// at once, so a change can't stay open and block ChangeStance.
void PlayerEntity::UpdateStanceBlend(float dt) {
    if (!m_stanceChanging) return;
    if (m_stanceBlendRate > 0.0f)
        m_stanceBlend += m_stanceBlendRate * dt * 0.5f;
    else
        m_stanceBlend = 1.0f;
    if (m_stanceBlend >= 1.0f) {
        m_stanceBlend = 1.0f;
        m_stanceChanging = 0;
        m_previousStance = m_stance;
    }
}

// Builds m_proposed from the input, gravity and m_feetHeight. Outside free flight the frame's
// position is not changed here, only its rotation.
void PlayerEntity::Move(float dt) {
    RwFrame* frame = GetRootFrame();
    if (!frame) return;
    RwMatrix* m = RwFrameGetMatrix(frame);
    // After a gap the stored heights and speeds no longer match the frame, so they're taken from
    // it again. UpdateOnSpline sets the counter to 3 to force this.
    if (m_framesSinceMove >= 3) {
        m_feetHeight = m->pos.y - m_eyeHeight;
        m_lastSafePosition[0] = m_lastSafePosition[1] = m->pos;
        m_keptHeight = m->pos.y;
        m_keptVelocity = 0.0f;
        m_verticalSpeed = 0.0f;
        m_previousFeet = m_feetHeight;
        m_collisionDrop = kCollisionDrop[std::clamp(m_stance, 0, 2)];
    }
    m_framesSinceMove = 0;
    const float step = MoveStep(dt);
    // Local velocity through the body's axes; its vertical part joins the
    // vertical speed.
    const RwV3d v = m_localVelocity;
    // Height is left out, so walking stays level whatever the tilt of the axes.
    const RwV3d world{m->right.x * v.x + m->at.x * v.z, 0.0f, m->right.z * v.x + m->at.z * v.z};
    m_verticalSpeed += v.y;
    // Downward is negative. Gravity grows with the square of the step, so a step of 2 adds four
    // times the speed of a step of 1.
    if (HasState(eEntityGravity) && !HasState(eEntityNoSupport))
        m_verticalSpeed = std::max(m_verticalSpeed + m_move.m_gravity * step * step, -kTerminalSpeed);
    // In these states something else places the body, so the proposal is the present position. The
    // range test relies on the order of the states in their enum.
    if (m_state == eOnSpline || m_state == eOnLadder || (m_state >= eInVehicle && m_state <= eMountedWeapon)) {
        m_verticalSpeed = 0.0f;
        m_proposed = m->pos;
        m_previousFeet = m_feetHeight;
    } else {
        m_previousFeet = m_feetHeight;
        m_feetHeight += m_verticalSpeed;
        m_proposed = RwV3d{m->pos.x + world.x, m_feetHeight + m_eyeHeight, m->pos.z + world.z};
    }
    // In free flight nothing collides: the frame goes straight there.
    if (PlayerTrigger* t = Trigger(); t && t->m_freeFlight) {
        m->pos = m_proposed;
        m_verticalSpeed = 0.0f;
        m_feetHeight = m_proposed.y - m_eyeHeight;
        RwFrameUpdateObjects(frame);
    }
    if (m_yawRate != 0.0f) {
        // A post-concatenated rotation also swings the translation around the world origin, so the
        // position is saved and put back.
        const RwV3d pos = m->pos;
        const RwV3d up{0.0f, 1.0f, 0.0f};
        RwMatrixRotate(m, &up, m_yawRate, rwCOMBINEPOSTCONCAT);
        m->pos = pos;
    }
    // Used up once per move; without this, a state step that returns early would keep the body
    // moving at its old speed.
    m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    m_yawRate = 0.0f;
}

void PlayerEntity::Kill() {
    SetHitPoints(0);
}

// Grounds the player, sets the view dip from the landing speed and the damage from the drop since
// m_fallStart.
void PlayerEntity::Land(float landingHeight, float landingSpeed) {
    PlayerTrigger* t = Trigger();
    m_onGround = 1;
    SetState(eEntityOnGround);
    m_fallClock = 0.0f;
    if (m_state == eJumping || m_state == eFalling) m_state = eLanding;
    if (t) {
        // With a jump speed of 10, landing at 23 gives f = 0.5 and a dip of 50. Landing no faster
        // than the jump speed gives the minimum of 20.
        const float f = std::clamp((landingSpeed - t->m_jumpSpeed) / 26.0f, 0.0f, 1.0f);
        m_viewDip = 20.0f + 60.0f * f;
    }
    // The first landing of the player's life is harmless (it settles the
    // player on the ground at the start).
    if (t && m_landings >= 1 && m_fallStart > kFallStartNone) {
        const float drop = m_fallStart - landingHeight;
        const float safe = t->m_safeFallHeight, lethal = t->m_deadlyFallHeight;
        if (drop > safe) m_hitIndicatorTimer = 2.0f;
        // On lethal ground, any drop beyond the harmless height kills.
        if (drop > lethal || (drop > safe && m_groundIsLethal)) {
            Kill();
        } else if (drop > safe) {
            const float span = lethal - safe;
            // Health loss is linear between the two heights: with 300 and 700, a drop of 500 costs
            // 0.5.
            const float loss = span > 0.0f ? (drop - safe) / span : 1.0f;
            m_health = std::max(0.0f, m_health - loss);
            if (m_health <= 0.0f) Kill();
        }
    }
    // UpdateOnFoot runs this down before it accepts another jump, so a held input doesn't bounce
    // the player at once.
    m_jumpCooldown = kJumpCooldown;
    m_feetHeight = landingHeight;
    m_verticalSpeed = 0.0f;
    ++m_landings;
}

// Teleports the body and resets the motion history, so the next move doesn't treat the jump in
// position as speed.
void PlayerEntity::SetPosition(const RwV3d* p) {
    RwFrame* frame = GetRootFrame();
    if (!p || !frame) return;
    RwMatrix* m = RwFrameGetMatrix(frame);
    // Shifts the feet by the same amount as the frame, so it must come before the frame's position
    // is overwritten.
    m_feetHeight += p->y - m->pos.y;
    m->pos = *p;
    m_lastSafePosition[0] = m_lastSafePosition[1] = *p;
    m_proposed = *p;
    m_previousFeet = m_feetHeight;
    m_keptHeight = p->y;
    m_keptVelocity = 0.0f;
    m_verticalSpeed = 0.0f;
    m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    RwFrameUpdateObjects(frame);
}

// Refuses when the feet are nearer the bottom and the view is 15 degrees or more downward.
void PlayerEntity::MountLadder(PlayerLadder* ladder) {
    if (!ladder) return;
    const RwV3d top = ladder->Top(), bottom = ladder->Bottom();
    RwV3d head;
    GetHeadPosition(&head);
    const RwV3d feet{head.x, head.y - m_halfHeight, head.z};
    auto dist2 = [](RwV3d a, RwV3d b) {
        const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
        return x * x + y * y + z * z;
    };
    if (dist2(feet, top) < dist2(feet, bottom) || m_pitch > -15.0f) {
        m_state = eOnLadder;
        m_ladder = ladder;
        m_onGround = 0;
        ClearState(eEntityOnGround);
        // Forgets any fall in progress, so its height isn't charged at a later landing.
        m_fallStart = kFallStartNone;
    }
}

// Climbs along the line from bottom to top, with gravity off until a jump or CheckLadderExit
// restores it.
void PlayerEntity::UpdateOnLadder(float dt) {
    PlayerTrigger* t = Trigger();
    if (!m_ladder || !t) return;
    ClearState(eEntityGravity);
    float climb = ReadInput(eInputMove) * 100.0f * dt;
    // Looking down reverses the input, so pushing forward climbs down.
    if (m_pitch < -15.0f) climb = -climb;
    const int mode = m_ladder->DirectionMode();
    // Applied after the reversal: mode 1 stops descent, 2 stops ascent and 3 stops both.
    if ((mode == 1 && climb < 0.0f) || (mode == 2 && climb > 0.0f) || mode == 3) climb = 0.0f;
    RwFrame* frame = GetRootFrame();
    if (!frame) return;
    const RwV3d here = RwFrameGetMatrix(frame)->pos;
    const RwV3d top = m_ladder->Top(), bottom = m_ladder->Bottom();
    const float span = top.y - bottom.y;
    // The feet's fraction of the height picks x and z on a sloping ladder. Feet at 50 on a ladder
    // from 0 to 200 give u = 0.25.
    const float u = span != 0.0f ? std::clamp((here.y - m_eyeHeight - bottom.y) / span, 0.0f, 1.0f) : 0.0f;
    RwV3d target{bottom.x + (top.x - bottom.x) * u, here.y + climb, bottom.z + (top.z - bottom.z) * u};
    // Velocity starts from zero each step, so no momentum builds up. At full input and a dt of 2,
    // the target is 200 units off, the spring asks for 15 and the limit allows 10.
    RwV3d p = here, vel{0.0f, 0.0f, 0.0f};
    SpringStepTimed(&p.x, &vel.x, target.x, 0.075f, 0.05f, 10.0f, dt);
    SpringStepTimed(&p.y, &vel.y, target.y, 0.075f, 0.05f, 10.0f, dt);
    SpringStepTimed(&p.z, &vel.z, target.z, 0.075f, 0.05f, 10.0f, dt);
    SetPosition(&p);
    Look(t->m_pitchRate, dt);
    Turn(t->m_turnRate, dt);
    if (ReadInput(eInputJump) > 0.0f) {
        // Has to follow SetPosition, which zeroes the vertical speed.
        m_verticalSpeed = ReadInput(eInputJump) * (m_stance == 1 ? t->m_crouchJumpSpeed : t->m_jumpSpeed);
        m_airFrames = 0;
        m_ladder = nullptr;
        SetState(eEntityGravity);
        m_state = eJumping;
    }
}

void PlayerEntity::CheckLadderExit(float) {
    if (m_state != eOnLadder || !m_ladder) return;
    RwV3d head;
    GetHeadPosition(&head);
    const RwV3d feet{head.x, head.y - m_eyeHeight, head.z};
    if (m_ladder->Contains(feet)) return;
    // If there's no ground under the player, UpdateOnFoot turns this into a fall on its next step.
    m_state = eOnFoot;
    m_ladder = nullptr;
    SetState(eEntityGravity);
}

// Projects the start and end points onto the path. The ride runs towards higher parameters, so an
// end at or before the start finishes on the first step.
void PlayerEntity::StartSplinePath(SplinePath* spline, const RwV3d* end) {
    if (!spline || !end) return;
    m_state = eOnSpline;
    m_spline = spline;
    m_splineEnd = *end;
    const RwV3d* p = GetPosition();
    m_splineParam = p ? spline->FindClosestParameter(*p, 100.0f, 1.0f) : 0.0f;
    m_splineEndParam = spline->FindClosestParameter(*end, 100.0f, 1.0f);
}

void PlayerEntity::UpdateOnSpline(float dt) {
    PlayerTrigger* t = Trigger();
    ClearState(0x3C);
    if (t) Look(t->m_pitchRate, dt);
    if (!m_spline) {
        m_state = eOnFoot;
        return;
    }
    if (ReadInput(eInputAction) > 0.0f) m_state = eOnFoot;
    RwV3d a, b;
    float advance = 0.001f;
    // Measures how far 0.001 of the parameter travels, to move about one unit per call regardless
    // of dt. If it covers 4 units, the advance is 0.00025.
    if (m_spline->GetPointAt(&a, nullptr, m_splineParam) && m_spline->GetPointAt(&b, nullptr, m_splineParam + 0.001f)) {
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        // A step of no length moves on by the step itself.
        if (len > 0.0f) advance = 0.001f / len;
    }
    m_splineParam += advance;
    // The ride ends at its end parameter, and at the path's end in any case.
    if (m_splineParam >= m_splineEndParam || m_splineParam >= 1.0f) {
        // Snaps to the exact end point, since the last advance may overshoot it.
        SetPosition(&m_splineEnd);
        m_state = eOnFoot;
        SetState(0x3C);
        m_spline = nullptr;
        m_framesSinceMove = 3;
        return;
    }
    RwV3d p;
    if (m_spline->GetPointAt(&p, nullptr, m_splineParam)) SetPosition(&p);
}
