// The player's aiming: which entity lies under the crosshair, the HUD's
// crosshair feedback, and the aim assist that slows the turn near a marked
// enemy, steers the strafe around it and snaps the body toward it when the
// turn stick is let go.

#include "actors/player/player_aiming.h"

#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/projectiles/projectile_services.h"
#include "actors/soldiers/soldier_entity.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "framework/entity_link_data.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "framework/run_state.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "world/collision/hit_boxes.h"
#include "world/collision/world_line_query.h"
#include "world/entity/entity_handle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;
// Added to the distance of a wall hit, so the ray still reaches an entity up to this far behind
// the point where the wall was met.
constexpr float kRayPastWorldHit = 350.0f;
constexpr float kFriendAlphaRange = 3000.0f;

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const RwV3d& v) { return std::sqrt(Dot(v, v)); }

// The view the crosshair looks along: the level camera's frame, or the
// player's eye without a camera.
void CrosshairView(PlayerEntity* player, RwMatrix* out) {
    // A missing camera and a camera without a frame both fall through to the eye. The frame's
    // world matrix is copied, so the record keeps one view for the whole query.
    RwCamera* camera = GetLevelCamera();
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (frame) {
        *out = *RwFrameGetLTM(frame);
        return;
    }
    player->EyeMatrix(out);
}

}  // namespace

// Bit 0 of the kind word marks a friend. The vehicle the player is in is excluded first, whatever
// its bits say, and no entity counts as not friendly.
int PlayerEntity::IsFriendly(GameEntity* entity) {
    if (!entity) return 0;
    if (m_vehicle && entity->GetHandle() == m_vehicle) return 0;
    return (entity->KindWord() & 1u) ? 1 : 0;
}

int PlayerEntity::IsMarked(GameEntity* entity) const { return entity && (entity->KindWord() & 2u) ? 1 : 0; }

// Reads m_aimTarget, which UpdateAimAssist stores, so until that has run in a frame the answer is
// about the previous frame's target.
int PlayerEntity::IsFriendlyTarget() {
    GameEntity* e = EntityFromHandle(&m_aimTarget);
    if (!e || !(e->AsSoldierEntity() || e->AsVehicleEntity() || e->AsGimpEntity())) return 0;
    return IsFriendly(e);
}

// Casts one ray, lets the callback keep the best candidate in the record, then gives that record
// to the feedback and the aim assist. With no range or a zero view direction the ray is skipped,
// but both still run on an empty record, which clears the old target. Without a trigger it returns
// early and m_aimTarget keeps its value.
void PlayerEntity::UpdateCrosshairTarget() {
    m_aimAssist.active = 0;
    PlayerTrigger* t = Trigger();
    if (!t) return;
    PlayerAimRecord record;
    record.player = this;
    record.range = t->AimTuning(12);
    CrosshairView(this, &record.view);
    RwV3d at = record.view.at;
    if (record.range > 0.0f && Vec3Normalize(&at) > 0.0f) {
        const RwV3d start = record.view.pos;
        RwV3d end{start.x + at.x * record.range, start.y + at.y * record.range, start.z + at.z * record.range};
        RwV3d hit;
        // A wall ends the ray a little past it.
        if (WorldLineQuery(&start, &end, &hit, nullptr, 0, 0, 1)) {
            // The range shrinks together with the ray, because the candidates are scored against
            // it. With a range of 2000, a wall at 500 gives 850, and a wall at 1800 leaves 2000.
            const RwV3d d{hit.x - start.x, hit.y - start.y, hit.z - start.z};
            const float length = std::min(record.range, Length(d) + kRayPastWorldHit);
            end = RwV3d{start.x + at.x * length, start.y + at.y * length, start.z + at.z * length};
            record.range = length;
        }
        RpIntersection ray{};
        ray.type = rpINTERSECTLINE;
        ray.t.line.start = start;
        ray.t.line.end = end;
        // Each loaded section has its own collision world. The same record goes through all of
        // them, so the best score carries over from one section to the next.
        for (int i = 0; i < kSectionSlots; ++i) {
            SectionSlot& slot = GetSectionSlot(i);
            if (slot.loaded && slot.collision)
                RpWorldForAllAtomicIntersections(slot.collision, &ray, CrosshairTargetCallback, &record);
        }
        // The ray is a local of this block while the record lives on, so the pointer is cleared
        // before it would dangle.
        record.ray = nullptr;
    }
    UpdateCrosshairFeedback(record);
    UpdateAimAssist(record);
}

// Finds the entity behind an atomic through its link data and offers it as a candidate. It returns
// the atomic in every case, since a null return would end the walk before later candidates are
// seen.
RpAtomic* PlayerEntity::CrosshairTargetCallback(RpIntersection* ray, RpWorldSector*, RpAtomic* atomic, float fraction,
                                                void* data) {
    auto* record = static_cast<PlayerAimRecord*>(data);
    if (record && record->player && ray) {
        record->ray = ray;
        const EntityLinkData* link = atomic ? AtomicGameData(atomic) : nullptr;
        if (GameEntity* owner = link ? EntityFromHandleValue(link->m_owner) : nullptr)
            record->player->ConsiderCrosshairCandidate(owner, atomic, fraction, record);
    }
    return atomic;
}

void PlayerEntity::ConsiderCrosshairCandidate(GameEntity* e, RpAtomic* atomic, float fraction,
                                              PlayerAimRecord* record) {
    // Written as a negated range test so that a NaN fraction is turned away too.
    if (!(fraction >= 0.0f && fraction <= 1.0f) || !e || e == this) return;
    PlayerTrigger* t = Trigger();
    if (!t) return;
    // A nearer hit has a smaller fraction and so a higher score. bestScore starts at -1, so the
    // first candidate that passes its tests is taken even at score 0.
    const float score = record->range > 0.0f ? 1.0f - fraction / record->range : 0.0f;
    if (e->AsSoldierEntity() || e->AsGimpEntity()) {
        RwV3d a = record->view.at;
        Vec3Normalize(&a);
        const RwV3d& r = record->view.right;
        const RwV3d& c = record->view.pos;
        const RwV3d* p = e->GetPosition();
        if (!p) return;
        const RwV3d d{p->x - c.x, p->y - c.y, p->z - c.z};
        record->hitBox = -1;
        const int friendly = IsFriendly(e);
        // Comes before the window tests, so a named friendly soldier shows its tag even when the
        // crosshair then turns out to miss it.
        if (SoldierEntity* soldier = e->AsSoldierEntity(); friendly && soldier && soldier->m_name[0])
            GetLevelShell().ShowNameTag(e);
        // The view's horizontal length, used as a divisor below. A view straight up or down has
        // none and is rejected, as is an entity behind the view.
        const float ah = std::sqrt(a.x * a.x + a.z * a.z);
        if (Dot(a, d) <= 0.0f || ah == 0.0f) return;
        // The window of heights the crosshair must pass through.
        const int posture = e->GetPostureClass();
        // Posture scales the height: class 1 keeps m_halfHeight, class 2 halves it, others double
        // it. With a half height of 90 and another class, h is 180 and the window runs from 54 to
        // 180 above the entity's position.
        const float h = e->m_halfHeight * (posture == 1 ? 1.0f : posture == 2 ? 0.5f : 2.0f);
        const float top = p->y + h, bottom = top - 0.7f * h;
        const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
        // Follows the view's slope out to the entity's horizontal distance: from a height of 100
        // with a slope of 0.1, the crosshair is at 150 after 500 units.
        const float crosshairY = c.y + a.y / ah * horizontal;
        if (crosshairY < bottom || crosshairY > top) return;
        const float lateral = std::fabs(d.x * r.x + d.z * r.z);
        const int marked = IsMarked(e);
        // For a marked entity the allowed sideways miss changes linearly with distance: tunings of
        // 40 and 100 give 70 at 1000 units. It is not clamped, so it goes on changing past 2000.
        const float tolerance = marked ? t->AimTuning(10) + (t->AimTuning(11) - t->AimTuning(10)) * horizontal / 2000.0f
                                       : t->AimTuning(9);
        if (lateral > tolerance) return;
        // A friend must also be met by the ray in one of its hit boxes. Other characters need only
        // pass the height and sideways windows.
        if (friendly) {
            HitBoxHit hit;
            float at = -1.0f;
            const int box = record->ray ? e->TestHitBoxes(1, &record->ray->t.line, &at, &hit) : -1;
            if (box < 0 || at < 0.0f) return;
            record->hitBox = box;
        }
        // The comparison is strict, so an equal score keeps the earlier candidate, also when one
        // entity is offered again through another of its atomics.
        if (score <= record->bestScore) return;
        record->bestScore = score;
        record->target = e->GetHandle();
        if (marked) {
            const RwV3d ahv{a.x / ah, 0.0f, a.z / ah};
            // Both vectors are flat, so this is the heading difference alone. The clamp keeps
            // rounding from pushing the cosine outside what acos accepts.
            const float cosine = std::clamp((ahv.x * d.x + ahv.z * d.z) / horizontal, -0.99999f, 0.99999f);
            const float angle = std::acos(cosine) * 180.0f / kPi;
            record->angle = d.x * r.x + d.z * r.z < 0.0f ? -angle : angle;
        }
        return;
    }
    // Vehicles count where the ray meets their triangles.
    if (!e->AsVehicleEntity() || !record->ray || !atomic) return;
    ModelHitRecord model;
    RpAtomicForAllIntersections(atomic, record->ray, FirstHitDistanceCallback, &model);
    if (!model.hit || score <= record->bestScore) return;
    record->bestScore = score;
    record->target = e->GetHandle();
}

void PlayerEntity::UpdateCrosshairFeedback(const PlayerAimRecord& record) {
    if (!(m_state == eInVehicle && m_vehicleView == 2)) UpdateCrosshairPosition();
    LevelShell& shell = GetLevelShell();
    GameEntity* attacker = EntityFromHandle(&m_ai.m_lastAttacker);
    if ((attacker && IsMarked(attacker)) || ProjectileFriendlyFire()) shell.ShowEnemyHit(true);
    GameEntity* target = EntityFromHandleValue(record.target);
    if (!target || !IsFriendly(target)) return;
    shell.ShowFriendlyCrosshair(true);
    const RwV3d* p = GetPosition();
    const RwV3d* q = target->GetPosition();
    float distance = 0.0f;
    // If either position is missing the distance stays 0 and the crosshair is drawn at full
    // strength.
    if (p && q) distance = Length(RwV3d{q->x - p->x, q->y - p->y, q->z - p->z});
    distance = std::min(distance, kFriendAlphaRange);
    // Alpha falls from 1.0 at no distance through 0.65 at 1500 to 0.3 at 3000, and stays there
    // beyond.
    shell.SetElementAlpha(shell.HudElementOf(kHudElementFriendlyCrosshair), (1.0f - distance / kFriendAlphaRange) * 0.7f + 0.3f);
}

void PlayerEntity::UpdateCrosshairPosition() {
    LevelShell& shell = GetLevelShell();
    const float x = shell.Hud().crosshairCentre[0], y = shell.Hud().crosshairCentre[1];
    // Placed again only when it moves.
    if (x == m_crosshairAt[0] && y == m_crosshairAt[1]) return;
    m_crosshairAt[0] = x;
    m_crosshairAt[1] = y;
    shell.SetElementPosition(shell.HudElementOf(kHudElementCrosshair), x, y);
}

// Works on changes between frames: the new target is compared with m_aimTarget and the new stick
// value with m_aimAssist.turnInput before either is overwritten. Moving those two stores earlier
// would hide target changes and stick releases.
void PlayerEntity::UpdateAimAssist(const PlayerAimRecord& record) {
    PlayerTrigger* t = Trigger();
    if (!t) return;
    m_assistFactor = 0.0f;
    const float u = ReadInput(eInputTurn);
    const float magnitude = std::fabs(u);
    const float best = record.bestScore;
    const float angle = record.angle;
    GameEntity* target = EntityFromHandleValue(record.target);
    const bool on = t->AimTuningInt(0) != 0;
    const RwV3d* p = GetPosition();
    float distance = 0.0f;
    if (target && p && target->GetPosition()) {
        const RwV3d* q = target->GetPosition();
        distance = Length(RwV3d{q->x - p->x, q->y - p->y, q->z - p->z});
    }
    // 1. and 2.: the target and the assisted strafe around it.
    if (on && target && p && IsMarked(target) && !(target->StateFlags() & 0x200u) && target->GetHitPoints() > 0 &&
        target->AsSoldierEntity()) {
        // The point is set anew only for a new target or a fast enough turn. Otherwise it stays
        // fixed in the world, which gives the assisted strafe something steady to turn around.
        if (record.target != m_aimTarget || std::fabs(m_turnRate) > t->AimTuning(22)) {
            RwV3d view = record.view.at;
            Vec3Normalize(&view);
            const float reach = t->AimTuning(18) * distance;
            m_aimAssist.assistPoint = RwV3d{p->x + view.x * reach, p->y + view.y * reach, p->z + view.z * reach};
        }
        m_aimAssist.active = 1;
        // The stance is an index into two runs of three tunings, 24 to 26 and 27 to 29; the clamp
        // keeps it inside them.
        const int s = std::clamp(m_stance, 0, 2);
        const float s0 = t->AimTuning(24 + s), s1 = t->AimTuning(27 + s);
        const float range = t->AimTuning(12);
        m_aimAssist.strafeSpeed = range > 0.0f ? s0 + (s0 - s1) * distance / range : s0;
    }
    if (record.target != m_aimTarget && target)
        HostLog("player %d: crosshair on entity 0x%x (%s)\n", m_playerIndex, static_cast<unsigned>(record.target),
                IsFriendly(target) ? "friend" : IsMarked(target) ? "enemy" : "neutral");
    m_aimTarget = record.target;

    // 3. The turn ramp.
    const float full = t->AimTuning(14);
    // Reaching full deflection with the assist active starts a hold, and the ramp waits until it
    // has run out. A hold of 3 is counted down in the same call, so the ramp comes on in the
    // fourth full frame. Without an active assist or a remaining hold it starts at once.
    if (magnitude >= full) {
        if (std::fabs(m_aimAssist.turnInput) < full && m_aimAssist.active)
            m_aimAssist.holdFrames = static_cast<float>(t->AimTuningInt(15));
        else if (m_aimAssist.holdFrames <= 0.0f && t->AimTuningInt(13))
            m_aimAssist.rampOn = 1;
    } else {
        m_aimAssist.rampValue = m_aimAssist.active ? 0.0f : t->m_assistTurnMax;
        m_aimAssist.rampOn = 0;
    }
    // 4. The release of the turn stick opens the snap window.
    if (m_aimAssist.turnInput != 0.0f && u == 0.0f) {
        // The countdown below runs only while the assist is active, and already in this call, so
        // the first snap then sees 7 frames left.
        m_aimAssist.snapFrames = 8.0f;
        m_aimAssist.snapFactor = 0.6f;
        m_aimAssist.releasedTurnInput = m_aimAssist.turnInput;
    }
    m_aimAssist.turnInput = u;
    m_aimAssist.holdFrames = std::max(0.0f, m_aimAssist.holdFrames - 1.0f);

    // The ramp and release state above is kept up to date even with the assist switched off; only
    // the look scale and the snap are skipped.
    if (!on) {
        m_lookScale = 1.0f;
        return;
    }
    // 5. The look scale near the target.
    float scale = 1.0f;
    if (m_aimAssist.active) {
        float k = m_aimAssistStrength[0];
        if (m_state == eMountedWeapon)
            k = m_aimAssistStrength[2];
        else if (m_zoomed)
            k = m_aimAssistStrength[1] - (t->m_fovTan - m_fov) * t->AimTuning(6);
        const float near = t->AimTuning(7);
        // Rises linearly from 0 at the near distance to the full tuning at the target: 0.2 with a
        // near distance of 1000 gives 0.1 at 500.
        const float help = target && near > 0.0f ? (1.0f - std::min(distance, near) / near) * t->AimTuning(8) : 0.0f;
        scale = std::min(1.0f, k + help + t->AimTuning(1) * (1.0f - magnitude) * (1.0f - best) * (1.0f - k));
        if (m_lookScale == 0.0f) ++m_aimAssist.idleCounter;
        m_aimAssist.snapFrames = std::max(0.0f, m_aimAssist.snapFrames - 1.0f);
    }
    // 6. The snap toward the target.
    const float released = m_aimAssist.releasedTurnInput;
    // The released stick must have pointed to the target's side, so the signs of angle and input
    // have to agree. An angle of 0 also stands for no marked candidate.
    const bool noSnap = (angle > 0.0f && released < 0.0f) || (angle < 0.0f && released > 0.0f) ||
                        !t->AimTuningInt(2) || best < 0.0f || angle == 0.0f || m_aimAssist.rampOn ||
                        m_aimAssist.snapFrames <= 0.0f;
    if (!noSnap) {
        // A part of the remaining angle is taken each frame: 10 degrees with the stick let go from
        // 0.5 turns 3, and the next frame works on the 7 left. The check below stops a product
        // above the whole angle from overshooting.
        float turn = angle * std::fabs(released) * m_aimAssist.snapFactor;
        if (std::fabs(turn) >= std::fabs(angle)) turn = angle;
        if (RwFrame* frame = GetRootFrame()) {
            // Positive angles lie toward the view's right.
            RwMatrix* m = RwFrameGetMatrix(frame);
            const RwV3d& r = record.view.right;
            // Tells whether a positive rotation moves the body's at axis toward the view's right.
            // With at on +z and right on +x it is 1 and the turn keeps its sign; with right on -x
            // the sign flips.
            const float toward = m->at.z * r.x - m->at.x * r.z;
            const float radians = (toward >= 0.0f ? turn : -turn) * kPi / 180.0f;
            const float c = std::cos(radians), s = std::sin(radians);
            // The new vector is built in full before it is assigned, so z is worked out from the
            // old x. Only the axes are rotated, not the position, so the body turns on the spot.
            auto rotate = [&](RwV3d& v) { v = RwV3d{v.x * c + v.z * s, v.y, -v.x * s + v.z * c}; };
            rotate(m->right);
            rotate(m->up);
            rotate(m->at);
            RwFrameUpdateObjects(frame);
        }
        // Clears the turn still under way, so that it does not add to the snap.
        m_turnRate = m_turnVelocity = 0.0f;
    }
    m_lookScale = scale;
}

// Relies on the target and assistPoint left by UpdateAimAssist, which also resets m_assistFactor;
// run before it, this would steer by older values and lose its own result.
void PlayerEntity::UpdateAssistedStrafe(float speed, float) {
    PlayerTrigger* t = Trigger();
    if (!t || !EntityFromHandle(&m_aimTarget) || (RunState & eRunQuitRequested)) return;
    const float x = ReadInput(eInputStrafe);
    if (x == 0.0f) return;
    PlayerWeapon* w = CurrentWeapon();
    if (m_stance == 2 && (ReadInput(eInputFire) > 0.0f || m_firing ||
                          (w && (w->reloading || w->altMode || w->altModeOn || w->altModeOff))))
        return;
    const RwV3d* p = GetPosition();
    RwFrame* frame = GetRootFrame();
    if (!p || !frame) return;
    const RwMatrix* m = RwFrameGetLTM(frame);
    // Heights are dropped from both directions, so a target above or below does not affect the
    // steering angle.
    RwV3d view{m->at.x, 0.0f, m->at.z};
    RwV3d toPoint{m_aimAssist.assistPoint.x - p->x, 0.0f, m_aimAssist.assistPoint.z - p->z};
    Vec3Normalize(&view);
    Vec3Normalize(&toPoint);
    const float angle = WrapAngle180(SignedAngleXZ(&view, &toPoint));
    if (t->AimTuningInt(17)) {
        const float limit = t->AimTuning(19);
        // With a limit of 20, an angle of 35 gives 20 and one of -8 stays -8. The limit must not
        // be negative, or the clamp's bounds would be reversed.
        m_assistFactor = std::clamp(angle, -limit, limit);
        m_localVelocity.x = speed * x;
    } else {
        Strafe(speed);
    }
    // Strafing can only raise the spread here; a gentler push leaves a larger spread as it is.
    if (w && std::fabs(x) > w->GetSpreadFraction()) w->SetSpreadLevel(std::fabs(x));
}
