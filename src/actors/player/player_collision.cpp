// The player's world collision: the swept move, the ground search with its
// landings and falls, the smoothed view height, the room test of the stance
// changes, and the eye that carries the level camera.

#include "actors/player/player_collision.h"

#include "actors/player/player_entity.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "world/collision/entity_move_collision.h"
#include "world/collision/world_collision_query.h"
#include "world/collision/world_line_query.h"
#include "world/entity/frame_detach.h"
#include "world/entity/level_globals.h"
#include "world/entity/rw_object_owners.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint8_t kAtomicNoQueries = 0x8;
constexpr float kWalkableNormalY = 0.7071f;

float MoveStep(float dt) { return std::clamp(dt * 0.5f, 0.5f, 4.0f); }

struct SphereBlock {
    std::uint32_t mask;
    const GameEntity* self;
    bool blocked;
};

RpCollisionTriangle* BlockingTriangle(RpIntersection*, RpWorldSector* sector, RpCollisionTriangle* triangle, RwReal,
                                      void* data) {
    auto* b = static_cast<SphereBlock*>(data);
    const std::uint32_t surface = SectorTriangleSurface(sector, triangle->index);
    if (((surface & 0xFFFF0000u) & b->mask) != 0) return triangle;
    b->blocked = true;
    return nullptr;
}

RpCollisionTriangle* AnyModelTriangle(RpIntersection*, RpCollisionTriangle*, RwReal, void* data) {
    *static_cast<bool*>(data) = true;
    return nullptr;
}

RpAtomic* BlockingAtomic(RpIntersection* sphere, RpWorldSector*, RpAtomic* atomic, RwReal, void* data) {
    auto* b = static_cast<SphereBlock*>(data);
    if (AtomicGetCollisionFlags(atomic) & kAtomicNoQueries) return atomic;
    const GameEntity* owner = AtomicGetOwnerEntity(atomic);
    if (!owner || owner == b->self || !const_cast<GameEntity*>(owner)->HasState(eEntityCollision)) return atomic;
    // Past its bounding sphere, the atomic's own triangles decide.
    bool touched = false;
    RpAtomicForAllIntersections(atomic, sphere, AnyModelTriangle, &touched);
    if (!touched) return atomic;
    b->blocked = true;
    return nullptr;
}

// The top of a step at the point, no higher than step above the feet and
// above them: a floor met by a line down to the feet.
bool StepTop(const RwV3d& at, float feet, float step, std::uint32_t mask, float* top) {
    const RwV3d from{at.x, feet + step, at.z};
    const RwV3d to{at.x, feet + 0.5f, at.z};
    RwV3d hit, normal;
    if (!WorldLineQuery(&from, &to, &hit, &normal, mask, 1, 0) || normal.y < kWalkableNormalY) return false;
    *top = hit.y;
    return true;
}

}  // namespace

bool PlayerSphereBlocked(const RwV3d& centre, float radius, std::uint32_t mask, const GameEntity* self) {
    RpIntersection sphere{};
    sphere.type = rpINTERSECTSPHERE;
    sphere.t.sphere = RwSphere{centre, radius};
    SphereBlock b{mask, self, false};
    for (int slot = 0; slot < kSectionSlots && !b.blocked; ++slot)
        if (RpWorld* world = SlotCollisionWorld(slot)) RpCollisionWorldForAllIntersections(world, &sphere, BlockingTriangle, &b);
    for (int slot = 0; slot < kSectionSlots && !b.blocked; ++slot)
        if (RpWorld* world = SlotCollisionWorld(slot)) RpWorldForAllAtomicIntersections(world, &sphere, BlockingAtomic, &b);
    return b.blocked;
}

bool PlayerEntity::IsSpaceBlocked(const RwV3d& point, float radius) const {
    return PlayerSphereBlocked(point, radius, EntityCollisionMask(this), this);
}

void PlayerEntity::HandleWorldCollision(float dt) {
    RwFrame* frame = GetRootFrame();
    if (!frame || m_state == eOnSpline || m_state == eOnLadder) return;
    RwMatrix* m = RwFrameGetMatrix(frame);

    // The move starts where the frame stands: the kept position, unless the
    // frame was placed since. Its sweep runs at knee height (no higher than
    // the ground search reaches back up): there it meets the walls the body
    // walks into and the floors the feet pass in a fast fall, and stops
    // short of them.
    const RwV3d kept = m->pos;
    const float keptFeet = m_previousFeet;
    const float knee = std::max(0.0f, std::min(m_stepHeight, m_radius));
    RwV3d target{m_proposed.x, 0.0f, m_proposed.z};
    float targetFeet = m_feetHeight;
    {
        const RwV3d from{kept.x, keptFeet + knee, kept.z};
        const RwV3d to{target.x, targetFeet + knee, target.z};
        const RwV3d d{to.x - from.x, to.y - from.y, to.z - from.z};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        RwV3d hit;
        if (length > 0.0f && WorldLineQuery(&from, &to, &hit, nullptr, EntityCollisionMask(this), 0, 1)) {
            const RwV3d h{hit.x - from.x, hit.y - from.y, hit.z - from.z};
            const float keep = std::max(0.0f, std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z) - kPlayerSweepStandOff);
            const float f = keep / length;
            target.x = from.x + d.x * f;
            target.z = from.z + d.z * f;
            targetFeet = keptFeet + d.y * f;
        }
    }

    // A long frame searches the ground twice, halfway and at the end, so
    // that a landing halfway is not passed.
    const int halves = dt > kPlayerSplitFrameTime ? 2 : 1;
    const float part = dt / static_cast<float>(halves);
    const RwV3d stepXZ{(target.x - kept.x) / static_cast<float>(halves), 0.0f,
                       (target.z - kept.z) / static_cast<float>(halves)};
    const float stepFeet = (targetFeet - keptFeet) / static_cast<float>(halves);
    m->pos.x = kept.x;
    m->pos.z = kept.z;
    m_feetHeight = keptFeet;
    const float along = std::sqrt(stepXZ.x * stepXZ.x + stepXZ.z * stepXZ.z);
    for (int half = 0; half < halves; ++half) {
        m->pos.x += stepXZ.x;
        m->pos.z += stepXZ.z;
        // Once on the ground the rest of the fall is not taken.
        if (!(half > 0 && m_onGround)) m_feetHeight += stepFeet;
        // Walking into a step no higher than the step height, the body's
        // leading edge finds its top and the feet go up onto it before the
        // capsule meets its edge.
        float top = 0.0f;
        if (m_onGround && along > 0.0f && m_verticalSpeed <= 0.0f) {
            const float lead = m_radius / along;
            const RwV3d edge{m->pos.x + stepXZ.x * lead, 0.0f, m->pos.z + stepXZ.z * lead};
            if (StepTop(edge, m_feetHeight, m_stepHeight, EntityCollisionMask(this), &top)) m_feetHeight = top;
        }
        m->pos.y = m_feetHeight + m_eyeHeight;
        RwFrameUpdateObjects(frame);
        SearchGround(part);
    }
    m_proposed = m->pos;
    m_lastSafePosition[0] = m->pos;
    m_lastSafePosition[1] = RwV3d{m->pos.x, m_keptHeight, m->pos.z};
}

void PlayerEntity::SearchGround(float part) {
    RwFrame* frame = GetRootFrame();
    RwMatrix* m = RwFrameGetMatrix(frame);
    const float step = MoveStep(part);
    const bool wasOnGround = m_onGround != 0;
    const float feetBefore = m_feetHeight;

    // The capsule from the feet up: pushed out of walls, ceilings and
    // floors; the highest floor its probes find is the ground.
    const RwV3d radii{m_radius, m_halfHeight, m_radius};
    float ground = kNoStepHeight;
    int groundFlag = 0, contact = 0, standing = 0, done = 0;
    m_move.m_velocity.y = m_verticalSpeed;
    const float yBefore = m->pos.y;
    MovePlayerEllipsoid(this, frame, &m_centreOffset, &radii, m_feetHeight, 0.0f, 0.0f, &ground, &groundFlag, &contact,
                        &standing, &done);
    // The player stands on entities but is not carried by them: it keeps a
    // frame of its own.
    if (RwFrameGetParent(frame)) FrameDetachKeepWorld(frame);
    m = RwFrameGetMatrix(frame);
    m_verticalSpeed = m_move.m_velocity.y;
    m_move.m_velocity.y = 0.0f;
    const bool found = groundFlag && ground > kNoStepHeight && m_verticalSpeed <= 0.0f;

    // Pushes move the feet with them: down from a ceiling, up over the edge
    // of a step.
    const float push = m->pos.y - yBefore;
    m_feetHeight += push;
    if (!found) {
        // The highest point of the fall, counted from where the feet left.
        m_fallStart = std::max({m_fallStart, m_previousFeet, feetBefore, m_feetHeight});
        const bool falling = m_state == eFalling || m_state == eLanding || (m_state == eJumping && m_verticalSpeed < 0.0f);
        if (falling) {
            m_fallClock += step;
            if (m_fallClock > kLongestFall) Kill();
        }
        m_onGround = 0;
        ClearState(eEntityOnGround);
        if (m_state == eOnFoot) m_state = eFalling;
    } else {
        if (m_groundIsLethal) Kill();
        // On the ground, unless pushed up onto an edge above it.
        const float feet = push > 0.0f ? std::max(ground, m_feetHeight) : ground;
        if (!wasOnGround) Land(feet, -m_verticalSpeed);
        m_feetHeight = feet;
        m_verticalSpeed = 0.0f;
        m_onGround = 1;
        SetState(eEntityOnGround);
        m_fallStart = kFallStartNone;
        m_fallClock = 0.0f;
    }
    m->pos.y = m_feetHeight + m_eyeHeight;
    RwFrameUpdateObjects(frame);
    SpringStepTimed(&m_keptHeight, &m_keptVelocity, m->pos.y, kPlayerViewSpringK, kPlayerViewSpringDamping,
                    kPlayerViewSpringLimit, part);
}

void PlayerEntity::EyeMatrix(RwMatrix* out) {
    ViewMatrix(out);
    // The smoothed height, while the body collides with the world.
    if (HasState(eEntityWorldCollision) && m_state != eOnSpline && m_state != eOnLadder) out->pos.y = m_keptHeight;
}

void PlayerEntity::PlaceEyeCamera() {
    // The camera entity places the camera at the head when there is one.
    if (LevelGlobalGet(0) != this || m_cameraEntity) return;
    RwCamera* camera = GetLevelCamera();
    RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
    if (!frame || !GetRootFrame()) return;
    RwMatrix eye;
    EyeMatrix(&eye);
    RwMatrix* m = RwFrameGetMatrix(frame);
    *m = eye;
    RwFrameUpdateObjects(frame);
}
