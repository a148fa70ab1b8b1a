// The per-frame handlers of the AI modes that walk or turn a character on
// foot: they step the followed path or spline, turn the owner toward
// points and entities, watch cover and vehicle cover points, and tell the
// AI object how the movement ended.

#include "ai/services/ai_actor_services.h"
#include "ai/cover/ai_cover_services.h"
#include "ai/controller/ai_data.h"
#include "ai/controller/ai_messages.h"
#include "core/math_routines.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <cmath>

namespace {

constexpr std::uint32_t kFlagBlockProbe = 0x4;
constexpr std::uint32_t kFlagStrafe = 0x8000;
constexpr std::uint32_t kFlagStrafeStep = 0x800000;
constexpr std::uint32_t kFlagBlockNotice = 0x2000000;
constexpr std::uint32_t kKindSoldier = 0x20;
// Squared so that it compares directly with DistanceSquared. An end point 600 units off gives
// 360000, above 250000, and counts as moved; one 400 units off gives 160000 and does not.
constexpr float kTargetMovedDistance2 = 500.0f * 500.0f;
constexpr float kStraightArrival2 = 125.0f * 125.0f;

// Leaves out untouched when the velocity or the root matrix is null, so the caller keeps whatever
// velocity it stored before.
void WorldVelocity(GameEntity* e, RwV3d* out) {
    const RwV3d* v = e->GetVelocity();
    const RwMatrix* m = e->GetRootLTM();
    if (!v || !m) return;
    TransformVector(out, v, m);
}

}  // namespace

// A null entity is a no-op, which lets callers pass a target or a resolved handle unchecked. The
// stored velocity is refreshed only when the entity has a root frame, and the turn itself needs a
// position.
void AIData::FaceEntity(GameEntity* e, float dt) {
    if (!e) return;
    if (e->GetRootFrame()) WorldVelocity(e, &m_turnTargetVelocity);
    SetTurnLocation(e);
    if (const RwV3d* at = e->GetPosition()) TurnToFacePoint(at, dt);
}

// A path counts only if it has at least one node and its end handle still resolves to the current
// target. Switching targets therefore makes this false without the path being cleared.
bool AIData::HasPursuePathToTarget() {
    GameEntity* target = GetTarget();
    return target && m_pursuePath.astar.pathLength >= 1 && EntityFromHandleValue(m_pursuePath.endEntity) == target;
}

bool AIData::HasSecondPathToTarget() {
    GameEntity* target = GetTarget();
    return target && m_secondGoalPath.astar.pathLength >= 1 && EntityFromHandleValue(m_attackCandidateTarget) == target;
}

// A strafing soldier moves and keeps facing its target, and without a target it does not turn to
// the move point here. Everyone else faces the move point, except while the path is blocked.
void AIData::FacingStep(float dt) {
    if ((m_owner->KindWord() & kKindSoldier) && (m_aiFlags & kFlagStrafe)) {
        TurnAndMove(dt);
        if (GameEntity* target = GetTarget()) {
            SetTurnLocation(target);
            FaceEntity(target, dt);
        }
    } else if (!m_pathBlocked) {
        // This overload takes a pointer to member, so the turn location is given as a field of
        // AIData and not as an entity.
        SetTurnLocation(&AIData::m_movePoint);
        TurnToFacePoint(&m_movePoint, dt);
    }
}

// The two steps are independent here, so a strafing owner can also probe for blocks, and either
// block flag is enough. FlagStepsB instead lets strafing suppress the probe and ignores
// kFlagBlockNotice.
void AIData::FlagStepsA() {
    if (m_aiFlags & kFlagStrafeStep) StrafeMoveStep();
    if (m_aiFlags & (kFlagBlockProbe | kFlagBlockNotice)) CheckPathBlocked(1, 260.0f, 300.0f);
}

void AIData::FlagStepsB(float nearDistance, float farDistance) {
    if (m_aiFlags & kFlagStrafeStep)
        StrafeMoveStep();
    else if (m_aiFlags & kFlagBlockProbe)
        CheckPathBlocked(1, nearDistance, farDistance);
}

// Modes 2, 15, 31, 41, 46 and 47.
int AIData::WalkPathHandler(float dt) {
    m_pathCheckTimer += dt;
    if (m_activePath.cursor < 1) return 0;
    // A positive result means the destination was reached, and a negative one on a cover path
    // means a cover point was. Anything else, including a negative result on an ordinary path,
    // continues with the flag steps.
    const int r = FollowPathStep(&m_activePath);
    int result = 0;
    if (r > 0) {
        PostAIMessage(m_owner, "AStar_ArrivedATDestination");
        result = 1;
    } else if (r < 0 && m_activePath.coverPath) {
        PostAIMessage(m_owner, "AStar_ArrivedATCoverPoint");
    } else {
        FlagStepsA();
    }
    // The timer restarts whether or not the centre has moved, so the distance is compared once per
    // interval and the message cannot repeat every frame.
    if (m_aiMode == AIMODE_GO_TO_DEFEND_AREA && r == 0 && m_pathCheckTimer > 30.0f) {
        m_pathCheckTimer = 0.0f;
        if (DistanceSquared(&m_defendCentre, &m_activePath.endPoint) > kTargetMovedDistance2)
            PostAIMessage(m_owner, "AStar_TargetMoved");
    }
    return result;
}

// Modes 1 and 7.
int AIData::FollowEntityPathHandler(float dt) {
    m_pathCheckTimer += dt;
    if (m_activePath.cursor < 1) return 0;
    GameEntity* end = EntityFromHandleValue(m_activePath.endEntity);
    if (!end) {
        PostAIMessage(m_owner, "AStar_LostFollowTarget");
        // Zeroing the cursor makes later calls return at the check above, so the loss is posted
        // once for this path.
        m_activePath.cursor = 0;
        return 0;
    }
    if (end->GetRootFrame()) WorldVelocity(end, &m_turnTargetVelocity);
    const int r = FollowPathStep(&m_activePath);
    if (r > 0)
        PostAIMessage(m_owner, "AStar_ArrivedATDestination");
    else if (r < 0 && m_activePath.coverPath)
        PostAIMessage(m_owner, "AStar_ArrivedATCoverPoint");
    else if (m_aiFlags & kFlagStrafeStep)
        StrafeMoveStep();
    // Runs whatever the path step returned, even on arrival, unlike in WalkPathHandler.
    if (m_aiFlags & (kFlagBlockProbe | kFlagBlockNotice)) CheckPathBlocked(1, 260.0f, 300.0f);
    if (r == 0 && m_pathCheckTimer > 30.0f) {
        m_pathCheckTimer = 0.0f;
        const RwV3d* at = end->GetPosition();
        if (at && DistanceSquared(at, &m_activePath.endPoint) > kTargetMovedDistance2)
            PostAIMessage(m_owner, "AStar_TargetMoved");
    }
    return r > 0 ? 1 : 0;
}

// Modes 5, 43 and 44.
int AIData::WalkToCoverHandler(float) {
    if (m_activePath.cursor > 0) {
        const int r = FollowPathStep(&m_activePath);
        if (r > 0)
            PostAIMessage(m_owner, "AStar_ArrivedATDestination");
        else if (r < 0 && m_activePath.coverPath)
            PostAIMessage(m_owner, "AStar_ArrivedATCoverPoint");
        else
            FlagStepsB(260.0f, 300.0f);
    }
    // These checks sit outside the cursor test, so the cover and the followed entity are still
    // watched when there is no path left to walk.
    if (m_aiMode == AIMODE_GO_TO_DEFEND_COVER || m_aiMode == AIMODE_GO_TO_COVER_FOLLOWING) {
        if (m_aiMode == AIMODE_GO_TO_COVER_FOLLOWING && !EntityFromHandleValue(m_followed))
            PostAIMessage(m_owner, "AStar_LostFollowTarget");
        int playerThere = 0;
        if (m_currentCover && !AICover::IsValidDefendCover(this, &playerThere))
            PostAIMessage(m_owner, playerThere ? "PlayerAtCoverPoint" : "DefendAreaCoverPointInvalid");
    }
    return 0;
}

void AIData::WalkStraightStep(float dt) {
    FacingStep(dt);
    FlagStepsB(260.0f, 300.0f);
    const RwV3d* at = m_owner->GetPosition();
    if (!at) return;
    const RwV3d d{m_movePoint.x - at->x, 0.0f, m_movePoint.z - at->z};
    const float along = m_moveDir.x * d.x + m_moveDir.z * d.z;
    // Height is ignored. A negative projection on the move direction means the point was passed,
    // which catches an overshoot the radius would miss: with direction (1, 0, 0) and the owner 200
    // units beyond, 40000 exceeds 15625, but along is -200, so arrival is posted.
    if (d.x * d.x + d.z * d.z < kStraightArrival2 || along < 0.0f) PostAIMessage(m_owner, "AStar_ArrivedATDestination");
}

// Mode 40.
int AIData::WalkToGoalHandler(float dt) {
    WalkStraightStep(dt);
    return 0;
}

// Mode 45.
int AIData::ChaseTargetHandler(float dt) {
    GameEntity* target = GetTarget();
    if (!target || !target->GetPosition()) {
        PostAIMessage(m_owner, "AStar_LostFollowTarget");
        return 0;
    }
    // Copied again on each call, so the straight walk heads for where the target is now.
    m_movePoint = *target->GetPosition();
    WalkStraightStep(dt);
    return 0;
}

// Mode 32.
int AIData::WalkSplineHandler(float dt) {
    // A nonzero result ends the frame's work here, skipping both facing and the flag steps.
    if (FollowSpline(dt, m_modeDistance, 0.0f)) return 0;
    FacingStep(dt);
    FlagStepsB(260.0f, 300.0f);
    return 0;
}

// Mode 30.
int AIData::MatchOrientationHandler(float dt) {
    if (TurnTowards(&m_matchOrientation, nullptr, dt)) PostAIMessage(m_owner, "MatchedOrientation");
    return 0;
}

// Mode 39: the turret of the vehicle the soldier mans turns toward the
// target, proportionally once nearly aligned.
int AIData::AimMountedWeaponHandler(float) {
    GameEntity* target = GetTarget();
    if (!target || !m_owner->AsSoldierEntity()) return 0;
    GameEntity* vehicle = AIActors::Ridden(m_owner);
    if (!vehicle) return 0;
    // A vehicle without a turret is the one case that returns -1; the other early exits return 0.
    if (AIActors::TurretIndex(vehicle) == -1) return -1;
    const RwMatrix* m = m_owner->GetRootLTM();
    const RwV3d* to = target->GetPosition();
    if (!m || !to) return 0;
    RwV3d v{to->x - m->pos.x, 0.0f, to->z - m->pos.z};
    Vec3Normalize(&v);
    RwV3d a{m->at.x, 0.0f, m->at.z};
    Vec3Normalize(&a);
    // With both vectors flattened and normalized, s is the sine of the angle to the target and h
    // its cosine. The sign of s picks the turn direction.
    const float s = a.z * v.x - a.x * v.z;
    float h = a.x * v.x + a.z * v.z;
    // Beyond roughly 5 degrees off, h becomes 0 and the turn command is a full 1 or -1. Closer in,
    // it shrinks with the error: h = 0.998 gives 0.002.
    if (h < 0.996f) h = 0.0f;
    if (s > 0.0f)
        AIActors::AdjustTurretTurn(vehicle, 1.0f - h);
    else if (s < 0.0f)
        AIActors::AdjustTurretTurn(vehicle, h - 1.0f);
    return 0;
}

// Mode 35.
int AIData::GoToVehicleCoverHandler(float dt) {
    GameEntity* vehicle = EntityFromHandleValue(m_currentVehicleCover.vehicle);
    if (!vehicle) {
        PostAIMessage(m_owner, "VehicleCoverPointLost");
        return 0;
    }
    AIVehicleCoverRecord record;
    AIActors::CoverPoint(vehicle, &m_currentVehicleCover, &record);
    // Taken from the record on each call, so the destination follows the cover point when the
    // vehicle moves.
    m_movePoint = record.position;
    m_turnPoint = record.position;
    FlagStepsB(140.0f, 170.0f);
    FacingStep(dt);
    const RwV3d* at = m_owner->GetPosition();
    if (at && DistanceSquared(at, &record.position) < kStraightArrival2)
        PostAIMessage(m_owner, "AStar_ArrivedATDestination");
    if (!(record.flags & 0x2)) PostAIMessage(m_owner, "VehicleCoverPointInvalid");
    return 0;
}

// Mode 36.
int AIData::PathToVehicleCoverHandler(float dt) {
    m_pathCheckTimer += dt;
    if (m_activePath.cursor < 1) return 0;
    GameEntity* vehicle = EntityFromHandleValue(m_currentVehicleCover.vehicle);
    if (!vehicle) {
        PostAIMessage(m_owner, "VehicleCoverPointLost");
        m_activePath.cursor = 0;
        return 0;
    }
    AIVehicleCoverRecord record;
    // A failed lookup and a cleared 0x2 bit are treated alike: the cursor is zeroed, so the walk
    // stops and the message is not repeated for this path.
    if (!AIActors::CoverPoint(vehicle, &m_currentVehicleCover, &record) || !(record.flags & 0x2)) {
        PostAIMessage(m_owner, "VehicleCoverPointInvalid");
        m_activePath.cursor = 0;
        return 0;
    }
    // The end point is rechecked at half the interval used for the other paths. The walk continues
    // after the message, since the cursor is left alone.
    if (m_pathCheckTimer > 15.0f) {
        m_pathCheckTimer = 0.0f;
        if (DistanceSquared(&record.position, &m_activePath.endPoint) > kTargetMovedDistance2)
            PostAIMessage(m_owner, "VehicleCoverPointMoved");
    }
    if (FollowPathStep(&m_activePath) > 0) PostAIMessage(m_owner, "AStar_ArrivedATDestination");
    FlagStepsB(140.0f, 170.0f);
    return 0;
}

// Mode 37.
int AIData::AtVehicleCoverHandler(float dt) {
    // Done before the vehicle lookup, so the owner still turns to its target on a frame where the
    // vehicle is gone.
    if (GameEntity* target = GetTarget()) FaceEntity(target, dt);
    GameEntity* vehicle = EntityFromHandleValue(m_currentVehicleCover.vehicle);
    if (!vehicle) {
        PostAIMessage(m_owner, "VehicleCoverPointLost");
        return 0;
    }
    AIVehicleCoverRecord record;
    AIActors::CoverPoint(vehicle, &m_currentVehicleCover, &record);
    if (!(record.flags & 0x2)) PostAIMessage(m_owner, "VehicleCoverPointInvalid");
    const RwV3d* at = m_owner->GetPosition();
    // Wider than the 125-unit arrival radius of GoToVehicleCoverHandler, so an owner that has just
    // arrived is not at once told the point moved. At 150 units nothing is posted; at 250 it is.
    if (at && DistanceSquared(at, &record.position) > 200.0f * 200.0f) PostAIMessage(m_owner, "VehicleCoverPointMoved");
    return 0;
}

// Modes 38 and 42.
int AIData::InCoverHandler(float) {
    // Needed only as an output argument: unlike WalkToCoverHandler, this posts the same message
    // whether or not the player holds the cover.
    int playerThere = 0;
    if (m_currentCover && !AICover::IsValidDefendCover(this, &playerThere))
        PostAIMessage(m_owner, "DefendAreaCoverPointInvalid");
    if (m_aiMode == AIMODE_IN_COVER_FOLLOWING && !EntityFromHandleValue(m_followed))
        PostAIMessage(m_owner, "AStar_LostFollowTarget");
    return 0;
}

int AIData::FaceTargetHandler(float dt) {
    FaceEntity(GetTarget(), dt);
    return 0;
}

// The handle is resolved on every call, and if it yields no entity, FaceEntity does nothing.
int AIData::FaceEntityHandler(float dt) {
    FaceEntity(EntityFromHandleValue(m_faceEntity), dt);
    return 0;
}
