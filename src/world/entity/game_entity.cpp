/*
 * Builds, resets, places and turns the shared part of a world entity. Construction runs Init,
 * which claims the pool index left by the allocation, gets a handle and calls ResetState before
 * setting the scale and the live flag; BindToTrigger can then choose an update override. Placement
 * lives in the root frame: getters read its world matrix, or its modelling matrix for the local
 * position, while setters change the modelling matrix and then call RwFrameUpdateObjects. Without
 * a root frame the placement setters do nothing.
 */
#include "world/entity/game_entity.h"

#include "platform/rw/rp_clump.h"

#include "platform/rw/rw_frame.h"
#include "world/animation/anim_object.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"

#include <cmath>
#include <cstring>

// Class-wide, across every entity: the creation count and the pool the next one comes from.
std::int32_t GameEntity::sm_creationCounter = 0;
std::int32_t GameEntity::sm_lastPoolIndex = kEntityPoolNone;

namespace {

void UpdateNothing(GameEntity*, float) {}

// The -1 key ends the search, so new pairs go before it and -1 cannot serve as a real key.
const EntityUpdateOverride kUpdateOverrides[] = {
    {0, UpdateNothing},
    {-1, nullptr},
};

// Bit 53 is in neither list and keeps its value across a reset, as do bits 0-31, which hold the
// scale.
constexpr int kFlags2ClearedByReset[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 43, 44, 45, 46, 47, 48, 50, 52, 54};
constexpr int kFlags2SetByReset[] = {eFlag2PositionChanged, eFlag2Animate, eFlag2ThrobUp};

}  // namespace

GameEntity::UpdateFunction EntityCallbackForClass(int key) {
    for (const EntityUpdateOverride& pair : kUpdateOverrides) {
        if (pair.key == -1) break;
        if (pair.key == key) return pair.update;
    }
    return nullptr;
}

GameEntity::GameEntity() {
    m_creationSerial = ++sm_creationCounter;
    GameEntity::Init();
}

GameEntity::~GameEntity() {
    if (GetEntityServices().releaseVoices) GetEntityServices().releaseVoices(this);
    GameEntity::Shutdown();
    // A collision clone hangs on the drawn clump's frame: it lets go of it
    // first, so that the drawn clump alone takes the frames down.
    RpClump* collision = m_collisionClump.Get();
    // Members are destroyed after this body in reverse order of declaration, so m_rootFrameRef
    // would go before both clumps. The untangling below therefore has to happen here.
    RpClump* render = m_renderClump.Get();
    if (collision && render && RpClumpGetFrame(collision) && RpClumpGetFrame(collision) == RpClumpGetFrame(render))
        RpClumpSetFrame(collision, nullptr);
    // So does the root frame's reference when that frame is the drawn
    // clump's: letting go of it last would hang the model's other frames
    // off it, and nothing would take them down.
    if (render && m_rootFrameRef.Get() && m_rootFrameRef.Get() == RpClumpGetFrame(render)) m_rootFrameRef.Set(nullptr);
}

int GameEntity::Init() {
    m_poolIndex = sm_lastPoolIndex;
    // The index is handed over once, so an entity built without a new allocation gets
    // kEntityPoolNone, not its predecessor's pool.
    sm_lastPoolIndex = kEntityPoolNone;
    m_handle = 0;
    EntityHandleAllocate(this);
    ResetState();
    m_followCount = 0;
    m_followPosition = RwV3d{0.0f, 0.0f, 0.0f};
    m_followDirection = RwV3d{0.0f, 0.0f, 0.0f};
    std::memset(m_extra, 0, sizeof m_extra);
    SetScale(1.0f);
    m_renderSortKey = 0;
    // Has to follow ResetState, which clears this bit.
    SetFlag2(eFlag2Live, true);
    return 1;
}

// Zeroing m_flags wipes the kind word as well, so a kind has to be set after this call. Pool
// index, handle, scale and the model references are left alone; animation pointers and prop
// handles are merely zeroed, with nothing released here.
void GameEntity::ResetState() {
    m_next = nullptr;
    m_destroyNext = nullptr;
    m_listIndex = 17;
    m_flags = 0;
    m_queryMask = 0;
    m_destroyDelay = 0;
    m_centreOffset = RwV3d{0.0f, 0.0f, 0.0f};
    m_halfHeight = 100.0f;
    m_radius = 50.0f;
    m_stepHeight = 20.0f;
    m_queryStamp = -1;
    m_hitTestMode = 3;
    m_prevPosition = RwV3d{0.0f, 0.0f, 0.0f};
    m_groundHeight = 0.0f;
    for (int bit : kFlags2ClearedByReset) SetFlag2(bit, false);
    for (int bit : kFlags2SetByReset) SetFlag2(bit, true);
    std::memset(m_extra, 0, sizeof m_extra);
    m_move = MoveStateReset();
    m_debris = nullptr;
    m_debrisAllowed = 1;
    m_proximity = ProximityState{};
    m_animHandle = 0;
    m_anim = nullptr;
    m_anim2Handle = 0;
    m_anim2 = nullptr;
    m_surfaceId = -1;
    m_surfaceIndex = -1;
    m_throbTimer = 0.0f;
    m_fadeRate = 0.0f;
    m_fadeLevel = 0.0f;
    for (int i = 0; i < 16; ++i) {
        m_savedTextures[i] = nullptr;
        m_savedMaterials[i] = nullptr;
    }
    m_savedCount = 0;
    m_isAttachedProp = 0;
    m_damageLevel = 0;
    for (int i = 0; i < 2; ++i) {
        m_propHandles[i] = 0;
        m_propValues[i] = -1;
        m_propAttachPoints[i] = -1;
    }
    SetFrameCallback(nullptr, nullptr, 0);
    m_clearance = 0.0f;
    m_updateOverride = nullptr;
}

void GameEntity::Shutdown() {
    m_followCount = 0;
    m_followPosition = RwV3d{0.0f, 0.0f, 0.0f};
    m_followDirection = RwV3d{0.0f, 0.0f, 0.0f};
    if (Trigger* trigger = m_triggerRef.Get()) {
        if (GetEntityServices().triggerEntityEnds) GetEntityServices().triggerEntityEnds(trigger, this);
    }
    // Cleared last, so the trigger service is called while the entity still counts as live.
    SetFlag2(eFlag2Live, false);
}

void GameEntity::BindToTrigger(Trigger* trigger) {
    m_triggerRef.Set(trigger);
    const EntityServices& s = GetEntityServices();
    // -1 covers both a missing trigger and a missing service. Kind 0 finds UpdateNothing, a real
    // override that does nothing, while a kind absent from the table, such as 3, gives null.
    const int kind = trigger && s.triggerUpdateKind ? s.triggerUpdateKind(trigger) : -1;
    m_updateOverride = kind == -1 ? nullptr : EntityCallbackForClass(kind);
}

float GameEntity::GetScale() const {
    const auto bits = static_cast<std::uint32_t>(m_flags2);
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return scale;
}

void GameEntity::SetScale(float scale) {
    std::uint32_t bits;
    std::memcpy(&bits, &scale, sizeof bits);
    // Replaces the low half only, so the flags in bits 32-63 survive: 1.0f stores 0x3F800000
    // there. The memcpy reads the float's bits without breaking the aliasing rules.
    m_flags2 = (m_flags2 & 0xFFFFFFFF00000000ull) | bits;
}

// --- Root frame ---

RwMatrix* GameEntity::GetRootLTM() {
    RwFrame* frame = GetRootFrame();
    // RenderWare brings a dirty hierarchy up to date in this call, so a read straight after a move
    // is current. The pointer leads into the frame and is good only while the frame lives.
    return frame ? RwFrameGetLTM(frame) : nullptr;
}

RwV3d* GameEntity::GetPosition() {
    RwMatrix* m = GetRootLTM();
    return m ? &m->pos : nullptr;
}

RwV3d* GameEntity::GetForward() {
    RwMatrix* m = GetRootLTM();
    return m ? &m->at : nullptr;
}

RwV3d* GameEntity::GetUp() {
    RwMatrix* m = GetRootLTM();
    return m ? &m->up : nullptr;
}

RwV3d* GameEntity::GetLocalPosition() {
    RwFrame* frame = GetRootFrame();
    // Relative to the parent frame, unlike GetPosition, which reads the world matrix.
    return frame ? &RwFrameGetMatrix(frame)->pos : nullptr;
}

RwV3d* GameEntity::GetWorldPosition() { return &RwFrameGetLTM(GetRootFrame())->pos; }

void GameEntity::SetVelocity(const RwV3d* v) {
    m_move.m_velocity = *v;
    SetState(eEntityMoving);
}

std::uint32_t GameEntity::GetCurrentAnimKey() const { return m_anim ? m_anim->GetNewestLayerKey() : 0; }

int GameEntity::ApplyAnimation() { return m_anim ? m_anim->Apply(0) : 0; }

void GameEntity::SetFrameCallback(FrameCallback callback, void* arg1, std::int32_t arg2) {
    m_frameCallback = callback;
    m_frameCallbackArg1 = arg1;
    m_frameCallbackArg2 = arg2;
}

void GameEntity::SetPosition(const RwV3d* p) {
    RwFrame* frame = GetRootFrame();
    if (!frame || !p) return;
    RwV3d d;
    // The move is applied as a difference: from (10, 0, 5) to (12, 0, 5) it is (2, 0, 0). The
    // animation's reference matrices shift by the same amount, so they keep their offset from the
    // root.
    RwV3dSub(&d, p, &RwFrameGetLTM(frame)->pos);
    if (m_anim) {
        for (RwMatrix& m : m_anim->m_reference) RwV3dAdd(&m.pos, &m.pos, &d);
    }
    m_prevPosition = *p;
    m_move.m_hasContactPosition = 0;
    SetFlag2(eFlag2PositionChanged, true);
    // Post-concatenation adds the shift in the parent's space, not along the frame's own turned
    // axes.
    RwFrameTranslate(frame, &d, rwCOMBINEPOSTCONCAT);
    RwFrameUpdateObjects(frame);
}

void GameEntity::SetRotation(const float q[4]) {
    RwFrame* frame = GetRootFrame();
    if (!frame || !q) return;
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float n = x * x + y * y + z * z + w * w;
    if (n <= 0.0f) return;  // no orientation in a zero quaternion
    // Dividing by the squared length means the quaternion need not be normalised. For (0, 2, 0,
    // 2), n is 8 and s is 0.25, giving right (0, 0, -1) and at (1, 0, 0), a quarter turn about y.
    const float s = 2.0f / n;
    RwMatrix* m = RwFrameGetMatrix(frame);
    // Saved because setting the identity wipes the translation too.
    const RwV3d pos = m->pos;
    RwMatrixSetIdentity(m);
    m->right = RwV3d{1.0f - s * (y * y + z * z), s * (x * y + z * w), s * (x * z - y * w)};
    m->up = RwV3d{s * (x * y - z * w), 1.0f - s * (x * x + z * z), s * (y * z + x * w)};
    m->at = RwV3d{s * (x * z + y * w), s * (y * z - x * w), 1.0f - s * (x * x + y * y)};
    m->pos = pos;
    // The axes were written directly into a matrix marked as identity; without this call
    // RenderWare could go on treating it as one.
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
}

void GameEntity::SetFacing(const RwV3d* direction) {
    RwFrame* frame = GetRootFrame();
    if (!frame || !direction) return;
    RwV3d d = *direction;
    // Compares the squared length, so a direction of 0.01 or shorter leaves the orientation as it
    // was.
    if (RwV3dDotProduct(&d, &d) <= 0.0001f) return;
    RwV3dNormalize(&d, &d);
    const RwV3d worldUp{0.0f, 1.0f, 0.0f};
    RwV3d right;
    // Building the axes from world up removes any roll. Direction (0, 0, 5) normalises to (0, 0,
    // 1), which gives right (1, 0, 0) and up (0, 1, 0).
    RwV3dCrossProduct(&right, &worldUp, &d);
    // The cross product vanishes when the direction is parallel to world up, so the x axis stands
    // in; facing (0, 1, 0) then gives up (0, 0, -1).
    if (RwV3dNormalize(&right, &right) <= 0.0f) right = RwV3d{1.0f, 0.0f, 0.0f};  // looking straight up or down
    RwV3d up;
    RwV3dCrossProduct(&up, &d, &right);
    RwMatrix* m = RwFrameGetMatrix(frame);
    const RwV3d pos = m->pos;
    RwMatrixSetIdentity(m);
    m->right = right;
    m->up = up;
    m->at = d;
    m->pos = pos;
    RwMatrixUpdate(m);
    RwFrameUpdateObjects(frame);
}

void GameEntity::LookAt(const RwV3d* p) {
    RwFrame* frame = GetRootFrame();
    if (!frame || !p) return;
    RwV3d d;
    // Measured from the modelling matrix, so the point is taken in the parent frame's space.
    RwV3dSub(&d, p, &RwFrameGetMatrix(frame)->pos);
    // The qualified call bypasses a subclass's SetFacing.
    GameEntity::SetFacing(&d);
}

void GameEntity::GetHeadMatrix(RwMatrix* out) {
    if (!out) return;
    if (RwMatrix* ltm = GetRootLTM()) {
        *out = *ltm;
        // Raised along world y however the entity leans: the default half height of 100 adds 50.
        // The output is a copy, so the frame itself does not move.
        out->pos.y += m_halfHeight * 0.5f;
    } else {
        RwMatrixSetIdentity(out);
        out->pos = RwV3d{0.0f, 0.0f, 0.0f};
    }
}

void GameEntity::GetHeadPosition(RwV3d* out) {
    if (!out) return;
    if (const RwV3d* p = GetPosition()) {
        *out = *p;
        out->y += m_halfHeight * 0.5f;
    } else {
        *out = RwV3d{0.0f, 0.0f, 0.0f};
    }
}

// --- Flag setters with side effects ---

void GameEntity::SetGravity(int on) {
    SetStateBit(eEntityGravity, on);
    // Only bit 0 of the argument counts, as in SetStateBit. Switching off also stops vertical
    // motion, which would otherwise carry on with nothing to pull it back; switching on leaves the
    // motion untouched.
    if ((on & 1) == 0) {
        m_move.m_acceleration.y = 0.0f;
        m_move.m_prevAcceleration.y = 0.0f;
        m_move.m_velocity.y = 0.0f;
        m_move.m_extraDisplacement.y = 0.0f;
    }
}

void GameEntity::SetWorldCollision(int on) {
    // Tested before the bit is written, so only a change from off to on restarts the previous
    // position here; repeating the call while on keeps it.
    if ((on & 1) && !HasState(eEntityWorldCollision)) {
        if (const RwV3d* p = GetPosition()) m_prevPosition = *p;
        m_move.m_hasContactPosition = 0;
        SetFlag2(eFlag2PositionChanged, true);
    }
    SetStateBit(eEntityWorldCollision, on);
}

void GameEntity::SetCollidable(int on) {
    // Both calls are virtual, so a subclass's overrides take part.
    SetWorldCollision(on);
    SetEntityCollision(on);
}

// --- Props ---

int GameEntity::ClearFirstProp() {
    m_propHandles[0] = 0;
    m_propValues[0] = -1;
    return -1;
}

GameEntity* GameEntity::GetAttachedProp(int index) {
    if (index < 0 || index > 1) return nullptr;
    return EntityFromHandle(&m_propHandles[index]);
}

void GameEntity::SetAttachedProp(GameEntity* prop, int index) {
    if (index < 0 || index > 1) return;
    if (prop) {
        prop->m_isAttachedProp = 1;
    } else if (GameEntity* old = EntityFromHandle(&m_propHandles[index])) {
        old->m_isAttachedProp = 0;
    }
    StoreEntityHandle(&m_propHandles[index], prop);
}

// --- Services of other areas ---

void GameEntity::BlockNodesNear() {
    if (GetEntityServices().blockPathNodesNear) GetEntityServices().blockPathNodesNear(this);
}

RwMatrix* GameEntity::GetBoneMatrices() { return m_anim ? m_anim->GetBoneMatrices() : nullptr; }

// The model operations are in entity_model.cpp, drawing in entity_render.cpp,
// debris in entity_debris.cpp, animation in entity_animation.cpp, the hit
// tests in entity_hit_tests.cpp.
