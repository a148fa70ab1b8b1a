/*
 * Keeps a character's body, head, hat and props together as one figure. At set-up, the head's bone
 * offsets are measured against a reference skeleton and its controller, body speed and hat tag are
 * chosen. After that, frames are set from the body's bone matrices, which can be read only while
 * the entity is marked as scanned; otherwise the root matrix stands in. AdvanceHead poses the head
 * from its own clip corrected by those offsets and by the body's head and neck keys. The caller
 * owns the hat's state and velocity, which UpdateHat reads and changes.
 */
#include "actors/soldiers/character_rig.h"

#include "actors/soldiers/character_tables.h"
#include "actors/projectiles/projectile_services.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rw_frame.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/animation/attach_points.h"
#include "world/banks/god_character_def.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"
#include "world/collision/world_collision_query.h"
#include "world/collision/world_line_query.h"
#include "world/entity/crt_random.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CharacterRig {

namespace {

constexpr int kHeadAnimKind = 0;
constexpr std::uint32_t kCheatFastAnim = 0x40;
constexpr std::uint32_t kCheatDoubleHeadSpeed = 0x1;
// Tried only when the hat finds no attach point on the head.
constexpr int kBoneHatFallback = 425;
constexpr int kBoneHeadMount = 452;
// The body and the head model number the same two bones differently: 453 and 200 on the body are
// 902 and 900 on the head.
constexpr int kBoneHead = 453;
constexpr int kBoneNeck = 200;
constexpr int kHeadBoneHead = 902;
constexpr int kHeadBoneNeck = 900;

// Scales by 2^-31. A draw close to 2^31 rounds up as a float, so the result can be exactly 1.
float Random01() { return static_cast<float>(CrtRand()) * (1.0f / 2147483648.0f); }

AnimInterpolator* HierarchyInterpolator(RpHAnimHierarchy* h) {
    return h ? static_cast<AnimInterpolator*>(RpHAnimHierarchyGetInterpolator(h)) : nullptr;
}

RpAtomic* FindSkin(RpAtomic* atomic, void* data) {
    if (RpSkin* skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic))) {
        *static_cast<RpSkin**>(data) = skin;
        // Returning null ends the clump's atomic walk, so the first skin found is the one kept.
        return nullptr;
    }
    return atomic;
}

// Every material of the clump's atomics at the alpha.
RpAtomic* SetAtomicAlpha(RpAtomic* atomic, void* data) {
    // The colour is changed in the material itself, so the alpha lasts until it is set again.
    const auto alpha = *static_cast<const std::uint8_t*>(data);
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    for (int k = 0; g && k < RpGeometryGetNumMaterials(g); ++k) {
        RpMaterial* m = RpGeometryGetMaterial(g, k);
        RwRGBA c = *RpMaterialGetColor(m);
        c.alpha = alpha;
        RpMaterialSetColor(m, &c);
    }
    return atomic;
}

void ClumpSetAlpha(RpClump* clump, std::uint8_t alpha) { RpClumpForAllAtomics(clump, SetAtomicAlpha, &alpha); }

// Takes the offsets off the head's animated bone positions, and copies the
// body's head and neck keys onto the head's.
void FollowBodyWithHead(RpClump* headClump, RpClump* bodyClump, const float (*offsets)[4]) {
    RpHAnimHierarchy* headH = headClump ? ClumpGetAnimHierarchy(headClump) : nullptr;
    AnimInterpolator* head = HierarchyInterpolator(headH);
    if (!head || !head->pose) return;
    AnimPose& pose = *head->pose;
    // The offsets come off the pose in place, so this must run once for each freshly sampled pose;
    // a second run would subtract them twice.
    for (int i = 0; i < pose.desc.nodeCount && i < kAnimMaxNodes && i < kHeadBones; ++i) {
        if (!pose.HasTranslation(i)) continue;
        Quat& t = pose.Translation(i);
        t.x -= offsets[i][0];
        t.y -= offsets[i][1];
        t.z -= offsets[i][2];
    }
    RpHAnimHierarchy* bodyH = bodyClump ? ClumpGetAnimHierarchy(bodyClump) : nullptr;
    AnimInterpolator* body = HierarchyInterpolator(bodyH);
    if (!body || !body->pose) return;
    // Each pair is a body bone id and the head bone id that takes its keys.
    const int pairs[2][2] = {{kBoneHead, kHeadBoneHead}, {kBoneNeck, kHeadBoneNeck}};
    for (const auto& pair : pairs) {
        const int from = NodeIndex(bodyH, pair[0]);
        const int to = NodeIndex(headH, pair[1]);
        if (from < 0 || to < 0 || to >= pose.desc.nodeCount || !body->pose->HasRotation(from)) continue;
        pose.Rotation(to) = body->pose->Rotation(from);
        // A bone the face clip doesn't animate has just been given a rotation, so its mask bit and
        // the count are brought up to date together; without them the pose would still report no
        // rotation there.
        if (!pose.HasRotation(to)) {
            pose.desc.rotationMask |= 1ull << to;
            ++pose.desc.rotationCount;
        }
        // Translations are copied only where both poses have one; unlike rotations, none is added
        // to the head.
        if (pose.HasTranslation(to) && body->pose->HasTranslation(from))
            pose.Translation(to) = body->pose->Translation(from);
    }
}

}  // namespace

void SetFrameMatrix(RwFrame* frame, const RwMatrix& m) {
    if (!frame) return;
    *RwFrameGetMatrix(frame) = m;
    RwFrameUpdateObjects(frame);
}

// The index must fit both the hierarchy and a pose, because callers use it on matrix arrays and on
// pose keys alike.
int NodeIndex(RpHAnimHierarchy* h, int id) {
    if (!h) return -1;
    const RwInt32 index = RpHAnimIDGetIndex(h, id);
    return index >= 0 && index < h->numNodes && index < kAnimMaxNodes ? index : -1;
}

// On false *out is left untouched, so callers must check the result before using the matrix.
bool BoneMatrix(GameEntity& e, int id, RwMatrix* out) {
    if (!e.HasState(eEntityScanned) || !e.m_renderClump.Get()) return false;
    RpHAnimHierarchy* h = ClumpGetAnimHierarchy(e.m_renderClump.Get());
    const int index = NodeIndex(h, id);
    RwMatrix* matrices = h ? RpHAnimHierarchyGetMatrixArray(h) : nullptr;
    if (index < 0 || !matrices) return false;
    *out = matrices[index];
    return true;
}

// Taking off all the ancestors' offsets leaves each bone only the difference its parent doesn't
// already explain. If the neck is 1 too high and the head 3 too high, the neck gets 1 and the head
// 3 - 1 = 2; a jaw also 3 too high gets 3 - 2 - 1 = 0.
void HeadBoneOffsets(int count, const RwV3d* skinBones, const RwV3d* reference, const int* parents,
                     float (*out)[4]) {
    count = std::clamp(count, 0, kHeadBones);
    for (int i = 0; i < count; ++i) {
        RwV3d o{skinBones[i].x - reference[i].x, skinBones[i].y - reference[i].y, skinBones[i].z - reference[i].z};
        // Parents come before their children; any other index is none.
        for (int p = parents[i]; p >= 0 && p < i; p = parents[p] < p ? parents[p] : -1)
            o = RwV3d{o.x - out[p][0], o.y - out[p][1], o.z - out[p][2]};
        out[i][0] = o.x;
        out[i][1] = o.y;
        out[i][2] = o.z;
        out[i][3] = 0.0f;
    }
}

void TakeHeadBoneOffsets(RpClump* head, float (*offsets)[4]) {
    // Cleared first, so that an early return, or a bone past the count below, leaves zero offsets
    // that change nothing.
    std::memset(offsets, 0, sizeof(float[kHeadBones][4]));
    RpHAnimHierarchy* bones = head ? ClumpGetAnimHierarchy(head) : nullptr;
    RpSkin* skin = nullptr;
    if (head) RpClumpForAllAtomics(head, FindSkin, &skin);
    if (!bones || !skin) return;
    // As many bones as the hierarchy, the skin and the reference skeleton
    // all hold.
    const int count =
        std::min({bones->numNodes, RpSkinGetNumBones(skin), CharacterTables::kHeadReferenceBones, kHeadBones});
    RwV3d skinBones[kHeadBones];
    RwV3d reference[kHeadBones];
    int parents[kHeadBones];
    for (int i = 0; i < count; ++i) {
        skinBones[i] = RpSkinGetSkinToBoneMatrices(skin)[i].pos;
        reference[i] = CharacterTables::HeadReference(i).position;
        parents[i] = CharacterTables::HeadReference(i).parent;
    }
    HeadBoneOffsets(count, skinBones, reference, parents, offsets);
}

// The handle is written before the controller is checked, so a null return still changes *handle.
AnimObject* CreateHeadAnim(GameEntity* owner, RpClump* head, std::uint32_t* handle) {
    *handle = AnimObjectCreate(kHeadAnimKind);
    AnimObject* anim = AnimObjectFromHandle(*handle);
    if (!anim) return nullptr;
    anim->SetOwner(owner);
    if (head) anim->AttachHierarchy(ClumpGetAnimHierarchy(head));
    anim->m_flags |= 2;  // the head's face object
    return anim;
}

float BodyAnimSpeed(const GodCharacterDef& def, std::int32_t* fixed) {
    if (float speed = 1.0f; CharacterTables::FixedSpeed(def.id, &speed)) {
        *fixed = 1;
        return speed;
    }
    *fixed = 0;
    // With r = 0.5 the speed is 1.0, or 0.75 under the cheat; the ranges are 0.95 to 1.05 and 0.3
    // to 1.2. A fixed speed returns earlier and is not touched by the cheat.
    const float r = Random01();
    return (ProjectileCheatFlags() & kCheatFastAnim) ? 0.3f + 0.9f * r : 0.95f + 0.1f * r;
}

// Falls back to the default tag when the head lacks the hat's own point, so that UpdateHat isn't
// given a tag the head is known not to have.
std::uint32_t HatTag(const GodCharacterDef& def, RpClump* head) {
    // A table hat sits on its own tag when the head has that point.
    GodClump* hat = def.GetModel2();
    const std::uint32_t tag = CharacterTables::HatTag(hat ? hat->id : GodID{});
    return head && AttachPointFind(head, tag) ? tag : CharacterTables::kDefaultHatTag;
}

bool UsesAsset(const GodCharacterDef* def, GodID asset) {
    if (!def) return false;
    for (const GodClump* model : {def->GetModel0(), def->GetModel1(), def->GetModel2()}) {
        if (!model) continue;
        for (int i = 0; i < 3; ++i)
            if (model->GetSubAssetId(i) == asset) return true;
    }
    return false;
}

void HoldHeadAndProps(GameEntity& e, RpClump* head) {
    const bool posed = e.HasState(eEntityScanned);
    RwMatrix* root = e.GetRootLTM();
    RwMatrix bone;
    // A head without its mount bone to follow stands at the root, as the
    // hat does: its clone's frame would otherwise keep the world's origin.
    if (head && posed && BoneMatrix(e, kBoneHeadMount, &bone))
        SetFrameMatrix(RpClumpGetFrame(head), bone);
    else if (head && root)
        SetFrameMatrix(RpClumpGetFrame(head), *root);
    // Props need the root matrix even when posed, as the loop doesn't run without one. A posed
    // prop with no bone id, or whose bone isn't found, keeps the frame it had.
    for (int i = 0; i < 2 && root; ++i) {
        GameEntity* prop = EntityFromHandleValue(e.m_propHandles[i]);
        if (!prop) continue;
        const int id = e.m_propAttachPoints[i];
        if (!posed)
            SetFrameMatrix(prop->GetRootFrame(), *root);
        else if (id > 0 && BoneMatrix(e, id, &bone))
            SetFrameMatrix(prop->GetRootFrame(), bone);
    }
}

// The order matters: Update samples the face clip into the pose, FollowBodyWithHead corrects that
// pose, and Apply then writes it out. The body's keys are copied as they stand, so the body should
// be advanced before the head.
void AdvanceHead(GameEntity& e, AnimObject* headAnim, float speed, RpClump* head, const float (*offsets)[4],
                 bool mirrored) {
    if (!headAnim) return;
    // The cheat sets the speed to 2 outright and ignores the one passed in.
    headAnim->SetAllSpeeds((ProjectileCheatFlags() & kCheatDoubleHeadSpeed) ? 2.0f : speed);
    headAnim->Update(nullptr, e.HasState(eEntityScanned) ? 0 : 1, GameClock().rawFrameTime * kAnimSecondsPerFrame);
    FollowBodyWithHead(head, e.m_renderClump.Get(), offsets);
    headAnim->Apply(mirrored ? 1 : 0);
}

void UpdateHat(GameEntity& e, RpClump* hat, RpClump* head, std::uint32_t tag, std::uint8_t* state, RwV3d* velocity,
               const RwV3d& spinAxis, float dt, HatWallTurn turn) {
    RwFrame* frame = hat ? RpClumpGetFrame(hat) : nullptr;
    if (!frame) return;
    if (*state < 2) {
        RwMatrix m;
        const bool posed = e.HasState(eEntityScanned);
        if (posed && head && AttachPointGetMatrix(head, &m, tag, 0))
            SetFrameMatrix(frame, m);
        else if (posed && BoneMatrix(e, kBoneHatFallback, &m))
            SetFrameMatrix(frame, m);
        else if (const RwMatrix* root = e.GetRootLTM())
            SetFrameMatrix(frame, *root);
        return;
    }
    if (*state != 2) return;  // landed: it stays where it lies
    RwMatrix* m = RwFrameGetMatrix(frame);
    RwV3d& v = *velocity;
    const RwV3d from = m->pos;
    const RwV3d next{from.x + v.x * dt, from.y + v.y * dt, from.z + v.z * dt};
    RwV3d point{0.0f, 0.0f, 0.0f}, normal{0.0f, 0.0f, 0.0f};
    // Tests the whole step from the old place to the next, so that a fast hat can't pass through a
    // thin surface between two frames.
    if (WorldLineQuery(&from, &next, &point, &normal, EntityCollisionMask(&e), 0, 1)) {
        // For a unit normal, 0.7 means ground sloping less than about 46 degrees.
        if (normal.y > 0.7f) {
            *state = 3;
            m->pos = point;
            RwFrameUpdateObjects(frame);
            return;
        }
        // Off a wall or a steep slope.
        const float speed = std::sqrt(v.x * v.x + v.z * v.z);
        // The hat leaves along the wall's normal, whatever direction it came from, and keeps its
        // vertical speed. At horizontal speed 5 against a normal of (0.8, 0.6, 0), the unit form
        // gives v.x = 5 and the raw form 4.
        float nx = normal.x, nz = normal.z;
        if (turn == HatWallTurn::eUnitNormal) {
            const float l = std::sqrt(nx * nx + nz * nz);
            // A normal with no horizontal part, as under a flat ceiling, would divide by zero; the
            // hat loses its horizontal speed instead.
            const float k = l > 0.0f ? 1.0f / l : 0.0f;
            nx = l > 0.0f ? nx * k : 0.0f;
            nz = l > 0.0f ? nz * k : 0.0f;
        }
        v.x = nx * speed;
        v.z = nz * speed;
    }
    m->pos = RwV3d{m->pos.x + v.x * dt, m->pos.y + v.y * dt, m->pos.z + v.z * dt};
    v.y -= 0.5f * dt;
    // An axis of no length (a hat shot off along no direction) turns nothing.
    const RwV3d pos = m->pos;
    // The rotation is applied after the matrix, so it would also swing the position around the
    // world's origin. The position is set to zero for the turn and then put back.
    m->pos = RwV3d{0.0f, 0.0f, 0.0f};
    RwMatrixRotate(m, &spinAxis, 0.5f, rwCOMBINEPOSTCONCAT);
    m->pos = pos;
    RwFrameUpdateObjects(frame);
}

// True says only that the carrier exists. When its model lacks the tag, the entity stays where it
// was.
bool FollowAttachPoint(GameEntity& e, EntityHandle carrier, std::uint32_t tag) {
    GameEntity* parent = EntityFromHandleValue(carrier);
    if (!parent) return false;
    RwMatrix at;
    if (parent->m_renderClump.Get() && AttachPointGetMatrix(parent->m_renderClump.Get(), &at, tag, 0))
        SetFrameMatrix(e.GetRootFrame(), at);
    return true;
}

bool ParticlePoint(GameEntity& e, RpClump* head, std::uint32_t tag, RwMatrix* out) {
    RpClump* body = e.m_renderClump.Get();
    GameEntity* prop = e.GetAttachedProp(0);
    // The chain stops at the first model that has the tag, so a point on both body and head is
    // taken from the body.
    return (body && AttachPointGetMatrixEx(body, ClumpGetAnimHierarchy(body), out, tag, 0)) ||
           (head && AttachPointGetMatrix(head, out, tag, 0)) ||
           (prop && prop->m_renderClump.Get() && AttachPointGetMatrix(prop->m_renderClump.Get(), out, tag, 0));
}

void SubmitModels(GameEntity& e, RpClump* head, RpClump* hat) {
    const bool fading = e.HasState(eEntityFading);
    // Clamped before the cast, because a float outside the byte's range has no defined conversion.
    // A fade level of 0.5 gives 127.
    const auto alpha = static_cast<std::uint8_t>(std::clamp(e.m_fadeLevel * 255.0f, 0.0f, 255.0f));
    for (RpClump* clump : {e.m_renderClump.Get(), head, hat}) {
        if (!clump) continue;
        if (fading) ClumpSetAlpha(clump, alpha);
        e.SubmitClump(clump);
        // Put back to opaque right after the submit, since the alpha sits in the materials and
        // would otherwise outlast the fade.
        if (fading) ClumpSetAlpha(clump, 255);
    }
}

}  // namespace CharacterRig
