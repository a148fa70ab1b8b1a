// The soldier's animation side: where its head is and where others aim, its
// five-way aim and movement blends, head tracking, the head skeleton that
// follows the body's, the hat, following an attach point, the dead
// soldier's weapon, its animation key events, the dodge test and drawing.
//
// The five animations of a five-way blend play as the first five slots of
// one layer of the body's AnimObject, which blends a layer's slots one
// after another by their weights: ApplyFiveWayWeights turns the wanted
// contribution of each into such a sequence.

#include "actors/soldiers/character_rig.h"
#include "actors/soldiers/soldier_entity.h"
#include "actors/soldiers/soldier_variants.h"
#include "ai/paths/path_graph_node.h"
#include "actors/vehicles/tank_entity.h"
#include "core/math_routines.h"
#include "core/name_hash.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"
#include "world/animation/attach_points.h"
#include "world/animation/entity_anim_services.h"
#include "world/banks/model_helpers.h"
#include "world/collision/world_collision_query.h"
#include "world/collision/world_line_query.h"
#include "world/entity/entity_handle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kBonePelvis = 1;
constexpr int kBoneChest = 113;
constexpr int kBoneNeck = 200;
constexpr int kBoneHeadView = 202;
constexpr int kBoneHead = 453;
// A corner or target whose depth is at or below this can't be divided by its depth, so the aim
// blend leaves it out.
constexpr float kCornerDepthLimit = 1e-6f;
// One over the square root of two. It scales the movement blend so that two neighbouring
// directions add up to exactly 1 on the diagonal.
constexpr float kDiagonal = 0.70710677f;
constexpr std::uint32_t kTriggerNotDrawn = 0x800;
constexpr std::uint32_t kDroppedWeaponMask = 0x20000;
constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;

RwV3d Add(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Sub(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Scale(const RwV3d& a, float k) { return RwV3d{a.x * k, a.y * k, a.z * k}; }
float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const RwV3d& v) { return std::sqrt(Dot(v, v)); }
// A vector of no length comes back as zero rather than dividing by zero, so callers can still test
// the result's length, as HeadTurn does.
RwV3d Unit(const RwV3d& v) {
    const float l = Length(v);
    return l > 0.0f ? Scale(v, 1.0f / l) : RwV3d{0.0f, 0.0f, 0.0f};
}

// Animation events carry floats as raw 32-bit words. Copying the bytes keeps the bit pattern,
// where a cast would convert the integer's value.
float AsFloat(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

RwV3d IntoWorld(const RwMatrix& m, const RwV3d& p) {
    return RwV3d{m.pos.x + p.x * m.right.x + p.y * m.up.x + p.z * m.at.x,
                 m.pos.y + p.x * m.right.y + p.y * m.up.y + p.z * m.at.y,
                 m.pos.z + p.x * m.right.z + p.y * m.up.z + p.z * m.at.z};
}

// The ring index of a play handle's layer, -1 when it does not play.
int LayerOf(const AnimObject* anim, std::int32_t handle) {
    // The low byte of a handle is its slot index. The whole handle is then compared with the
    // slot's own, so an old handle whose slot now holds another play gives -1 instead of the new
    // play's layer.
    if (!anim || handle == kNoPlayHandle) return -1;
    const int index = static_cast<int>(static_cast<std::uint32_t>(handle) & 0xFF);
    if (index >= anim->SlotCount()) return -1;
    const AnimPlaySlot& slot = anim->Slot(index);
    return slot.handle == handle ? slot.layer : -1;
}

bool InNewestLayer(const AnimObject* anim, std::int32_t handle) {
    // The test for a negative layer matters: a handle that no longer plays gives -1, which must
    // not match an object whose newest layer is also negative.
    const int layer = LayerOf(anim, handle);
    return layer >= 0 && layer == anim->NewestLayer();
}

// Drops the handles without stopping the plays themselves. An empty first handle is what makes the
// blend updates collect their animations again.
void Forget(std::int32_t plays[5]) {
    for (int i = 0; i < 5; ++i) plays[i] = kNoPlayHandle;
}

// Compares exactly, with no tolerance, because it serves as a mark for "nothing saved yet" and not
// as a geometric test. See UpdateDeadWeapon.
bool IsIdentity(const RwMatrix& m) {
    return m.right.x == 1.0f && m.right.y == 0.0f && m.right.z == 0.0f && m.up.x == 0.0f && m.up.y == 1.0f &&
           m.up.z == 0.0f && m.at.x == 0.0f && m.at.y == 0.0f && m.at.z == 1.0f && m.pos.x == 0.0f &&
           m.pos.y == 0.0f && m.pos.z == 0.0f;
}

using CharacterRig::NodeIndex;
using CharacterRig::SetFrameMatrix;

// The rotation (a unit quaternion) that turns +z onto the unit direction.
Quat TurnForwardOnto(const RwV3d& d) {
    // The cross product gives the axis and the sine, the dot product the cosine. For +x the axis
    // is +y, the sine 1 and the cosine 0, so half the angle is 45 degrees and the result is (0,
    // 0.707, 0, 0.707).
    const RwV3d z{0.0f, 0.0f, 1.0f};
    const float c = std::clamp(Dot(z, d), -1.0f, 1.0f);
    RwV3d axis = Cross(z, d);
    const float s = Length(axis);
    // Along the z axis the cross product vanishes and gives no axis to turn about. The same
    // direction needs no turn; the opposite one gets a half turn about y, the vertical.
    if (s < 1e-6f) return c > 0.0f ? Quat{0.0f, 0.0f, 0.0f, 1.0f} : Quat{0.0f, 1.0f, 0.0f, 0.0f};
    axis = Scale(axis, 1.0f / s);
    const float half = std::atan2(s, c) * 0.5f;
    const float k = std::sin(half);
    return Quat{axis.x * k, axis.y * k, axis.z * k, std::cos(half)};
}

// Angles about x (sideways), y (vertical) and z (forward) of a unit
// quaternion, in the usual form, and back.
RwV3d AnglesOf(const Quat& q) {
    // This is the sine of the angle about x. Rounding can push it slightly past 1, where asin
    // would give NaN, hence the clamp.
    const float sx = 2.0f * (q.w * q.x - q.y * q.z);
    const float x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    const float y = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const float z = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    return RwV3d{x, y, z};
}

Quat FromAngles(const RwV3d& a) {
    const float cx = std::cos(a.x * 0.5f), sx = std::sin(a.x * 0.5f);
    const float cy = std::cos(a.y * 0.5f), sy = std::sin(a.y * 0.5f);
    const float cz = std::cos(a.z * 0.5f), sz = std::sin(a.z * 0.5f);
    // y, then x, then z (the inverse of AnglesOf).
    return Quat{cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                cy * cx * cz + sy * sx * sz};
}

// Takes the angle in radians but the limit in degrees: Limit(1.0, 30) gives about 0.524, and the
// same bound holds on the negative side.
float Limit(float v, float degrees) { return std::clamp(v, -degrees * kDegrees, degrees * kDegrees); }

// Plays an animation on the head in a new layer.
void PlayOnHead(AnimObject* head, std::uint32_t key, float blendSeconds) {
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    // The lookup comes before the new layer, so a missing animation leaves the head's present
    // layers as they are instead of covering them with an empty one.
    if (!head || !FindAnimation(key, &clip, &events)) return;
    head->PushLayer(blendSeconds);
    head->Play(clip, key, 0, events, 0.0f, 1.0f, 1.0f);
}

// File-scope: a constant table (relocated pointers).
const std::uint32_t kIdleFace = Fnv1Hash32("FA_QO1A2K_IdleMask");

}  // namespace

// --- Bones, head and aim points ---

bool SoldierEntity::BoneMatrix(int id, RwMatrix* out) { return CharacterRig::BoneMatrix(*this, id, out); }

// Raises the root position by a multiple of the half-height picked by posture class: 0 takes the
// first factor, 1 the second, and any other class the prone one. Without a position it starts from
// the world origin.
RwV3d SoldierEntity::RootRaised(float standing, float crouched, float prone) {
    const RwV3d* p = GetPosition();
    RwV3d at = p ? *p : RwV3d{0.0f, 0.0f, 0.0f};
    const int posture = GetPostureClass();
    at.y += m_halfHeight * (posture == 0 ? standing : posture == 1 ? crouched : prone);
    return at;
}

// The bone is preferred. Without it the result keeps the root's axes, or identity axes, and its
// position is replaced by an estimate: with a half-height of 90 the head lies 180 above the root
// standing, 90 crouched and 45 prone.
void SoldierEntity::GetHeadMatrix(RwMatrix* out) {
    if (!out || BoneMatrix(kBoneHeadView, out)) return;
    if (const RwMatrix* root = GetRootLTM())
        *out = *root;
    else
        RwMatrixSetIdentity(out);
    out->pos = RootRaised(2.0f, 1.0f, 0.5f);
}

void SoldierEntity::GetHeadPosition(RwV3d* out) {
    if (!out) return;
    RwMatrix m;
    GetHeadMatrix(&m);
    *out = m.pos;
}

// Picks the point in order of preference: the cover's peek point, a bone, then a height estimated
// from the posture. It returns 0 only when there is nowhere to write the point.
int SoldierEntity::GetTargetPoint(RwV3d* out, GameEntity* shooter, int inCover) {
    if (!out) return 0;
    const PathGraphNode* cover = CoverNode();
    if (inCover && cover) {
        bool open = true;
        if (shooter) {
            RwV3d forward;
            const RwV3d* p = shooter->GetPosition();
            // The shooter must stand on the side the cover node faces, which is a positive dot
            // product with its direction. A shooter without a position, or a node without a
            // direction, counts as not facing, and the bone is used instead.
            open = p && PathGraphNodeDirection(cover, &forward) && Dot(Sub(*p, cover->position), forward) > 0.0f;
        }
        if (open) {
            *out = cover->GetPeekPoint();
            return 1;
        }
    }
    RwMatrix bone;
    // A soldier with a cover node is aimed at by the head and any other by the chest. This holds
    // even when the caller did not ask for the cover point.
    if (BoneMatrix(cover ? kBoneHead : kBoneChest, &bone)) {
        *out = bone.pos;
        return 1;
    }
    *out = RootRaised(1.0f, 0.5f, 0.25f);
    return 1;
}

// --- Five-way blends ---

void SoldierEntity::EnableFiveWayBlend(int on) {
    // Bit 1 marks the aim blend as wanted, but it works only once it also has a layer. A layer of
    // -1 means it waits: UpdateFiveWayBlendA does nothing until PlayAnim, or the test below, sets
    // it to 0, the newest layer.
    m_blendFlags = on ? (m_blendFlags | 1u) : (m_blendFlags & ~1u);
    Forget(m_blendAPlays);
    m_blendALayer = -1;
    // A set of animations being played now is the blend's at once.
    if (on && m_anim && m_anim->NewestLayer() >= 0 && (m_anim->Layer(m_anim->NewestLayer()).flags & kAnimLayerNew))
        m_blendALayer = 0;
}

void SoldierEntity::EnableFiveWayBlendAlt(int on) {
    // The same as for the aim blend, on bit 2. Clearing the running mark as well makes the first
    // update set its weights outright instead of easing from whatever the slots held.
    m_blendFlags = on ? (m_blendFlags | 2u) : (m_blendFlags & ~2u);
    Forget(m_blendBPlays);
    m_blendBLayer = -1;
    m_blendBRunning = 0;
    if (on && m_anim && m_anim->NewestLayer() >= 0 && (m_anim->Layer(m_anim->NewestLayer()).flags & kAnimLayerNew))
        m_blendBLayer = 0;
}

// Finds the pair of neighbouring corners that the target lies between. Result q stands for corners
// q - 1 and q, and 0 for the last and the first. The corners must run counterclockwise in the x-y
// plane.
int SoldierEntity::FiveWayQuadrant(const RwV3d corners[4], const RwV3d& t) {
    int q = 0;
    bool previousNegative = false;  // d(-1) counts as positive
    for (int i = 0; i < 4; ++i) {
        // Positive while the target is counterclockwise of the corner. With corners (1,1), (-1,1),
        // (-1,-1), (1,-1) and target (0,1) the signs are +, -, -, +, so the change at index 1
        // places it between the first two.
        const float d = corners[i].x * t.y - corners[i].y * t.x;
        const bool negative = d < 0.0f;
        // The last change from positive to negative wins. For target (0,-1) the signs are -, +, +,
        // -: index 0 is taken at first, then rightly replaced by 3.
        if (negative && !previousNegative) q = i;
        previousNegative = negative;
    }
    return q;
}

// Since each slot is blended over the result of those before it, a slot's real share is its weight
// times what the later slots leave. The weights are therefore worked out from the last slot back.
// Five equal shares of 0.2 become 1, 0.5, 0.333, 0.25 and 0.2 for slots 0 to 4.
void SoldierEntity::ApplyFiveWayWeights(AnimObject* anim, const std::int32_t plays[5], const float w[5], float k) {
    if (!anim) return;
    float weights[5];
    weights[4] = w[4];
    float keep = 1.0f - std::min(w[4], 1.0f);
    bool capped = w[4] >= 1.0f;
    if (capped) weights[4] = 1.0f;
    for (int i = 3; i >= 1; --i) {
        // A slot at full weight hides those before it, so they get 0. This also avoids dividing by
        // a remainder of zero.
        if (capped) {
            weights[i] = 0.0f;
            continue;
        }
        weights[i] = keep > 0.0f ? w[i] / keep : 0.0f;
        if (weights[i] >= 1.0f) {
            weights[i] = 1.0f;
            capped = true;
        }
        keep *= 1.0f - weights[i];
    }
    // The first slot is the base the others are laid over, so it takes full weight and its share
    // is whatever they leave.
    weights[0] = 1.0f;
    for (int i = 0; i < 5; ++i) {
        const float old = anim->GetWeight(plays[i]);
        // k is how far to move from the present weight to the wanted one: 1 sets it at once, while
        // 0.5 takes a weight of 0.2 halfway to 0.6, giving 0.4.
        anim->SetWeight(plays[i], weights[i] * k + old * (1.0f - k));
    }
}

namespace {

// The first five slots of the layer `back` layers behind the newest; false
// when the layer has fewer.
bool CollectPlays(const AnimObject* anim, int back, std::int32_t plays[5]) {
    PlayHandle after = 0;
    for (int i = 0; i < 5; ++i) {
        const PlayHandle h = anim->GetLayerPlayHandle(back, after);
        // Handles found so far stay in the array, so a caller that gets false must forget them.
        // Otherwise the first one would make the blend look as if it were running.
        if (h == kNoPlayHandle) return false;
        plays[i] = h;
        after = h;
    }
    return true;
}

// A blend whose first animation no longer plays in the newest layer ends.
bool BlendLost(const AnimObject* anim, const std::int32_t plays[5]) {
    // An empty first handle means the blend has not collected its animations yet. That is waiting,
    // not lost.
    return plays[0] != kNoPlayHandle && !InNewestLayer(anim, plays[0]);
}

}  // namespace

void SoldierEntity::UpdateFiveWayBlendA() {
    if (!m_anim || m_blendALayer < 0) return;
    if (BlendLost(m_anim, m_blendAPlays)) {
        m_blendFlags &= ~1u;
        Forget(m_blendAPlays);
        return;
    }
    // This setup runs once for each set of animations. It reads the directions from the clips'
    // events and converts them in place, so running it again on converted values would give wrong
    // corners.
    if (m_blendAPlays[0] == kNoPlayHandle) {
        // A blend missing its animations switches off.
        if (!CollectPlays(m_anim, m_blendALayer, m_blendAPlays)) {
            m_blendFlags &= ~1u;
            Forget(m_blendAPlays);
            return;
        }
        // A mirrored body aims its left and right the other way round, so the x of each direction
        // changes sign before the corner frame is built from them.
        const bool mirrored = (m_anim->m_flags & 4u) != 0;
        if (const AnimEvent* e = m_anim->FindEvent(m_blendAPlays[0], 5, 0.0f))
            m_aimOrigin = RwV3d{AsFloat(e->data[0]), AsFloat(e->data[1]), AsFloat(e->data[2])};
        for (int i = 0; i < 5; ++i) {
            if (const AnimEvent* e = m_anim->FindEvent(m_blendAPlays[i], 6, 0.0f))
                m_blendADirections[i] = RwV3d{AsFloat(e->data[0]), AsFloat(e->data[1]), AsFloat(e->data[2])};
            if (mirrored) m_blendADirections[i].x = -m_blendADirections[i].x;
        }
        // The corners in the frame that looks along the centre direction.
        const RwV3d forward = Unit(m_blendADirections[0]);
        // The frame is built from the world's vertical and the centre direction, so a corner's x
        // and y below measure sideways and upward from the centre aim.
        const RwV3d right = Unit(Cross(RwV3d{0.0f, 1.0f, 0.0f}, forward));
        const RwV3d up = Cross(forward, right);
        for (int i = 1; i < 5; ++i) {
            const RwV3d c = m_blendADirections[i];
            const RwV3d local{Dot(c, right), Dot(c, up), Dot(c, forward)};
            m_blendACornerFlat[i] = local.z <= kCornerDepthLimit ? 1 : 0;
            // Dividing by depth places the corner on a plane at distance 1, where x and y are
            // tangents of its angles. A corner at or behind the limit is marked flat instead and
            // keeps its raw direction.
            if (!m_blendACornerFlat[i]) m_blendADirections[i] = RwV3d{local.x / local.z, local.y / local.z, 1.0f};
        }
    }
    RwV3d t;
    GetAimPoint(&t);
    // Corners are counted from 0 here but play in slots 1 to 4. Quadrant 2 therefore means slots 2
    // and 3, and quadrant 0 wraps round to slots 4 and 1.
    const RwV3d* corners = &m_blendADirections[1];
    const int q = FiveWayQuadrant(corners, t);
    const int first = q == 0 ? 4 : q;
    const int second = q == 0 ? 1 : q + 1;
    // A corner or a target of no depth keeps last frame's weights.
    if (!m_blendACornerFlat[first] && !m_blendACornerFlat[second] && t.z > kCornerDepthLimit) {
        // Arc tangents turn the projected points into angles, so the blend follows the angle of
        // aim rather than distance on the plane. A corner at x = 1 lies at 45 degrees, and aiming
        // at 22.5 degrees sits halfway there, not at x = 0.5.
        const RwV3d centre{0.0f, 0.0f, 0.0f};
        const RwV3d a{std::atan(m_blendADirections[first].x), std::atan(m_blendADirections[first].y), 0.0f};
        const RwV3d b{std::atan(m_blendADirections[second].x), std::atan(m_blendADirections[second].y), 0.0f};
        const RwV3d p{std::atan(t.x / t.z), std::atan(t.y / t.z), 0.0f};
        float bary[3];
        // The three results are the shares of the centre and the two corners. Halfway from the
        // centre to the first corner they are 0.5, 0.5 and 0, and the two unused corners drop to
        // 0. If the call fails, the former weights stay.
        if (TriangleBarycentric(&centre, &a, &b, &p, bary)) {
            for (float& w : m_blendAWeights) w = 0.0f;
            m_blendAWeights[0] = bary[0];
            m_blendAWeights[first] = bary[1];
            m_blendAWeights[second] = bary[2];
        }
    }
    ApplyFiveWayWeights(m_anim, m_blendAPlays, m_blendAWeights, 1.0f);
}

void SoldierEntity::UpdateFiveWayBlendB() {
    if (!m_anim || m_blendBLayer < 0) return;
    if (BlendLost(m_anim, m_blendBPlays)) {
        m_blendFlags &= ~2u;
        Forget(m_blendBPlays);
        return;
    }
    // Collects the handles once, then works with them until another layer covers them. With fewer
    // than five animations in the layer the movement blend switches off.
    if (m_blendBPlays[0] == kNoPlayHandle) {
        if (!CollectPlays(m_anim, m_blendBLayer, m_blendBPlays)) {
            m_blendFlags &= ~2u;
            Forget(m_blendBPlays);
            return;
        }
        // The movement animations drive the root.
        for (const std::int32_t h : m_blendBPlays)
            m_anim->Slot(static_cast<int>(static_cast<std::uint32_t>(h) & 0xFF)).flags |= eAnimPlayExtractRoot;
        // The newly collected plays have no earlier blend weights worth easing from, so this
        // update sets them in full.
        m_blendBRunning = 0;
    }
    // Slots 1 and 2 share the cosine by its sign, slots 3 and 4 the sine. At angle 0 slot 1 gets
    // 0.707 and the centre 0.293; at 45 degrees slots 1 and 3 get 0.5 each and the centre nothing.
    const float u = std::cos(m_moveAngle), v = std::sin(m_moveAngle);
    float w[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    w[u > 0.0f ? 1 : 2] = u != 0.0f ? std::fabs(u) * kDiagonal : 0.0f;
    w[v > 0.0f ? 3 : 4] = v != 0.0f ? std::fabs(v) * kDiagonal : 0.0f;
    // The centre takes the rest. The absolute sine and cosine add up to at most the square root of
    // two, which the scaling above turns into 1, so apart from rounding this does not go below
    // zero.
    w[0] = 1.0f - w[1] - w[2] - w[3] - w[4];
    // Easing halves the distance to the wanted weights at each update, whatever the time step, and
    // is held back on the first one.
    const bool ease = m_blendBRunning && GetSoldierVariants().easeMovementBlend;
    ApplyFiveWayWeights(m_anim, m_blendBPlays, w, ease ? 0.5f : 1.0f);
    m_blendBRunning = 1;
}

int SoldierEntity::UpdateAnimation(float dt) {
    // The weights are set before the base class updates the animation, so it works with this
    // frame's blend. A variant's own aim blend replaces the usual one entirely; the movement blend
    // runs in either case.
    if (m_blendFlags & 1u) {
        if (const SoldierVariants& v = GetSoldierVariants(); v.fiveWayBlend)
            v.fiveWayBlend(*this);
        else
            UpdateFiveWayBlendA();
    }
    if (m_blendFlags & 2u) UpdateFiveWayBlendB();
    return GameEntity::UpdateAnimation(dt);
}

int SoldierEntity::PlayAnim(std::uint32_t key, int mirrored, int newLayer, int lock, float blendSeconds, float weight,
                            float speed) {
    // Another animation of a set being played goes in unchanged.
    const bool inSet = m_anim && m_anim->NewestLayer() >= 0 &&
                       (m_anim->Layer(m_anim->NewestLayer()).flags & kAnimLayerNew) != 0;
    // A new set begins. This runs before the base call, so a waiting blend is tied to the
    // animation about to play. A blend that already collected its plays is being replaced and
    // switches off, while one that has a layer but no handles yet stays on.
    if (newLayer || !inSet) {
        if (m_blendFlags & 1u) {
            if (m_blendALayer == -1)
                m_blendALayer = 0;
            else if (m_blendAPlays[0] != kNoPlayHandle) {
                m_blendFlags &= ~1u;
                Forget(m_blendAPlays);
            }
        }
        if (m_blendFlags & 2u) {
            if (m_blendBLayer == -1)
                m_blendBLayer = 0;
            else if (m_blendBPlays[0] != kNoPlayHandle) {
                m_blendFlags &= ~2u;
                Forget(m_blendBPlays);
            }
        }
    }
    return GameEntity::PlayAnim(key, mirrored, newLayer, lock, blendSeconds, weight, speed);
}

// --- Head tracking ---

void SoldierEntity::SetHeadTrack(int on, int hold, float seconds) {
    // Bit 4 means tracking, 8 holding on through new layers and 16 fading out. Switching on
    // overwrites the whole word, while switching off only adds the fade and lets UpdateHeadTrack
    // clear the bits once it ends.
    if (on) {
        m_blendFlags = hold ? 12u : 4u;  // the five-way blends stop
        Forget(m_blendAPlays);
        Forget(m_blendBPlays);
    } else {
        m_blendFlags |= 16u;
    }
    // The running play goes with its handle: forgotten, it would hold the
    // head at its weight and keep a play slot until its layer ends.
    if (m_anim && m_headTrackPlay != kNoPlayHandle) m_anim->Stop(m_headTrackPlay);
    m_headTrackPlay = kNoPlayHandle;
    m_headTrackElapsed = 0.0f;
    // Time is kept in sixtieths of a second, the unit in which UpdateHeadTrack adds up dt: half a
    // second becomes 30.
    m_headTrackTime = seconds * 60.0f;
}

void SoldierEntity::UpdateHeadTrack(float dt) {
    // A newer layer has covered the tracking play. When holding, the handle is dropped and a new
    // play starts further down in the new layer, at the weight reached so far; otherwise tracking
    // ends here.
    if (m_headTrackPlay != kNoPlayHandle && !InNewestLayer(m_anim, m_headTrackPlay)) {
        m_headTrackPlay = kNoPlayHandle;
        if (!(m_blendFlags & 8u)) {
            m_blendFlags &= ~0x14u;
            return;
        }
    }
    if (!(m_blendFlags & 4u)) return;
    m_headTrackElapsed += dt;
    // A blend time that is not positive snaps at once.
    const float t = m_headTrackTime > 0.0f ? std::fmin(m_headTrackElapsed / m_headTrackTime, 1.0f) : 1.0f;
    const bool fading = (m_blendFlags & 16u) != 0;
    // The weight rises from 0 to 1 when switched on and falls from 1 to 0 when fading. With a time
    // of 30 and 15 elapsed, both stand at 0.5.
    m_headTrackWeight = fading ? 1.0f - t : t;
    if (fading && m_headTrackWeight <= 0.0f) {
        m_headTrackWeight = 0.0f;
        if (m_anim && m_headTrackPlay != kNoPlayHandle) m_anim->Stop(m_headTrackPlay);
        m_headTrackPlay = kNoPlayHandle;
        // Clears tracking, holding and fading together. If the tracking bit stayed set, the next
        // update would start the play again.
        m_blendFlags &= ~0x1Cu;
        return;
    }
    // A procedural play needs a layer to go into. Elapsed time has already been counted, so a play
    // that starts late joins at the weight it would have reached.
    if (!m_anim || m_anim->LayerCount() == 0) return;
    // It starts at weight 0 and gets its real weight on the next line.
    if (m_headTrackPlay == kNoPlayHandle) m_headTrackPlay = m_anim->PlayProcedural(HeadTrackCallback, 0.0f, 1.0f);
    if (m_headTrackPlay != kNoPlayHandle) m_anim->SetWeight(m_headTrackPlay, m_headTrackWeight);
}

void SoldierEntity::HeadTrackCallback(AnimObject* object, AnimInterpolator* interpolator, GameEntity* owner, int init) {
    SoldierEntity* self = owner ? owner->AsSoldierEntity() : nullptr;
    if (!self || !interpolator || !interpolator->pose || !object) return;
    // The bone id is looked up as a node index in this object's hierarchy. Without a head bone the
    // pose is left untouched.
    const int head = NodeIndex(object->Hierarchy(), kBoneHead);
    if (head < 0) return;
    AnimPose& pose = *interpolator->pose;
    // The pose holds the head bone alone: every other bone keeps the
    // layer's.
    pose.desc = AnimPoseDesc{};
    pose.desc.nodeCount = static_cast<std::uint8_t>(head + 1);
    pose.desc.rotationCount = 1;
    // The mask has one bit for each node, so this works for a head whose node index is below 64.
    // The node count above is one more than the index, so that the head is still inside the pose.
    pose.desc.rotationMask = 1ull << head;
    // No turn is the starting value, so the pose holds a valid rotation on the init call and also
    // when a bone matrix can't be had.
    pose.Rotation(head) = Quat{0.0f, 0.0f, 0.0f, 1.0f};
    if (init) return;
    RwMatrix neck, bone;
    if (!self->BoneMatrix(kBoneNeck, &neck) || !self->BoneMatrix(kBoneHead, &bone)) return;
    // The look point seen from the head, in the neck's axes.
    const RwV3d d = Sub(self->m_headLookPoint, bone.pos);
    const RwV3d local{Dot(d, neck.right), Dot(d, neck.up), Dot(d, neck.at)};
    pose.Rotation(head) = HeadTurn(local);
}

// Turns the direction into three angles, limits each on its own and builds the rotation again. A
// point straight to the side (+x) asks for 90 degrees about y and gets 75, which is (0, 0.609, 0,
// 0.793).
Quat SoldierEntity::HeadTurn(const RwV3d& direction) {
    const RwV3d d = Unit(direction);
    // A look point exactly at the head gives no direction, so the head stays straight.
    if (Length(d) == 0.0f) return Quat{0.0f, 0.0f, 0.0f, 1.0f};
    const RwV3d a = AnglesOf(TurnForwardOnto(d));
    return FromAngles(RwV3d{Limit(a.x, 30.0f), Limit(a.y, 75.0f), Limit(a.z, 10.0f)});
}

// --- Head skeleton, props, hat, attach point, the dead soldier's weapon ---

void SoldierEntity::HeadBoneOffsets(int count, const RwV3d* skinBones, const RwV3d* reference, const int* parents,
                                    float (*out)[4]) {
    CharacterRig::HeadBoneOffsets(count, skinBones, reference, parents, out);
}

void SoldierEntity::FollowAttachPoint() {
    // Once following fails the mark is cleared, and later calls do nothing until something sets it
    // again, such as mode 2 of event 2700.
    if (m_attached && !CharacterRig::FollowAttachPoint(*this, m_attachEntity, m_attachTag)) m_attached = 0;
}

void SoldierEntity::UpdateHat(float dt) {
    CharacterRig::UpdateHat(*this, m_hatClump.Get(), m_headClump.Get(), m_hatTag, &m_hatState, &m_hatVelocity,
                            m_hatSpinAxis, dt, CharacterRig::HatWallTurn::eUnitNormal);
}

void SoldierEntity::UpdateDeadWeapon(float dt) {
    if (!HasState(eEntityDead) || m_weaponDropped) return;
    SoldierTrigger* t = CreatingTrigger();
    // There must be something to drop, from the soldier's trigger or from its own fields. A count
    // of 0 or a type of -1 means no pickup.
    const bool due = (t && t->DropPickupCount() != 0 && t->DropPickupType() != -1) ||
                     (m_dropPickupType != -1 && m_dropPickupCount != 0);
    if (!due) return;
    RpClump* model = m_weapon.model.Get();
    RwFrame* f = model ? RpClumpGetFrame(model) : GetRootFrame();
    if (!f) return;
    // The weapon's hold matrix is reused here to remember where it was at the last update. While
    // it is still identity this is the first one, and start and end are the same point.
    RwMatrix& saved = m_weapon.holdMatrix;
    const bool fresh = IsIdentity(saved);
    const RwV3d end = RwFrameGetLTM(f)->pos;
    const RwV3d start = fresh ? end : saved.pos;
    const RwV3d d = Sub(end, start);
    const float length = Length(d);
    bool hit = false;
    if (length > 0.01f) {
        // Past both ends, so that a weapon falling through a floor is caught.
        const RwV3d u = Scale(d, 1.0f / length);
        // A weapon that moved from height 100 to 90 is tested from 150 down to 40.
        const RwLine line{Sub(start, Scale(u, 50.0f)), Add(end, Scale(u, 50.0f))};
        // Looks through the collision worlds of the loaded sections first and stops at the first
        // hit; the general line query is asked only when they give none. Just the fact of a hit
        // counts, not where it is.
        for (int slot = 0; slot < kSectionSlots && !hit; ++slot) {
            SegmentHit h;
            if (RpWorld* w = SlotCollisionWorld(slot))
                hit = WorldCollisionQuery(w, &line, &h, 1, kDroppedWeaponMask, eSurfaceSkipIfAny);
        }
        if (!hit) hit = WorldLineQuery(&line.start, &line.end, nullptr, nullptr, kDroppedWeaponMask, 0, 1) != 0;
    }
    if (hit || length <= 0.01f) {
        // Time adds up while the weapon barely moves or touches something. Past 8, in dt's units,
        // it is dropped where it is.
        m_restTime += dt;
        // The drop may take the weapon's model, and its frame, away.
        if (m_restTime > 8.0f) {
            DropWeapon(1);
            return;
        }
        if (hit) {
            if (fresh) {
                m_weaponDropped = 1;  // no pickup: it never lay anywhere
            } else {
                // The weapon goes back to its matrix from the last update, before the move that
                // hit something, so the pickup is dropped from there.
                SetFrameMatrix(f, saved);
                DropWeapon(1);
                return;
            }
        }
    }
    // Saved last, and only when nothing was dropped, as the start point for the next update.
    saved = *RwFrameGetMatrix(f);
}

// --- Events, dodging, drawing, gravity ---

int SoldierEntity::OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) {
    // While this flag is set, events are swallowed as handled, including those the base class
    // would take.
    if (Flag2(eFlag2Secondary21)) return 1;
    const EntityAnimServices& s = GetEntityAnimServices();
    switch (event) {
    case 1: {
        // A face of the head ended: back to the idle face.
        bool face = false;
        for (int i = 0; m_headAnim && i < m_headAnim->SlotCount() && !face; ++i)
            face = m_headAnim->Slot(i).handle != kNoPlayHandle && m_headAnim->Slot(i).key == key;
        // Body and head animations both report their end here. Only a key found in one of the
        // head's slots belongs to a face; the rest go to the base class.
        if (!face) return GameEntity::OnAnimationEvent(event, data, key);
        const AnimClip* clip = nullptr;
        const AnimEventList* events = nullptr;
        // The idle face does not start itself again when it ends. Any other face goes back to it
        // and resets the face state.
        if (key != kIdleFace && FindAnimation(kIdleFace, &clip, &events)) {
            PlayOnHead(m_headAnim, kIdleFace, 0.1f);
            m_faceState = 0;
        }
        return 1;
    }
    case 1302: {
        // The point is found from the first word, on the body or the head model, and the fourth
        // word goes to the particle service. Without a point or a service the event is still
        // handled.
        if (!data || !HasState(eEntityScanned)) return 1;
        RwMatrix at;
        const bool found = CharacterRig::ParticlePoint(*this, m_headClump.Get(), data[0], &at);
        if (found && s.spawnParticleSystem) s.spawnParticleSystem(&at, data[3]);
        return 1;
    }
    case 1900:
        if (const SoldierVariants& v = GetSoldierVariants(); v.grenadeEvent && data) return v.grenadeEvent(*this, data);
        return 1;
    case 2000:
        if (!data) return 1;
        // A first word of 0 stops firing. Values 1 to 3 ready the weapon, but only when the AI has
        // its fire word set; a second word of 0 is passed on as no data at all.
        if (data[0] == 0)
            SetFiring(0);
        else if (data[0] <= 3 && m_ai.m_fireWord)
            m_weapon.SetReady(1, data[1] ? &data[1] : nullptr);
        return 1;
    case 2400:
        if (!data) return 1;
        switch (data[0]) {
        case 0: EnableWeaponRender(0, 1); break;
        case 1: EnableWeaponRender(0, 0); break;
        case 2: EnableWeaponRender(1, 1); break;
        case 3: EnableWeaponRender(1, 0); break;
        case 4: SetPhysicsActive(1); break;
        case 5: SetPhysicsActive(0); break;
        default: break;
        }
        return 1;
    case 2500: {
        // The first word's bytes, low first: the mode (0 opens), the hatch,
        // its angle and its axis; the second word the target angle.
        GameEntity* attached = EntityFromHandle(&m_attachEntity);
        TankEntity* tank = attached ? attached->AsTankEntity() : nullptr;
        if (!data || !tank) return 1;
        // A first word of 0x015A0200 reads as mode 0 (open), hatch 2, angle 90 and axis 1.
        const int open = (data[0] & 0xFFu) == 0 ? 1 : 0;
        const int hatch = static_cast<int>((data[0] >> 8) & 0xFFu);
        // Both states are reduced to 0 or 1 and compared, so an event that asks for the state the
        // hatch already has does not set it again.
        if ((tank->GetHatchState(hatch) != 0 ? 1 : 0) != open)
            tank->SetHatchState(hatch, static_cast<float>((data[0] >> 16) & 0xFFu), static_cast<int>(data[0] >> 24), open,
                                AsFloat(data[1]));
        return 1;
    }
    case 2600: {
        if (!data) return 1;
        // The first word is the multiplier as a float and the third chooses who gets it: 0 the
        // soldier, 1 the vehicle it is attached to. A mode other than 0 or 1 changes the
        // multiplier but leaves all-round vision as it was.
        const int mode = static_cast<int>(data[1]);
        if (data[2] == 0) {
            SetVisionMultiplier(AsFloat(data[0]));
            if (mode == 0 || mode == 1) SetAllRoundVision(mode);
        } else if (data[2] == 1) {
            GameEntity* attached = EntityFromHandle(&m_attachEntity);
            if (VehicleEntity* vehicle = attached ? attached->AsVehicleEntity() : nullptr) {
                vehicle->SetVisionMultiplier(AsFloat(data[0]));
                if (mode == 0 || mode == 1) vehicle->SetAllRoundVision(mode);
            }
        }
        return 1;
    }
    case 2700:
        if (!data) return 1;
        // Modes 0 and 1 take and leave the remembered mounted weapon, at a
        // cover node or riding a vehicle.
        if ((data[0] == 0 || data[0] == 1) && EntityFromHandle(&m_mountedWeapon) &&
            (m_ai.m_currentCover || EntityFromHandle(&m_attachEntity))) {
            if (data[0] == 0) {
                // When taking the weapon fails, the call with 0 lets go of it, as mode 1 does.
                if (!AttachToMountedWeapon(1)) AttachToMountedWeapon(0);
            } else {
                AttachToMountedWeapon(0);
            }
        }
        // Modes 2 and 3 need no mounted weapon. They switch on and off the following that
        // FollowAttachPoint does.
        if (data[0] == 2) m_attached = 1;
        if (data[0] == 3) m_attached = 0;
        return 1;
    case 2900:
        if (!data) return 1;
        PlayOnHead(m_headAnim, data[0], 0.1f);
        // A state of 8 marks a face played by an event. The handling of its end above puts it back
        // to 0.
        m_faceState = 8;
        return 1;
    default: {
        // The base handling knows nothing of which object raised it.
        return GameEntity::OnAnimationEvent(event, data, key);
    }
    }
}

// Tells whether the soldier can dodge left (0), right (1), forward (2) or back (3). The sphere
// test's result is kept for each direction and reused until its cooldown runs out, while the shot
// test, if asked for, runs each time.
int SoldierEntity::GetDodgeDirection(int direction, int posture, int needShot) {
    if (direction < 0 || direction > 3 || HasState(eEntityNoSupport)) return 0;
    // The body's half-extent toward each side: left, right, forward, back.
    float clearance[4] = {56.0f, 56.0f, 35.5f, 35.5f};
    if (posture == 8 || posture == 43 || posture == 64) {
        clearance[0] = 115.8f;
        clearance[1] = 103.7f;
        clearance[2] = 35.5f;
        clearance[3] = 0.0f;
    } else if (posture == 7 || posture == 18 || posture == 42 || posture == 59 || posture == 63) {
        clearance[0] = clearance[1] = 68.8f;
        clearance[2] = clearance[3] = 0.0f;
    }
    const RwMatrix* root = GetRootLTM();
    if (!root) return 0;
    static const RwV3d kAxes[4] = {{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}};
    const RwV3d axis = kAxes[direction];
    // Measured from the root, not from the body's edge. A dodge to the left in an ordinary posture
    // is tested from 56 to 150 units out.
    const float reach = direction == 2 ? 200.0f : 150.0f;
    float height;
    RwMatrix pelvis;
    // The path is tested at pelvis height, which follows the animation; without that bone, at a
    // height estimated from the posture.
    if (BoneMatrix(kBonePelvis, &pelvis))
        height = pelvis.pos.y - root->pos.y;
    else
        height = RootRaised(1.0f, 0.5f, 0.25f).y - root->pos.y;
    const RwV3d localEnd{axis.x * reach, height, axis.z * reach};
    Dodge& d = m_dodge[direction];
    if (d.cooldown <= 0.0f) {
        // Set before the tests, so a refusal is kept for the cooldown just as a free path is.
        d.cooldown = 30.0f;
        const RwV3d from = IntoWorld(*root, RwV3d{axis.x * clearance[direction], height, axis.z * clearance[direction]});
        const RwV3d to = IntoWorld(*root, localEnd);
        if (m_ai.m_aiFlags & 0x2000) {
            // Keeping to its defend area: the end point must lie in it.
            const float dx = to.x - m_ai.m_defendCentre.x, dz = to.z - m_ai.m_defendCentre.z;
            // Compares squares on the ground plane, so height plays no part. The zero weight makes
            // later calls refuse as well while the cooldown lasts.
            if (dx * dx + dz * dz > m_ai.m_defendRadius * m_ai.m_defendRadius) {
                d.weight = 0.0f;
                return 0;
            }
        }
        // Starts as a wholly free path. What the sphere test leaves here is kept as the
        // direction's weight, and anything below 1 refuses the dodge until the next test.
        float free = 1.0f;
        const int blocked = MovingSphereTest(this, &from, &to, nullptr, &free, 0);
        d.weight = free;
        if (blocked) return 0;
    } else if (d.weight < 1.0f) {
        return 0;
    }
    if (needShot) {
        // The end point is given in the root's own axes at the root's height, not in the world and
        // not at pelvis height as for the sphere test.
        const RwV3d point{localEnd.x, 0.0f, localEnd.z};
        if (!CheckPostureTransition(&point, m_ai.GetTarget(), 1, nullptr, nullptr, -1)) return 0;
    }
    return 1;
}

int SoldierEntity::Render(RwCamera*) {
    // Returns 0 with nothing submitted when the creating trigger is marked as not drawn. A soldier
    // without a trigger is drawn.
    if (SoldierTrigger* t = CreatingTrigger(); t && (t->Flags() & kTriggerNotDrawn)) return 0;
    CharacterRig::SubmitModels(*this, m_headClump.Get(), m_hatClump.Get());
    return 1;
}

// Adds gravity to the vertical speed once per call, with no time step of its own, and returns 1
// when it did. A gravity of -2 adds -0.5 in air state 1 and -2 otherwise.
int SoldierEntity::ApplyGravity(MoveState* rec) {
    if (!HasState(eEntityGravity | eEntityWorldCollision) || (StateFlags() & (eEntityOnGround | eEntityNoSupport)))
        return 0;
    // Straight down in the world, and blown through the air at a quarter.
    rec->m_velocity.y += m_airState == 1 ? rec->m_gravity * 0.25f : rec->m_gravity;
    return 1;
}
