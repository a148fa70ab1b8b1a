// Defend areas and following: the sphere or upright cylinder an AI keeps
// to, moved with its anchor every frame, and the entity it follows, freely
// or along a spline.

#include "ai/controller/ai_data.h"
#include "ai/controller/ai_messages.h"
#include "ai/services/ai_spline_services.h"
#include "ai/perception/ai_vision.h"
#include "ai/paths/path_graph.h"
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "god/god_place.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d_ops.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using rwmath::Dot;
using rwmath::operator-;

namespace {

constexpr std::uint32_t kFlagDefendArea = 0x2000;
constexpr float kPlayerAnchorDrop = 120.0f;
// Horizontal distance an anchor must cover before UpdateTrackedPoint refreshes the facing and the
// tracked point, so small steps do not swing the facing about.
constexpr float kTrackStep = 500.0f;
constexpr float kSplineTrackStep = 100.0f;
constexpr float kSplineRaise = 40.0f;
constexpr float kCoverSearchRadius = 2500.0f;
constexpr std::uint32_t kUnturnedVelocityKinds = 0x80 | 0x40000;

float FlatLength2(const RwV3d& v) { return v.x * v.x + v.z * v.z; }

// Drops the height and scales to length 1: (3, 7, 4) has a squared flat length of 25 and gives
// (0.6, 0, 0.8). A vector with no horizontal part, or a NaN, gives zero instead of a division by
// zero.
RwV3d FlatUnit(const RwV3d& v) {
    const float l2 = FlatLength2(v);
    if (!(l2 > 0.0f)) return RwV3d{0.0f, 0.0f, 0.0f};
    const float s = 1.0f / std::sqrt(l2);
    return RwV3d{v.x * s, 0.0f, v.z * s};
}

// The entity's position, 120 lower for the player.
bool AnchorPoint(GameEntity* e, RwV3d* out) {
    const RwV3d* at = e ? e->GetPosition() : nullptr;
    if (!at) return false;
    *out = *at;
    if (e->AsPlayerEntity()) out->y -= kPlayerAnchorDrop;
    return true;
}

// Where the entity is going: its horizontal travel when faster than 5 (the
// velocity turned into the world unless it is already there), else its
// forward direction.
RwV3d TravelDirection(GameEntity* e) {
    RwV3d v = e->GetVelocity() ? *e->GetVelocity() : RwV3d{0.0f, 0.0f, 0.0f};
    v.y = 0.0f;
    if (std::sqrt(FlatLength2(v)) > 5.0f) {
        // A vector transform turns without adding the matrix's position. The turned velocity can
        // have a height again, so the length below is taken over all three axes.
        if (!(e->KindWord() & kUnturnedVelocityKinds))
            if (const RwMatrix* m = e->GetRootLTM()) RwV3dTransformVector(&v, &v, m);
        const float l2 = Dot(v, v);
        if (l2 > 0.0f) {
            const float s = 1.0f / std::sqrt(l2);
            return RwV3d{v.x * s, v.y * s, v.z * s};
        }
    }
    const RwV3d* f = e->GetForward();
    return f ? *f : RwV3d{0.0f, 0.0f, 1.0f};
}

// Zero stays zero, because two zero heights make the area a sphere. Other values below 50 become
// 50, so 20 gives 50 and 80 stays 80.
float LimitHeight(float h) { return h != 0.0f && h < 50.0f ? 50.0f : h; }

// The segment from a toward b meets the sphere at a positive fraction.
bool SegmentMeetsSphere(const RwV3d& a, const RwV3d& b, const RwV3d& centre, float radius) {
    // Solves |f + t*d| = radius for t. With a 10 from the centre, b at the centre and a radius of
    // 4, qa is 100, qb -200, qc 84 and root 80, so t0 is 0.6 and the answer is true. A segment
    // wholly inside the sphere has its roots outside 0 to 1 and gives false.
    const RwV3d d = b - a;
    const RwV3d f = a - centre;
    const float qa = Dot(d, d);
    if (!(qa > 0.0f)) return false;
    const float qb = 2.0f * Dot(f, d);
    const float qc = Dot(f, f) - radius * radius;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f) return false;
    const float root = std::sqrt(disc);
    const float t0 = (-qb - root) / (2.0f * qa), t1 = (-qb + root) / (2.0f * qa);
    return (t0 > 0.0f && t0 <= 1.0f) || (t1 > 0.0f && t1 <= 1.0f);
}

bool IsPlaceKind(int type) { return type == 44 || type == 45 || type == 46; }

// The named object of kind 44 or 46 (kind 45 has no flags).
GodNamedObject* NamedObject(GodAsset* asset) {
    if (!asset || (asset->GetType() != 44 && asset->GetType() != 46)) return nullptr;
    return static_cast<GodNamedObject*>(asset);
}

}  // namespace

void AIData::ResetCoverSearchState() {
    m_autoCoverRadius = kCoverSearchRadius;
    m_lastCoverSearchPos = RwV3d{0.0f, 0.0f, 0.0f};
}

// The checks come before the first write in both branches, so a false return leaves the earlier
// area as it was. The area is tied either to an entity by handle or to a placed object by id, with
// the other zeroed; UpdateDefendArea picks its source from that.
bool AIData::SetDefendArea(GodID object, float radius, float heightAbove, float heightBelow) {
    GodAsset* asset = GodAssetFind(object);
    if (!asset || !IsPlaceKind(asset->GetType())) return false;
    GodNamedObject* named = NamedObject(asset);
    if (named && (named->flags & GodNamedObject::kEntity)) {
        GameEntity* e = EntityFromHandleValue(static_cast<EntityHandle>(named->target));
        RwV3d anchor{};
        if (!AnchorPoint(e, &anchor)) return false;
        m_defendFacing = TravelDirection(e);
        m_defendCentre = anchor;
        m_defendPoint = anchor;
        StoreEntityHandle(&m_defendEntity, e);
        m_defendObjectId[0] = 0;
        m_defendObjectId[1] = 0;
        // A radius that clears the entity by less than 100 grows by 100: with an entity radius of
        // 60 the limit is 160, so 150 becomes 250 and 160 stays. AnchorPoint has already turned
        // away a null entity.
        if (radius < e->m_radius + 100.0f) radius += 100.0f;
    } else {
        GodPlace* place = GodAsPlace(asset);
        const RwV3d* at = place ? place->GetPosition() : nullptr;
        const RwV3d* facing = place ? place->GetDirection() : nullptr;
        if (!at || !facing) return false;
        m_defendCentre = *at;
        m_defendPoint = *at;
        m_defendFacing = *facing;
        m_defendEntity = 0;
        m_defendObjectId[0] = static_cast<std::int32_t>(object.first);
        m_defendObjectId[1] = static_cast<std::int32_t>(object.second);
    }
    m_defendKind = 3;
    m_aiFlags |= kFlagDefendArea;
    ResetCoverSearchState();
    m_defendRadius = radius;
    m_defendHeightAbove = LimitHeight(heightAbove);
    m_defendHeightBelow = LimitHeight(heightBelow);
    return true;
}

// With the handle and the id both zero, UpdateDefendArea finds nothing to track, so the area stays
// at this point until another call moves it.
void AIData::SetDefendAreaHere(const RwV3d& point, float radius, float heightAbove, float heightBelow) {
    m_defendRadius = radius;
    m_defendHeightAbove = LimitHeight(heightAbove);
    m_defendHeightBelow = LimitHeight(heightBelow);
    m_aiFlags |= kFlagDefendArea;
    const RwV3d* forward = m_owner ? m_owner->GetForward() : nullptr;
    m_defendFacing = forward ? *forward : RwV3d{0.0f, 0.0f, 1.0f};
    m_defendPoint = point;
    m_defendCentre = point;
    m_defendKind = 3;
    m_defendObjectId[0] = 0;
    m_defendObjectId[1] = 0;
    m_defendEntity = 0;
    ResetCoverSearchState();
}

// The centre, radius and heights keep their last values; only the flag tells that no area is in
// force.
void AIData::ClearDefendArea() {
    m_defendObjectId[0] = 0;
    m_defendObjectId[1] = 0;
    m_aiFlags &= ~kFlagDefendArea;
    m_defendEntity = 0;
    ResetCoverSearchState();
}

float AIData::DistanceToDefendCentre(const RwV3d& point) const {
    const RwV3d d = point - m_defendCentre;
    return std::sqrt(Dot(d, d));
}

bool AIData::IsWithinDefendArea(const RwV3d& point, float extra) const {
    const bool cylinder = m_defendHeightAbove != 0.0f || m_defendHeightBelow != 0.0f;
    return TestDefendArea(point, cylinder, m_defendHeightBelow, m_defendHeightAbove, extra);
}

// The stored heights decide between sphere and cylinder; below and above only set the band checked
// at the end. A cylinder tested with useHeights false has no top or bottom.
bool AIData::TestDefendArea(const RwV3d& point, bool useHeights, float below, float above, float extra) const {
    const bool cylinder = m_defendHeightAbove != 0.0f || m_defendHeightBelow != 0.0f;
    const RwV3d d = point - m_defendCentre;
    const float distance = std::sqrt(cylinder ? FlatLength2(d) : Dot(d, d));
    float r = m_defendRadius + extra;
    // A radius driven below zero falls back to the plain one: 300 with an extra of -400 is 300. A
    // nonzero extra also lifts the result to at least 200, so 150 with 20 gives 200, while 150
    // with no extra stays 150.
    if (r < 0.0f) r = m_defendRadius;
    if (r < 200.0f && extra != 0.0f) r = 200.0f;
    if (distance > r) return false;
    if (!cylinder || !useHeights) return true;
    return m_defendCentre.y - below < point.y && point.y < m_defendCentre.y + above;
}

// Returns 1 and moves the tracked point once the flat distance exceeds step; height alone does not
// count. With a step of 500, a move of 300 by 400 is exactly 500 and still returns 0. The
// direction runs from the old tracked point to the new one, so it is taken before tracked is
// overwritten.
int AIData::UpdateTrackedPoint(const RwV3d& newPos, RwV3d* dir, RwV3d* tracked, float step) {
    if (step == 0.0f) step = kTrackStep;
    const RwV3d d = newPos - *tracked;
    if (!(FlatLength2(d) > step * step)) return 0;
    *dir = FlatUnit(d);
    *tracked = newPos;
    return 1;
}

void AIData::UpdateDefendArea() {
    if (!(m_aiFlags & kFlagDefendArea)) return;
    // An entity that no longer resolves falls through to the id test, which finds zeros, and the
    // area stays where it last was.
    if (GameEntity* e = EntityFromHandleValue(m_defendEntity)) {
        RwV3d anchor{};
        if (!AnchorPoint(e, &anchor)) return;
        m_defendCentre = anchor;
        if (e == EntityFromHandleValue(m_registeredFollowed)) {
            m_defendFacing = *e->GetFollowDirection();
            m_defendPoint = *e->GetFollowPosition();
        } else {
            UpdateTrackedPoint(anchor, &m_defendFacing, &m_defendPoint, kTrackStep);
        }
        return;
    }
    if (!m_defendObjectId[0] && !m_defendObjectId[1]) return;
    GodAsset* asset = GodAssetFind(
        GodID{static_cast<std::uint32_t>(m_defendObjectId[0]), static_cast<std::uint32_t>(m_defendObjectId[1])});
    // An object that is not found or is of another kind ends the area altogether, whereas one
    // without a position just leaves it unmoved.
    if (!asset || !IsPlaceKind(asset->GetType())) {
        ClearDefendArea();
        return;
    }
    GodPlace* place = GodAsPlace(asset);
    const RwV3d* at = place ? place->GetPosition() : nullptr;
    if (!at) return;
    m_defendCentre = *at;
    UpdateTrackedPoint(*at, &m_defendFacing, &m_defendPoint, kTrackStep);
}

void AIData::RegisterEntityFollowed(GameEntity* e) {
    // Repeating the current entity changes nothing; otherwise the old one gives up its count
    // first.
    if (e == EntityFromHandleValue(m_registeredFollowed) && e) return;
    UnRegisterEntityFollowed();
    if (!e) return;
    e->UpdateFollowPoint();
    StoreEntityHandle(&m_registeredFollowed, e);
}

void AIData::UnRegisterEntityFollowed() {
    if (GameEntity* e = EntityFromHandleValue(m_registeredFollowed)) e->DecFollowCount();
    m_registeredFollowed = 0;
}

void AIData::SetCurrentEntityFollowed(GameEntity* e, int offset) {
    StoreEntityHandle(&m_followed, e);
    if (e) {
        if (e == EntityFromHandleValue(m_registeredFollowed)) {
            m_followDir = *e->GetFollowDirection();
            m_followPoint = *e->GetFollowPosition();
        } else {
            AnchorPoint(e, &m_followPoint);
            m_followDir = TravelDirection(e);
        }
        m_followOffset = offset;
    }
    // Drops any spline, so SetCurrentEntityFollowedOnSpline has to call this before it stores its
    // own spline fields.
    m_followSpline = nullptr;
    m_followSplineId[0] = 0;
    m_followSplineId[1] = 0;
}

bool AIData::SetCurrentEntityFollowedOnSpline(GameEntity* e, int mode, int offset, GodID splineId, float maxOff,
                                              float defendRadius) {
    GodNamedObject* named = NamedObject(GodAssetFind(splineId));
    const AISplineServices& splines = GetAISplineServices();
    if (!named || !(named->flags & GodNamedObject::kLevelObject) || !splines.fromName) return false;
    SplinePath* spline = splines.fromName(splineId);
    if (!spline) return false;
    SetCurrentEntityFollowed(e, offset);
    m_followSplineMaxOff = maxOff;
    m_followSplineMode = mode;
    m_followSplineId[0] = static_cast<std::int32_t>(splineId.first);
    m_followSplineId[1] = static_cast<std::int32_t>(splineId.second);
    m_followSpline = spline;
    const auto pointAt = [&](float t) {
        RwV3d p{};
        if (splines.getPointAt) splines.getPointAt(spline, t, &p, &m_driveSplineMatrix);
        return p;
    };
    // Starts from the point SetCurrentEntityFollowed left behind, which is then replaced by the
    // nearest point of the spline.
    m_followSplineT = splines.findClosestParameter ? splines.findClosestParameter(spline, &m_followPoint, 100, 1) : 0.0f;
    m_followSplinePoint = pointAt(m_followSplineT);
    m_followPoint = m_followSplinePoint;
    RwV3d dir{};
    // Mode 1 faces from the followed entity's spline point toward the owner's; other modes face
    // along the spline.
    if (mode == 1) {
        const RwV3d* mine = m_owner ? m_owner->GetPosition() : nullptr;
        const float t = mine && splines.findClosestParameter ? splines.findClosestParameter(spline, mine, 100, 1) : 0.0f;
        dir = pointAt(t) - m_followSplinePoint;
    } else if (m_followSplineT + 0.001f > 1.0f) {
        // Too near the end for a step forward, so the step is taken backward: at 0.9995 the
        // direction runs from 0.9985 to 0.9995.
        dir = m_followSplinePoint - pointAt(m_followSplineT - 0.001f);
    } else {
        dir = pointAt(m_followSplineT + 0.001f) - m_followSplinePoint;
    }
    m_followDir = FlatUnit(dir);
    m_followSplineDefendRadius = defendRadius;
    if (defendRadius > 0.0f) {
        SetDefendAreaHere(m_followSplinePoint, defendRadius, 0.0f, 0.0f);
        // Replaces the owner's forward direction, which SetDefendAreaHere has just stored.
        m_defendFacing = m_followDir;
    }
    return true;
}

bool AIData::IsFollowingOnSpline(GameEntity* e) const {
    GameEntity* followed = e ? e : EntityFromHandleValue(m_followed);
    return followed && m_followSpline;
}

void AIData::UpdateFollow() {
    GameEntity* e = EntityFromHandleValue(m_followed);
    if (!e || m_followSpline) return;
    if (e == EntityFromHandleValue(m_registeredFollowed)) {
        m_followDir = *e->GetFollowDirection();
        m_followPoint = *e->GetFollowPosition();
        return;
    }
    RwV3d anchor{};
    if (AnchorPoint(e, &anchor)) UpdateTrackedPoint(anchor, &m_followDir, &m_followPoint, kTrackStep);
}

void AIData::UpdateFollowOnSpline(GameEntity* e) {
    if (!IsFollowingOnSpline(e)) return;
    GameEntity* followed = e ? e : EntityFromHandleValue(m_followed);
    const AISplineServices& splines = GetAISplineServices();
    RwV3d anchor{};
    if (!AnchorPoint(followed, &anchor) || !splines.findClosestParameter) return;
    const float t = splines.findClosestParameter(m_followSpline, &anchor, 100, 1);
    RwV3d q{};
    if (splines.getPointAt) splines.getPointAt(m_followSpline, t, &q, &m_driveSplineMatrix);
    q.y += kSplineRaise;
    if (m_followSplineMaxOff > 0.0f) {
        const RwV3d d = anchor - q;
        // Being too far off the spline holds progress, unless the height gap is 200 or more. With
        // a limit of 300, an entity 400 away stops the update at a height gap of 50 but not at
        // 250.
        if (Dot(d, d) > m_followSplineMaxOff * m_followSplineMaxOff && std::fabs(d.y) < 200.0f) return;
    }
    // In mode 0 the point only advances: an entity that turns back leaves it where it was.
    if (m_followSplineMode == 0 && !(t > m_followSplineT)) return;
    m_followSplineT = t;
    m_followSplinePoint = q;
    UpdateTrackedPoint(q, &m_followDir, &m_followPoint, kSplineTrackStep);
    if (m_followSplineDefendRadius > 0.0f && (m_aiFlags & kFlagDefendArea)) {
        // The area is moved here because SetDefendAreaHere left it with no entity or object for
        // UpdateDefendArea to track.
        m_defendCentre = q;
        m_defendFacing = m_followDir;
        m_defendPoint = m_followPoint;
    }
    // In mode 0 the growth test above stops repeats at the same parameter; in other modes each
    // call that gets here past 0.9999 posts again.
    if (t > 0.9999f) PostAIMessage(m_owner, "FollowEntityOnSpline_ArrivedAtDestination");
}

bool AIData::CanSeeTargetFromDefendEdge() {
    if (!m_owner || !HasPursuePathToTarget()) return false;
    GameEntity* target = GetTarget();
    const float edge = m_defendRadius - 100.0f;
    if (!(edge > 0.0f)) return false;
    // Walked from its start (the last entry) toward its goal (entry 0).
    const PathGraphNode* inside = nullptr;
    const PathGraphNode* outside = nullptr;
    const int length = std::min(m_pursuePath.astar.pathLength, kPathRequestEntries);
    for (int i = length - 1; i >= 0; --i) {
        const PathGraphNode* node = PathGraph::GetNode(m_pursuePath.path[i]);
        if (!node) break;
        if (DistanceToDefendCentre(node->position) > edge) {
            outside = node;
            break;
        }
        inside = node;
    }
    if (!inside) return false;
    RwV3d view = inside->position;
    if (outside) {
        if (!SegmentMeetsSphere(outside->position, inside->position, m_defendCentre, edge)) return false;
        const RwV3d along = inside->position - outside->position;
        const float length2 = Dot(along, along);
        if (length2 > 0.0f) {
            // Goes from the outside node toward the inside one by as much as the outside node
            // exceeds the edge: at 900 from the centre with an edge of 700, that is 200 units. The
            // inside node lies within the edge, so the step cannot overshoot it.
            const float s = (DistanceToDefendCentre(outside->position) - edge) / std::sqrt(length2);
            view = RwV3d{outside->position.x + along.x * s, outside->position.y + along.y * s,
                         outside->position.z + along.z * s};
        }
    }
    view.y += 2.0f * m_owner->m_halfHeight;
    RwV3d aim{};
    if (!target->GetTargetPoint(&aim, m_owner)) return false;
    return LineOfSightRayTest(&view, &aim, m_owner, target) != 0;
}
