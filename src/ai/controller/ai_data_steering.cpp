// Path following and steering of the AI controller: the steering point
// that runs ahead of the character along its path or spline, the turning
// toward it, and the avoidance of walls and people read from the probes
// that the character's own movement leaves in its contact record.

#include "ai/cover/ai_cover_services.h"
#include "ai/controller/ai_data.h"
#include "ai/controller/ai_messages.h"
#include "ai/services/ai_spline_services.h"
#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "framework/rw_utilities.h"
#include "platform/rw/rw_frame.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr std::uint32_t kFlagAvoidObstacles = 0x1;
constexpr std::uint32_t kFlagBlockProbe = 0x4;
constexpr std::uint32_t kFlagNoTurn = 0x400;
constexpr std::uint32_t kFlagVehicleNode = 0x800;
constexpr std::uint32_t kFlagStrafe = 0x8000;
constexpr std::uint32_t kFlagAvoidEntities = 0x40000;
constexpr std::uint32_t kFlagStrafeStep = 0x800000;
// The three avoidance bits together: 0x1, 0x40000 and 0x800000. One of them is enough to make
// TurnAndMove read the contact record.
constexpr std::uint32_t kFlagProbes = 0x840001;
constexpr std::uint32_t kFlagDefendFollowsMove = 0x1000000;
constexpr std::uint32_t kFlagBlockNotice = 0x2000000;
constexpr std::uint32_t kEntityWorldCollision = 0x20;
constexpr std::uint32_t kEntityFlag80 = 0x80;
constexpr std::uint32_t kKindSoldier = 0x20;

RwV3d Sub(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Add(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Scale(const RwV3d& a, float s) { return RwV3d{a.x * s, a.y * s, a.z * s}; }
float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Len2(const RwV3d& a) { return Dot(a, a); }
RwV3d Flat(const RwV3d& a) { return RwV3d{a.x, 0.0f, a.z}; }
// The y part of a x b.
float CrossY(const RwV3d& a, const RwV3d& b) { return a.z * b.x - a.x * b.z; }

// Normalised; zero below the squared length 1e-8, so that no NaN leaves.
RwV3d Unit(const RwV3d& v) {
    const float l2 = Len2(v);
    if (!(l2 >= 1e-8f)) return RwV3d{0.0f, 0.0f, 0.0f};
    return Scale(v, 1.0f / std::sqrt(l2));
}
// Normalised when above the threshold, else left as it is.
RwV3d UnitAbove(const RwV3d& v, float threshold) {
    const float l2 = Len2(v);
    return l2 > threshold ? Scale(v, 1.0f / std::sqrt(l2)) : v;
}
// Degrees from the x axis toward the z axis: a direction along +x gives 0, one along +z gives 90.
// Height plays no part, and a zero vector gives 0.
float Yaw(const RwV3d& v) { return std::atan2(v.z, v.x) * kRadToDeg; }

// The two marks are kept apart elsewhere, but either one is enough to stop the steering from
// turning the owner.
bool Blocked(const AIData* ai) { return ai->m_pathBlocked != 0 || ai->m_blockedNotice != 0; }

// The node of a path entry; none past the graph.
PathGraphNode* EntryNode(const PathRequest* path, int entry) {
    // Checks the index against the array, not against the length of the path, so the cursor has to
    // be kept within the length by the callers.
    if (entry < 0 || entry >= kPathRequestEntries) return nullptr;
    return PathGraph::GetNode(path->path[entry]);
}

// A living end entity wins over the stored point, so the end of the path moves along with it. Once
// the handle no longer resolves, the stored point takes over.
RwV3d EndOf(const PathRequest* path) {
    if (GameEntity* e = EntityFromHandleValue(path->endEntity))
        if (const RwV3d* at = e->GetPosition()) return *at;
    return path->endPoint;
}

// A point's distance from the segment a-b, on the ground plane.
float FlatDistanceToSegment(const RwV3d& p, const RwV3d& a, const RwV3d& b) {
    const RwV3d ab = Flat(Sub(b, a)), ap = Flat(Sub(p, a));
    const float l2 = Len2(ab);
    // The clamp keeps the foot of the perpendicular on the segment, so beyond an end the distance
    // is taken to that end. A segment without length is treated as the point a.
    const float t = l2 > 0.0f ? std::clamp(Dot(ap, ab) / l2, 0.0f, 1.0f) : 0.0f;
    return std::sqrt(Len2(Sub(ap, Scale(ab, t))));
}

RwV3d Raised(const RwV3d& p, float by) { return RwV3d{p.x, p.y + by, p.z}; }

// A vector taken into a frame's own axes (the inverse of its rotation).
RwV3d IntoFrame(const RwV3d& v, const RwMatrix* m) { return RwV3d{Dot(v, m->right), Dot(v, m->up), Dot(v, m->at)}; }

// The facing matrix turned about the up axis by degrees (positive raises
// the yaw).
void TurnYaw(RwMatrix* m, float degrees) {
    const float yaw = (Yaw(m->at) + degrees) / kRadToDeg;
    const RwV3d at{std::cos(yaw), 0.0f, std::sin(yaw)};
    // Copied out first because MatrixLookAt writes into the same matrix. The new direction has no
    // height part, so a tilt in the old facing is lost.
    const RwV3d pos = m->pos;
    MatrixLookAt(m, &pos, &at);
}

const ContactRecord* RecordOf(GameEntity* owner) { return owner ? owner->GetContactRecord() : nullptr; }

}  // namespace

// --- Turn rate ---

// The rate turns the owner in its next move: the move adds this frame's
// share to its rotation about the up axis (characters damp away any
// angular velocity of their own).
void AIData::SetOwnerTurnRate(float rate) {
    // A rate that is not finite is dropped and the earlier one stays. The share is assigned, not
    // added, so of several calls in one frame the last one counts.
    if (!m_owner || !std::isfinite(rate)) return;
    m_turnRate = rate;
    m_owner->m_move.m_extraRotation.y = rate * FrameTime;
}
float AIData::OwnerTurnRate() const { return m_turnRate; }

// --- Following a path ---

void AIData::StartFollowingPath(PathRequest* source, int shortcut) {
    m_modeDistanceActive = 1;
    m_keepPath = 1;
    // Restarting the active path passes m_activePath itself, and then there is nothing to copy.
    if (source != &m_activePath) m_activePath = *source;
    PathRequest* p = &m_activePath;
    p->astar.pathCapacity = kPathRequestEntries;
    const int length = std::clamp(p->astar.pathLength, 0, kPathRequestEntries);
    // The cursor is one more than the index of the entry being walked to, and the entries are
    // walked from the highest index down. A path of 4 starts with cursor 4 at entry 3, goes on to
    // 2, 1 and 0, and then to endPoint.
    p->cursor = length;
    p->finalPoint = 0;
    p->skipEarlyEnd = 0;
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    if (!at) return;
    const RwV3d owner = *at;
    // A path without entries has no node to walk to.
    if (length == 0) {
        p->cursor = 0;
        return;
    }
    if (length >= 2) {
        // Scanned from index 0, the far end, so the first entry in a clear line is also the one
        // that skips the most of the path. Entries more than 150 above or below are left out.
        if (shortcut && !(m_owner->StateFlags() & kEntityFlag80)) {
            for (int i = 0; i < length; ++i) {
                PathGraphNode* n = EntryNode(p, i);
                if (!n || std::fabs(n->position.y - owner.y) > 150.0f) continue;
                if (PathGraph::SegmentClear(&owner, &n->position, 0x20000)) {
                    p->cursor = i + 1;
                    break;
                }
            }
        } else {
            // Without the shortcut the walk joins at the nearest entry. At equal distance the
            // strict comparison keeps the one found first, which is the earlier on the way.
            int nearest = -1;
            float best = 0.0f;
            for (int i = length - 1; i >= 0; --i) {
                PathGraphNode* n = EntryNode(p, i);
                if (!n || std::fabs(n->position.y - owner.y) > 150.0f) continue;
                const float d2 = DistanceSquared(&owner, &n->position);
                if (nearest < 0 || d2 < best) {
                    nearest = i;
                    best = d2;
                }
            }
            if (nearest >= 0 && nearest != p->cursor - 1) {
                const RwV3d from = Raised(owner, m_owner->m_halfHeight - 50.0f);
                // If the line to the nearest entry is not clear, the cursor stays at the start of
                // the path.
                if (PathGraph::SegmentClear(&from, &EntryNode(p, nearest)->position, 0x20000)) p->cursor = nearest + 1;
            }
        }
    }
    PathGraphNode* node = EntryNode(p, p->cursor - 1);
    if (!node) {
        // An entry that names no node of the graph ends the walk.
        p->cursor = 0;
        return;
    }
    PathGraphNode* afterNode = p->cursor >= 2 ? EntryNode(p, p->cursor - 2) : nullptr;
    // The point that follows the node: the next entry, or the end point when the node is the last
    // one.
    const RwV3d after = p->cursor >= 2 ? (afterNode ? afterNode->position : node->position) : p->endPoint;
    const RwV3d ownerDir = Unit(Flat(Sub(node->position, owner)));
    const RwV3d seg = Flat(Sub(after, node->position));
    // A node that lies on the point after it gives no direction, so the way from the owner to the
    // node stands in for it.
    const RwV3d segDir = Len2(seg) > 0.01f ? Unit(seg) : ownerDir;
    const RwV3d toNode = Flat(Sub(node->position, owner));
    const bool passed = Len2(toNode) < p->arrivalThreshold + 10.0f ||
                        (Dot(ownerDir, segDir) < 0.0f &&
                         FlatDistanceToSegment(owner, node->position, after) < m_owner->m_radius);
    // On the last entry the cursor stays at 1 and finalPoint is raised instead, because
    // FollowPathStep takes a cursor of 0 as a finished walk.
    auto pass = [&]() {
        p->segmentDir = segDir;
        if (p->cursor == 1) {
            p->finalPoint = 1;
            p->nextPoint = EndOf(p);
        } else {
            --p->cursor;
            p->nextPoint = after;
        }
    };
    if (passed) {
        pass();
    } else {
        const RwV3d from = Raised(owner, 2.0f * m_owner->m_halfHeight - 50.0f);
        // A node that has not been passed is still skipped when the owner can go straight to the
        // point after it, which cuts the first corner.
        if (PathGraph::SegmentClear(&from, &after, 0x30000)) {
            pass();
        } else {
            p->segmentDir = ownerDir;
            p->nextPoint = node->position;
        }
    }
    // UpdateSteeringPoint works from the last m_movePoint and m_moveDir. Both are set from the
    // owner's place first, or the point would be carried on from the previous path.
    m_movePoint = owner;
    m_moveOrigin = owner;
    p->prevPoint = owner;
    m_moveDir = Unit(Sub(p->nextPoint, owner));
    UpdateSteeringPoint(&owner, &p->nextPoint, p);
    UpdateTurnDirection();
    // The marks of the last walk are removed before the new test; left standing, they would keep
    // the owner from turning toward the new path.
    SetPathBlocked(0);
    m_blockedNotice = 0;
    m_blockingEntity = 0;
    if (m_aiFlags & (kFlagBlockProbe | kFlagBlockNotice)) CheckPathBlocked(1, 260.0f, 300.0f);
}

// Returns 1 at the end of the path or when there is none, -1 when the owner stands at a cover node
// worth stopping for, and 0 while under way. An entry without a node gives 0 and sets the cursor
// to 0, so the next call gives 1.
int AIData::FollowPathStep(PathRequest* p) {
    if (p->cursor <= 0) return 1;
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    if (!at) return 0;
    const RwV3d owner = *at;
    // Ends the walk as soon as the end point is close in a straight line, whatever nodes are left;
    // skipEarlyEnd turns this off.
    if (!p->skipEarlyEnd && std::sqrt(DistanceSquared(&owner, &p->endPoint)) < p->arrivalThreshold) {
        p->prevPoint = p->nextPoint;
        p->nextPoint = EndOf(p);
        UpdateSteeringPoint(&owner, &p->nextPoint, p);
        m_turnPoint = p->nextPoint;
        SetTurnLocation(&AIData::m_turnPoint);
        p->cursor = 0;
        p->finalPoint = 1;
        return 1;
    }
    int result = 0;
    // On the last stretch an end entity is followed afresh at each step. The segment direction is
    // then a raw difference, which is why the arrival test is asked to normalise it.
    if (p->finalPoint) {
        GameEntity* end = EntityFromHandleValue(p->endEntity);
        if (end && end->GetPosition()) {
            p->prevPoint = p->nextPoint;
            p->nextPoint = *end->GetPosition();
            p->segmentDir = Sub(p->nextPoint, owner);
        } else {
            p->nextPoint = p->endPoint;
        }
        UpdateSteeringPoint(&owner, &p->nextPoint, p);
        SetTurnLocation(&AIData::m_movePoint);
        if (HasReachedPathPoint(p, &owner, &p->nextPoint, &p->segmentDir, end ? 1 : 0)) {
            p->cursor = 0;
            return 1;
        }
    } else {
        PathGraphNode* node = EntryNode(p, p->cursor - 1);
        if (!node) {
            p->cursor = 0;
            return 0;
        }
        p->prevPoint = p->nextPoint;
        p->nextPoint = node->position;
        // Tested with the steering point, which runs ahead of the owner, so the path moves on to
        // the next node before he gets there and he rounds the corner.
        if (HasReachedPathPoint(p, &m_movePoint, &node->position, &p->segmentDir, 0)) {
            const bool coverNode = node->Has(NODE_COVER | NODE_CORNER) || node->type == ePathNodeDoorSideClosedB ||
                                   node->type == ePathNodeDoorSideClosedA;
            GameEntity* target = GetTarget();
            // A good cover node holds the cursor where it is. The steering stays on the node until
            // the owner himself reaches it, and -1 then hands the decision to the caller.
            if (p->coverPath && coverNode && AICover::IsGoodAgainst(this, node, target, 1)) {
                if (HasReachedPathPoint(p, &owner, &node->position, &p->segmentDir, 0)) {
                    m_approachCover = node;
                    result = -1;
                }
            } else {
                --p->cursor;
                if (p->cursor > 0) {
                    PathGraphNode* following = EntryNode(p, p->cursor - 1);
                    if (!following) {
                        p->cursor = 0;
                        return 0;
                    }
                    p->prevPoint = p->nextPoint;
                    p->nextPoint = following->position;
                    // The direction runs from node to node, not from the owner, so the steering
                    // can pull him back onto the line of the path.
                    p->segmentDir = UnitAbove(Sub(p->nextPoint, node->position), 1e-4f);
                    if (node->Has(NODE_VEHICLE)) m_aiFlags |= kFlagVehicleNode;
                } else {
                    p->cursor = 0;
                    p->finalPoint = 1;
                    p->prevPoint = p->nextPoint;
                    p->nextPoint = EndOf(p);
                    const RwV3d seg = Sub(p->nextPoint, p->prevPoint);
                    // An end that lies on the last node has no direction of its own, so that of
                    // the last segment stays in use.
                    if (Len2(seg) > 0.01f) p->segmentDir = seg;
                    if (HasReachedPathPoint(p, &owner, &p->nextPoint, &p->segmentDir, 1)) return 1;
                    // Back to 1 so that the next call enters the finalPoint branch. Left at 0, the
                    // walk would end at the last node, short of the end point.
                    p->cursor = 1;
                }
            }
        }
        UpdateSteeringPoint(&owner, &p->nextPoint, p);
        SetTurnLocation(&AIData::m_movePoint);
    }
    // Facing.
    if ((m_owner->KindWord() & kKindSoldier) && (m_aiFlags & kFlagStrafe)) {
        // A strafing soldier moves one way and looks another: the movement direction is worked out
        // first, then the body is turned to the target.
        TurnAndMove(FrameTime);
        if (GameEntity* target = GetTarget()) {
            SetTurnLocation(target);
            FaceEntity(target, FrameTime);
        }
    } else if (!Blocked(this)) {
        TurnToFacePoint(&m_movePoint, FrameTime);
    }
    // Height: between the previous and the next point while climbing.
    const std::uint32_t both = kEntityWorldCollision | kEntityFlag80;
    // Applies when both state bits are set and time is running. Points of equal height take that
    // height directly, which also keeps the division by b - a from a zero.
    if ((m_owner->StateFlags() & both) == both && FrameTime > 0.0f) {
        const float a = p->prevPoint.y, b = p->nextPoint.y;
        float target = b;
        if (a != b) {
            const float t = std::max(0.0f, 1.0f - std::min(1.0f, std::fabs(b + 50.0f - owner.y) / std::fabs(b - a)));
            target = a + (b - a) * t;
        }
        if (RwFrame* frame = m_owner->GetRootFrame()) {
            const RwV3d up{0.0f, target - owner.y, 0.0f};
            RwFrameTranslate(frame, &up, rwCOMBINEPOSTCONCAT);
        }
    }
    return result;
}

int AIData::HasReachedPathPoint(PathRequest*, const RwV3d* position, const RwV3d* point, const RwV3d* direction,
                                int normalise) {
    // A point more than 70 above or below is not reached however near it is on the ground, which
    // keeps a node on another floor from being ticked off.
    if (std::fabs(point->y - position->y) > 70.0f) return 0;
    const float distance = std::sqrt(DistanceSquared(position, point));
    if (distance <= 64.0f) return 1;
    RwV3d d = Flat(*direction);
    const float l2 = Len2(d);
    if (l2 <= 0.01f) return 0;
    if (normalise) d = Scale(d, 1.0f / std::sqrt(l2));
    const RwV3d toPoint = Unit(Sub(*point, *position));
    // Behind counts as reached within 200. An owner walking along +x who is 100 past the point has
    // it at his back and is done with it; at 250 past he is not, and has to turn round.
    return Dot(d, toPoint) < 0.0f && distance < 200.0f ? 1 : 0;
}

// Keeps m_movePoint a distance L ahead of the owner on the way to next. It reads its own results
// of the last call, so it must be called with the same path from step to step or be set up anew as
// StartFollowingPath does.
void AIData::UpdateSteeringPoint(const RwV3d* ownerPos, const RwV3d* next, PathRequest* path) {
    const RwV3d O = *ownerPos, N = *next, S = m_movePoint;
    const float D = m_modeDistance;
    const RwV3d a = Unit(Sub(N, S));
    const RwV3d b = UnitAbove(Sub(S, O), 0.001f);
    const float d2 = Len2(Sub(S, O));
    const float ab = Dot(a, b);
    // The lead shrinks where the path bends. With D 300 it is 300 when the next point is straight
    // on, 225 at 45 degrees and 150 at a right angle, so the owner cuts less of a sharp corner.
    const float L = D * (ab * ab + 1.0f) * 0.5f;
    const float L2 = L * L;
    const float e = Dot(m_moveDir, b);
    // The point is still at least L away in the direction of movement, so the owner has not caught
    // up and nothing changes.
    if (d2 >= L2 && e > 0.0f) return;
    RwV3d s1 = S;
    // Far away but behind the owner, the point is no use as a start and is set anew from his place
    // toward N. Otherwise it moves on by what is missing: with L 150 and a distance of 90 it
    // advances sqrt(22500 - 8100) = 120.
    if (d2 > L2 && e < 0.0f)
        s1 = Add(O, Scale(Unit(Sub(N, O)), L));
    else if (d2 <= L2)
        s1 = Add(S, Scale(a, std::sqrt(L2 - d2)));
    // Closer to N than L, or beyond it, the point snaps to N so that it does not run off the end
    // of the segment.
    if (Len2(Sub(N, s1)) < L2 || Dot(Sub(N, s1), Sub(N, S)) < 0.0f) s1 = N;
    const RwV3d seg = path ? path->segmentDir : m_moveDir;
    // Across the segment on the ground. The shift of up to 100 along it brings the point back
    // toward the line through N; a point already on N has no direction to it and is not shifted.
    const RwV3d p = Unit(RwV3d{seg.z, 0.0f, -seg.x});
    s1 = Add(s1, Scale(p, 100.0f * Dot(p, Unit(Sub(N, s1)))));
    RwV3d s;
    // Within D of the next point the owner steers at the point itself, with its height. Farther
    // off, the aim is level with the owner and exactly L away.
    if (Len2(Sub(N, O)) < D * D) {
        s = N;
    } else {
        s = Add(O, Scale(Unit(Flat(Sub(s1, O))), L));
        s.y = O.y;
    }
    m_movePoint = s;
    m_moveOrigin = O;
    const RwV3d dir = Unit(Sub(s, O));
    // A steering point on top of the owner has no direction. Keeping the last one lets the next
    // call still tell ahead from behind.
    if (Len2(dir) > 0.0f) m_moveDir = dir;
    if (m_aiFlags & kFlagDefendFollowsMove) m_defendCentre = s;
}

void AIData::UpdateTurnDirection() {
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    const RwV3d* to = GetTurnLocation();
    if (!at) return;
    // Without a turn location of its own the owner looks where he is going.
    if (!to) to = &m_movePoint;
    m_turnDir = UnitAbove(Flat(Sub(*to, *at)), 1e-5f);
}

// --- Turning ---

void AIData::TurnAndMove(float f) {
    // Works out the direction of movement separately from the body's facing. The result is
    // m_turnDir in world axes and m_movementYaw in radians in the owner's own frame, where
    // straight ahead is half of pi.
    if (!m_owner) return;
    const RwV3d* at = m_owner->GetPosition();
    RwMatrix* world = m_owner->GetRootLTM();
    if (!at || !world) return;
    const RwV3d O = *at;
    const RwV3d d = UnitAbove(Flat(Sub(m_movePoint, O)), 1e-4f);
    RwMatrix desired;
    const RwV3d turn = UnitAbove(m_turnDir, 1e-4f);
    // Built from the direction of the last call, so the limited turns below add up from frame to
    // frame.
    MatrixLookAt(&desired, &O, &turn);
    const ContactRecord* record = RecordOf(m_owner);
    auto setFromDesired = [&]() {
        const RwV3d local = UnitAbove(IntoFrame(desired.at, world), 1e-4f);
        m_movementYaw = std::atan2(local.z, local.x);
        m_turnDir = desired.at;
    };
    if (record && (m_aiFlags & kFlagProbes)) {
        ContactRecord copy;
        // The record is sorted by the owner's real facing, but a strafing owner moves another way.
        // Sorting a copy by the desired facing makes ahead and beside mean the direction of
        // travel.
        ProbeObstacles(&desired, &copy, record);
        const float a = Dot(desired.right, d);
        const float h = WrapAngle180(Yaw(d));
        if ((m_aiFlags & kFlagStrafeStep) && (m_pathBlocked || !(m_aiFlags & (kFlagAvoidObstacles | kFlagAvoidEntities)))) {
            if (m_blockedNotice) return;
            float rate = 0.0f, heading = 0.0f;
            // Called for the blocked mark that it sets or lifts; the rate and heading are not
            // used, and the plain turn below does the turning.
            AvoidEntities(&copy, &desired, &m_movePoint, &m_turnDir, a, h, f, &rate, &heading);
            if (Blocked(this)) return;
        } else if (!Blocked(this)) {
            const int r = AvoidObstacles(&copy, &desired, &m_movePoint, &m_turnDir, a, h, f, nullptr);
            if (r != 0 && !Blocked(this)) {
                setFromDesired();
                return;
            }
        }
    }
    // The plain turn, at most 6 degrees a frame unit.
    if (!(f > 0.0f)) return;
    // With a frame of 2 units, a difference of 30 asks for 15 a unit, is held to 6 and turns by
    // 12. A difference of 9 asks for 4.5 and is closed in full.
    const float delta = AngleDifferenceDeg(Yaw(d), Yaw(m_turnDir));
    const float r = std::clamp(delta / f, -6.0f, 6.0f);
    TurnYaw(&desired, -r * f);
    setFromDesired();
}

// Tells whether the owner is blocked, after a fresh look at the people around. AvoidObstacles
// skips its tests once the owner is blocked, so a standing block needs a call such as this to be
// lifted.
int AIData::StrafeMoveStep() {
    if ((m_aiFlags & kFlagStrafe) || m_blockedNotice) return Blocked(this) ? 1 : 0;
    // With this bit set and the path open, AvoidObstacles makes the entity test itself.
    if (!m_pathBlocked && (m_aiFlags & kFlagAvoidEntities)) return Blocked(this) ? 1 : 0;
    if (m_blockedWhileStrafing) {
        TurnAndMove(FrameTime);
    } else if (ContactRecord* record = m_owner ? m_owner->GetContactRecord() : nullptr) {
        const RwV3d* at = m_owner->GetPosition();
        RwMatrix* world = m_owner->GetRootLTM();
        if (at && world) {
            RwV3d u = Unit(Flat(Sub(m_movePoint, *at)));
            const RwV3d raw = Sub(m_movePoint, *at);
            if (raw.x == 0.0f || raw.z == 0.0f) u = world->at;
            const float a = Dot(world->right, u);
            const float h = WrapAngle180(Yaw(u));
            float rate = 0.0f, heading = 0.0f;
            // Run on the owner's real record and facing, and for its effect on the blocked mark
            // alone: rate and heading are dropped.
            AvoidEntities(record, world, &m_movePoint, &u, a, h, FrameTime, &rate, &heading);
        }
    }
    return Blocked(this) ? 1 : 0;
}

// Returns 1 when the owner is as good as facing the direction, within 0.05 degrees a frame unit.
// It is 0 while he turns, when avoidance has taken over, and when turning is switched off.
int AIData::TurnTowards(const RwV3d* direction, const RwV3d* point, float f) {
    if (!m_owner || !direction) return 0;
    RwFrame* frame = m_owner->GetRootFrame();
    if (!frame) return 0;
    RwV3d v = Flat(*direction);
    v = Len2(v) > 1e-4f ? Scale(v, 1.0f / std::sqrt(Len2(v))) : RwV3d{0.0f, 0.0f, 0.0f};
    if (RwFrame* parent = RwFrameGetParent(frame)) {
        const float turn = (Yaw(RwFrameGetLTM(parent)->at) - 90.0f) / kRadToDeg;
        const float c = std::cos(turn), s = std::sin(turn);
        v = RwV3d{v.x * c - v.z * s, 0.0f, v.x * s + v.z * c};
    }
    const RwMatrix* m = RwFrameGetMatrix(frame);
    const float targetYaw = WrapAngle180(Yaw(v));
    const float currentYaw = Yaw(m->at);
    const float delta = AngleDifferenceDeg(targetYaw, currentYaw);
    const float a = Dot(m->right, v);
    // Posted before the no-turn bit is looked at, so the message also reaches an owner whose
    // turning is off.
    if (std::fabs(delta) > 30.0f) PostAIMessage(m_owner, "AIAction_Turn");
    if (m_aiFlags & kFlagNoTurn) return 0;
    if (!(m_aiFlags & kFlagStrafe)) {
        if (ContactRecord* record = m_owner->GetContactRecord()) {
            // A result other than 0 means that avoidance has set the turn rate or the owner is
            // blocked; setting a rate here as well would overwrite that.
            if (AvoidObstacles(record, m, point, &v, a, targetYaw, f, nullptr)) return 0;
        }
    }
    if (!(f > 0.0f)) return 0;
    const float rate = delta / f;
    // Above the limit the side on which the direction lies picks the sign, and straight behind,
    // where a is 0, turns with +6. A difference of 90 with f 1 starts at 6 a unit; once within the
    // limit, the rate is the one that closes the rest in this frame.
    if (std::fabs(rate) > 6.0f) {
        SetOwnerTurnRate(a < 0.0f ? -6.0f : 6.0f);
    } else if (std::fabs(rate) <= 0.05f) {
        SetOwnerTurnRate(rate);
        return 1;
    } else {
        SetOwnerTurnRate(rate);
    }
    return 0;
}

int AIData::TurnToFacePoint(const RwV3d* point, float f) {
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    if (!at || !point) return 0;
    const RwV3d d = Flat(Sub(*point, *at));
    return TurnTowards(&d, point, f);
}

float AIData::GetLocalYawAngleToPathPoint() {
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    RwMatrix* world = m_owner ? m_owner->GetRootLTM() : nullptr;
    if (!at || !world) return 0.0f;
    const RwV3d local = IntoFrame(Flat(Sub(m_movePoint, *at)), world);
    // Radians, measured from the owner's right: a point straight ahead gives half of pi, one to
    // the right gives 0.
    return std::atan2(local.z, local.x);
}

// --- Avoidance ---

void AIData::ProbeObstacles(const RwMatrix* facing, ContactRecord* copy, const ContactRecord* record) {
    // The last move's contacts, filed again by their direction from the
    // facing the owner would take.
    *copy = *record;
    // Set before the contacts are filed, because these axes are what the classifying has to go by.
    copy->forward = facing->at;
    copy->right = facing->right;
    ContactRecordReset(copy);
    // Read from record, since copy is being emptied and filled in this loop. A contact from a far
    // slot is passed on as far, so it does not turn into a near one by the change of facing.
    for (int k : {0, 2, 1, 3, 4, 7, 6, 5}) {
        const WallContactSlot& s = record->walls[k];
        if (!s.hit) continue;
        const RwV3d* corners[3] = {&s.vertices[0], &s.vertices[1], &s.vertices[2]};
        ClassifyWallContact(k < kWallSlotsFar ? 0 : 1, &s.centre, copy, &s.closest, corners, &s.normal);
    }
    for (int k : {0, 3, 2, 1}) {
        const EntityContactSlot& s = record->entities[k];
        // An entity that is gone since the last move is left out of the copy.
        if (GameEntity* e = s.hit ? EntityFromHandleValue(s.other) : nullptr)
            ClassifyEntityContact(e, &s.atomicCentre, &s.queryCentre, copy);
    }
}

// Chooses a heading H and a rate R from the near contacts and applies them through
// SetOwnerTurnRate. The yaw of the wanted direction is h, and a is its part along the right axis,
// negative to the left. A result of 0 leaves the turning to the caller.
int AIData::AvoidObstacles(ContactRecord* probes, const RwMatrix* M, const RwV3d* steeringPoint, const RwV3d* u,
                           float a, float h, float f, float* outHeading) {
    float H = 0.0f, R = 0.0f;
    int decided = 0;
    if (probes && m_owner && (m_owner->StateFlags() & kEntityWorldCollision)) {
        const RwV3d p = M->pos, F = M->at;
        // People come before walls: when AvoidEntities has decided on a turn or found the owner
        // blocked, the walls are not consulted.
        if ((m_aiFlags & kFlagAvoidEntities) && !Blocked(this))
            decided = AvoidEntities(probes, M, steeringPoint, u, a, h, f, &R, &H);
        const bool anyWall = probes->walls[0].hit || probes->walls[1].hit || probes->walls[2].hit || probes->walls[3].hit;
        if (!decided && (m_aiFlags & kFlagAvoidObstacles) && !Blocked(this) && anyWall) {
            RwV3d A[3] = {};
            bool set[3] = {};
            float q[3] = {1e37f, 1e37f, 1e37f};
            // Slot 0 is ahead, 1 the left side and 2 the right. In each the nearer of wall and
            // person counts, and a person's direction is the way from him to the owner. Wall
            // distances are squared, so they compare with Len2 directly.
            for (int k : {0, 2, 1}) {
                const WallContactSlot& wall = probes->walls[k];
                const EntityContactSlot& slot = probes->entities[k];
                GameEntity* e = slot.hit ? EntityFromHandleValue(slot.other) : nullptr;
                const RwV3d* ep = e ? e->GetPosition() : nullptr;
                if (ep) {
                    const RwV3d w = Sub(p, *ep);
                    if (!wall.hit || Len2(w) < wall.distance) {
                        A[k] = Unit(Flat(w));
                        set[k] = true;
                        q[k] = Len2(w);
                        continue;
                    }
                }
                if (wall.hit) {
                    A[k] = wall.normal;
                    set[k] = true;
                    q[k] = wall.distance;
                }
            }
            decided = 1;
            const bool sp = steeringPoint != nullptr;
            if (set[0]) {
                const float y = Yaw(A[0]);
                const float c0 = Dot(A[0], *u);
                // Closed in on three sides, the owner turns to face straight away from what is
                // ahead.
                if (set[2] && set[1]) {
                    H = y, R = 12.0f;
                } else if (set[2]) {
                    // The wanted direction may be kept if it leads to the open side and off both
                    // surfaces. Otherwise the turn runs along the front one: facing +z at a wall
                    // whose normal has yaw -90, with the right side closed, H is -180, which is to
                    // the left.
                    if (sp && a < 0.0f && c0 > 0.0f && Dot(A[2], *u) > 0.0f)
                        H = h, R = 6.0f;
                    else
                        H = y - 90.0f, R = 24.0f;
                } else if (set[1]) {
                    if (sp && a > 0.0f && c0 > 0.0f && Dot(A[1], *u) > 0.0f)
                        H = h, R = 6.0f;
                    else
                        H = y + 90.0f, R = 24.0f;
                } else if (sp && a != 0.0f && c0 > 0.0f) {
                    H = h, R = 6.0f;
                } else {
                    // The sign shows to which side the facing already leans along the wall, and
                    // the turn goes on that way. Head on, the product is 0 and y + 90 is taken.
                    H = CrossY(A[0], F) > 0.0f ? y - 90.0f : y + 90.0f;
                    R = 6.0f;
                }
            } else {
                int k = -1;
                // With both sides touched and nothing ahead the nearer one decides, and slot 2
                // wins a tie.
                if (set[2] && (!set[1] || q[2] <= q[1]))
                    k = 2;
                else if (set[1])
                    k = 1;
                if (k < 0) {
                    decided = 0;
                } else if (sp && Dot(A[k], *u) > 0.0f && ((k == 2 && a < 0.0f) || (k == 1 && a > 0.0f))) {
                    H = h, R = 6.0f;
                } else {
                    const float y = Yaw(A[k]);
                    H = CrossY(A[k], F) > 0.0f ? y - 90.0f : y + 90.0f;
                    R = 6.0f;
                }
            }
        }
    }
    // Without frame time there is no rate to compute, so the decision is dropped before the
    // division by f.
    if (!(f > 0.0f)) decided = 0;
    if (decided) {
        H = WrapAngle180(H);
        const float delta = AngleDifferenceDeg(H, Yaw(M->at));
        const float r = delta / f;
        // AvoidEntities hands back signed rates, so just the size of R is used and the sign comes
        // from the turn itself. A turn of 90 with f 1 and R 24 gives 24, a turn of 4 gives 4.
        SetOwnerTurnRate(std::fabs(r) <= 6.0f ? r : std::copysign(std::fabs(R), r));
        if (outHeading) *outHeading = H;
    }
    // A blocked owner reports 1 though no rate was set, so that the caller does not turn him on
    // its own account.
    return Blocked(this) ? 1 : decided;
}

// Chooses a way round the people in the near slots and reports the owner blocked or free. The
// result is 1 with rate and heading filled in for a turn. It is 0 both when nobody is near and
// when he is blocked, so callers ask Blocked to tell these apart.
int AIData::AvoidEntities(ContactRecord* probes, const RwMatrix* M, const RwV3d* steeringPoint, const RwV3d* u,
                          float a, float h, float, float* outRate, float* outHeading) {
    if (!probes || !m_owner) return 0;
    const RwV3d p = M->pos, F = M->at;
    const float g = Dot(F, *u);
    const float r = m_owner->m_radius;
    const bool X = (m_aiFlags & kFlagStrafeStep) != 0;
    const bool sp = steeringPoint != nullptr;
    GameEntity* e[4] = {};
    for (int k = 0; k < 4; ++k) {
        const EntityContactSlot& s = probes->entities[k];
        GameEntity* other = s.hit ? EntityFromHandleValue(s.other) : nullptr;
        // An entity without a position is dropped here, since the code below reads the position
        // without asking again.
        if (other && other->GetPosition()) e[k] = other;
    }
    auto inCover = [](GameEntity* x) {
        AIData* ai = x ? x->GetAIController() : nullptr;
        return ai && AICover::IsInCover(ai);
    };
    auto W = [&](int k) { return probes->walls[k].hit != 0; };
    auto D = [&](int k) { return probes->walls[k].distance; };
    enum { kGoOn, kBlocked, kTurn, kClear };
    int outcome = kGoOn;
    GameEntity* blocker = nullptr;
    float H = 0.0f, R = 0.0f;
    // Blocks the owner if he is in the strafe-step mode and x is not in cover, and then returns
    // true. It is the last term of the conditions below, whose empty branches mean that the
    // outcome is already set and no turn is chosen.
    auto check = [&](GameEntity* x) {
        if (X && !inCover(x)) {
            outcome = kBlocked;
            blocker = x;
            return true;
        }
        return false;
    };
    auto turn = [&](float heading, float rate) {
        outcome = kTurn;
        H = heading;
        R = rate;
    };
    // A direction away from an entity straight above or below has no
    // length: the way back along the facing stands for it.
    auto away = [&](GameEntity* x) {
        const RwV3d d = Unit(Flat(Sub(p, *x->GetPosition())));
        return Len2(d) > 0.0f ? d : RwV3d{-F.x, 0.0f, -F.z};
    };
    if (e[0]) {
        const RwV3d d = away(e[0]);
        const float y = Yaw(d);
        // The square of both radii together, to be compared with the squared wall distances: a
        // wall nearer than this leaves no room to pass the person.
        const float R2 = (r + e[0]->m_radius) * (r + e[0]->m_radius);
        if (e[2] && e[1]) {
            // With people ahead and on both sides the way out is back. Slot 7 and entity slot 3
            // stand for that way, and if it is closed too, the owner is blocked.
            if ((W(7) || e[3]) && !inCover(e[3]) && check(e[0])) {
            } else {
                turn(y, -12.0f);
            }
        } else if (e[2]) {
            // Far slot 4 is the wall ahead, 5 the one on the left and 6 the one on the right. A
            // person on the right leaves the left, so slot 5 is asked here and slot 6 in the
            // mirrored case below.
            if (W(5) && D(5) <= R2 && check(e[0])) {
            } else if ((g > 0.5f || (g > 0.0f && a > 0.0f)) && W(4) && D(4) < R2 && check(e[0])) {
            } else {
                turn(sp && a < 0.0f ? h : y - 90.0f, -6.0f);
            }
        } else if (e[1]) {
            if (W(6) && D(6) <= R2 && check(e[0])) {
            } else if ((g > 0.5f || (g > 0.0f && a < 0.0f)) && W(4) && D(4) < R2 && check(e[0])) {
            } else {
                turn(sp && a > 0.0f ? h : y + 90.0f, 6.0f);
            }
        } else if (sp && Dot(d, *u) > 0.0f && a != 0.0f) {
            turn(h, a > 0.0f ? 6.0f : -6.0f);
        } else {
            const float x = CrossY(d, F);
            // A side counts as closed by its own wall or by the one ahead. Outside the strafe-step
            // mode closed sides are ignored, and the owner turns without becoming blocked.
            const bool closed5 = (W(5) && D(5) <= R2) || (W(4) && D(4) <= R2);
            const bool closed6 = (W(6) && D(6) <= R2) || (W(4) && D(4) <= R2);
            if (x > 0.0f && (!closed5 || !X)) {
                turn(y - 90.0f, -6.0f);
            } else if (!closed6 || !X) {
                turn(y + 90.0f, 6.0f);
            } else if (W(4) && D(4) < R2) {
                // Positive when the wanted direction leads off the wall ahead. Then the side it
                // leans to may still be used if that side is open; otherwise there is no way out.
                const float qn = Dot(probes->walls[4].normal, *u);
                if (qn > 0.0f && a < 0.0f) {
                    if (W(5) && D(5) <= R2)
                        outcome = kBlocked, blocker = e[0];
                    else
                        turn(sp ? h : y + 90.0f, -6.0f);
                } else if (qn > 0.0f && a > 0.0f) {
                    if (W(6) && D(6) <= R2)
                        outcome = kBlocked, blocker = e[0];
                    else
                        turn(sp ? h : y - 90.0f, 6.0f);
                } else {
                    outcome = kBlocked, blocker = e[0];
                }
            } else if (x < 0.0f) {
                if (!closed5 || inCover(e[0]))
                    turn(y - 90.0f, -6.0f);
                else
                    outcome = kBlocked, blocker = e[0];
            } else if (x > 0.0f) {
                // A person in cover is no reason to stop, so the turn past him is taken although
                // the side is closed.
                if (!closed6 || inCover(e[0]))
                    turn(y + 90.0f, 6.0f);
                else
                    outcome = kBlocked, blocker = e[0];
            } else {
                outcome = kBlocked, blocker = e[0];
            }
        }
    } else {
        GameEntity* x = nullptr;
        int k = 0;
        // Nobody is ahead, so the nearer of the two at the sides decides, with slot 2 winning a
        // tie.
        if (e[2] && (!e[1] || probes->entities[2].distance <= probes->entities[1].distance))
            x = e[2], k = 2;
        else if (e[1])
            x = e[1], k = 1;
        if (!x) {
            outcome = kClear;
        } else {
            const float R2 = (r + x->m_radius) * (r + x->m_radius);
            // Passing someone at the side asks for less room than going round someone ahead: the
            // side walls are measured against the owner's own radius.
            const float r2 = r * r;
            const bool forward = k == 2 ? (g > 0.5f || (g > 0.0f && a > 0.0f)) : (g > 0.5f || (g > 0.0f && a < 0.0f));
            if (forward && W(4) && D(4) < R2 && check(x)) {
            } else if (sp && (k == 2 ? a < 0.0f : a > 0.0f)) {
                const int side = k == 2 ? 5 : 6;
                if (W(side) && D(side) < r2 && check(x)) {
                } else {
                    turn(h, k == 2 ? -6.0f : 6.0f);
                }
            } else {
                const RwV3d d = away(x);
                const float y = Yaw(d);
                // The turn follows the side to which the facing leans, as with walls, and the wall
                // on that same side is the one to ask.
                if (CrossY(d, F) > 0.0f) {
                    if (W(5) && D(5) < r2 && check(x)) {
                    } else {
                        turn(y - 90.0f, -6.0f);
                    }
                } else if (W(6) && D(6) < r2 && check(x)) {
                } else {
                    turn(y + 90.0f, 6.0f);
                }
            }
        }
    }
    if (outcome == kBlocked) {
        OnStrafeBlocked(blocker);
        return 0;
    }
    // Reached by a turn and by a clear way alike, so a block from an earlier frame is lifted in
    // both cases.
    OnStrafeUnblocked();
    if (outcome == kTurn) {
        if (outHeading) *outHeading = WrapAngle180(H);
        if (outRate) *outRate = R;
        return 1;
    }
    return 0;
}

// --- Splines ---

int AIData::FollowSpline(float, float L, float rho) {
    const AISplineServices& splines = GetAISplineServices();
    const RwV3d* at = m_owner ? m_owner->GetPosition() : nullptr;
    if (!at || !m_driveSpline || !splines.getPointAt) return 0;
    const RwV3d O = *at;
    RwV3d b = Flat(Sub(m_movePoint, O));
    const float b2 = Len2(b);
    b = UnitAbove(b, 1e-4f);
    const float e = Dot(b, m_moveDir);
    int result = 0;
    // The steering point is still ahead by at least L and stays where it is. Within rho the look
    // direction, scaled to L, is put into m_splineWork once; the zero test keeps it from being set
    // again before the point moves.
    if (e >= 0.0f && b2 >= L * L) {
        if (Len2(m_splineWork) == 0.0f && b2 < rho * rho) m_splineWork = Scale(m_splineLookDir, L);
    } else {
        const int n = splines.controlPoints ? splines.controlPoints(m_driveSpline) : 0;
        const int mode = splines.endMode ? (splines.endMode(m_driveSpline) & 3) : 0;
        float& t = m_driveSplineT;
        if (n >= 2) {
            const float segment = 1.0f / static_cast<float>(n - 1);
            // Closer to the end than one sample, the parameter goes to the end directly, so the
            // sample is not taken beyond it.
            if (t + 0.01f >= m_driveSplineEnd) {
                t = m_driveSplineEnd;
            } else {
                RwV3d S;
                splines.getPointAt(m_driveSpline, t + 0.01f, &S, &m_driveSplineMatrix);
                // The distance covered by 0.01 of the parameter converts L into a parameter step.
                // With L 200 and 50 covered, dt is 0.04. The cap, one segment times
                // m_driveSplineStep, holds it back where samples lie close together, and serves
                // alone when they coincide.
                const float dist = std::sqrt(Len2(Sub(S, m_movePoint)));
                const float cap = segment * m_driveSplineStep;
                const float dt = dist > 0.0f ? std::min(0.01f * L / dist, cap) : cap;
                t += dt;
                // A second point, 30 steps farther on, is left in m_modeStartPos; the clamp keeps
                // it on the spline.
                splines.getPointAt(m_driveSpline, std::clamp(t + 30.0f * dt, 0.0f, 1.0f), &m_modeStartPos,
                                   &m_driveSplineMatrix);
            }
        }
        bool arrived = false;
        if (t >= m_driveSplineEnd || (n < 2 && t >= 0.0f)) {
            t = m_driveSplineEnd;
            // End mode 1 starts again from the other end and does not arrive; mode 0 is the one
            // that ends the walk.
            if (mode == 1)
                t = 0.0f;
            else if (mode == 2)
                m_driveSplineStep = -m_driveSplineStep;
            else if (mode == 0)
                arrived = true;
        } else if (t < 0.0f) {
            t = 0.0f;
            if (mode == 1)
                t = m_driveSplineEnd;
            else if (mode == 2)
                m_driveSplineStep = -m_driveSplineStep;
            else if (mode == 0)
                arrived = true;
        }
        // With fewer than two control points nothing can be sampled, so the steering point stays
        // and only the arrival is reported.
        if (n < 2) {
            result = arrived ? 1 : 0;
        } else {
            const RwV3d old = m_movePoint;
            splines.getPointAt(m_driveSpline, t, &m_movePoint, &m_driveSplineMatrix);
            if (arrived) {
                // The steering point gets to the end before the owner does. The result is 1 from
                // then on, but the message waits until he is within 100 of the point or past it.
                if (e < 0.0f || DistanceSquared(&O, &m_movePoint) < 100.0f * 100.0f)
                    PostAIMessage(m_owner, "SplinePath_ArrivedATDestination");
                result = 1;
            } else {
                m_moveDir = UnitAbove(Flat(Sub(m_movePoint, old)), 1e-4f);
                // Has to follow the move of m_movePoint, from which the look direction is
                // measured. Clearing m_splineWork afterwards allows it to be set again from the
                // new direction.
                UpdateSplineLookDirection();
                m_splineWork = RwV3d{0.0f, 0.0f, 0.0f};
            }
        }
    }
    if (m_aiFlags & kFlagDefendFollowsMove) m_defendCentre = m_movePoint;
    return result;
}

// Looks one control point segment ahead of the steering point. With 5 points, step 1 and the
// parameter at 0.5, the point at 0.75 is used.
void AIData::UpdateSplineLookDirection() {
    const AISplineServices& splines = GetAISplineServices();
    const int n = m_driveSpline && splines.controlPoints ? splines.controlPoints(m_driveSpline) : 0;
    if (n < 2 || !splines.getPointAt) {
        m_splineLookDir = RwV3d{0.0f, 0.0f, 0.0f};
        return;
    }
    const int mode = splines.endMode ? (splines.endMode(m_driveSpline) & 3) : 0;
    const float step = m_driveSplineStep / static_cast<float>(n - 1);
    float u = m_driveSplineT + step;
    // Past the end the look goes on as the end mode says. With end 1, step 0.25 and the parameter
    // at 0.9, mode 1 looks at 0, mode 2 back at 0.75, and the others at the end itself.
    if (u > m_driveSplineEnd)
        u = mode == 1 ? 0.0f : (mode == 2 ? m_driveSplineEnd - step : m_driveSplineEnd);
    else if (u < 0.0f)
        u = mode == 1 ? 1.0f : (mode == 2 ? -step : 0.0f);
    RwV3d point;
    splines.getPointAt(m_driveSpline, u, &point, &m_driveSplineMatrix);
    // Flat, so slopes do not tilt the look. A point that coincides with the steering point leaves
    // a vector of almost no length.
    m_splineLookDir = UnitAbove(Flat(Sub(point, m_movePoint)), 1e-4f);
}
