/*
 * Runs a mounted gun from creation to shutdown: who may use it, how it aims, fires and animates,
 * and where it holds the player. Init does the setup for both ways of making one. Each frame
 * Update steers an AI gunner's aim and fires while the trigger is held, then PostUpdate turns the
 * gun part and places the player. m_yaw and m_pitch, in degrees, hold the player's aim and that of
 * the twin kind, whose bones an animation callback turns; m_npcAim holds the AI's direction.
 * Limits come from the trigger or the attached parameters, with the kind's record as fallback.
 */
#include "actors/mounted_weapon_entity.h"

#include "actors/god_mounted_weapon_def.h"
#include "actors/mounted_weapon_objects.h"
#include "actors/mounted_weapon_shot_records.h"
#include "actors/player_entity.h"
#include "actors/player_weapon.h"
#include "actors/projectile_manager.h"
#include "ai/ai_data.h"
#include "ai/path_graph.h"
#include "ai/path_graph_node.h"
#include "audio/play_sound_alias.h"
#include "audio/voice_manager.h"
#include "core/heap_layer.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "core/profile_block.h"
#include "input/input_remap.h"
#include "levelobjects/level_shell.h"
#include "levelobjects/level_sound.h"
#include "levelobjects/player_trigger.h"
#include "levelobjects/shell_gameplay_tables.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rp_hanim.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_pose.h"
#include "world/animation/attach_points.h"
#include "world/animation/entity_anim_services.h"
#include "world/animation/entity_animation.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"
#include "world/banks/render_parts.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The factories below allocate by kConsoleSize; this pairs that figure with the real size of the
// C++ object under the class name.
const EntityClassSizeRegistrar g_size("MountedWeaponEntity", MountedWeaponEntity::kConsoleSize,
                                      sizeof(MountedWeaponEntity));

// Angles in this code are in degrees, as RwMatrixRotate takes them, while the standard sin, cos
// and atan2 work in radians.
constexpr float kDegrees = 57.29578f;
constexpr float kRadians = 1.0f / kDegrees;
// The shell's difficulty row that scales the mounted weapons' fire interval.
constexpr int kFireIntervalDifficultyRow = 4;
// Entity flag bits of the 64-bit word (bit 32 and up are the kind word).
constexpr std::uint32_t kFlagBit2 = 0x4;
constexpr std::uint32_t kFlagBit17 = 0x20000;
// KindWord is the upper half of the 64-bit flags, so a flag's number drops by 32 here: flag 33 is
// bit 1 of the kind word.
constexpr std::uint32_t kSideAIBit = 1u << (32 - 32);
constexpr std::uint32_t kTeamShotBit = 1u << (33 - 32);
constexpr std::uint32_t kNamedObjectKind = 6;
// Shots of a mounted weapon: bullets of the bullet class, side 1 or 2.
constexpr std::uint32_t kShotFlagsSide1 = 0x201, kShotFlagsSide2 = 0x202;
// How far the weapon claims its path node.
constexpr float kPathNodeRadius = 500.0f;
constexpr int kPathNodeFilter = 12;
// The AI aim: within 7 degrees it is on target; it turns 5 a frame.
constexpr float kOnTargetDegrees = 7.0f;
constexpr float kAimStepDegrees = 5.0f;

const RwV3d kXAxis{1.0f, 0.0f, 0.0f}, kYAxis{0.0f, 1.0f, 0.0f}, kZAxis{0.0f, 0.0f, 1.0f};

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The random number is cut to 31 bits and scaled to 0..1. Rounding to float can bring the highest
// values to exactly 1.0, so the upper end is included.
float RandomUnit() { return static_cast<float>(RpRandom() & 0x7fffffff) * (1.0f / 2147483648.0f); }

// The part's matrix as yaw then pitch about its own axes, at the position.
void AimRotation(RwMatrix* m, float yaw, float pitch, const RwV3d& position) {
    // The replace throws away the old contents, position included, which is why the position is
    // set last. Pitch is combined in front of yaw, so it turns about the X axis that the yaw has
    // already moved.
    RwMatrixRotate(m, &kYAxis, yaw, rwCOMBINEREPLACE);
    RwMatrixRotate(m, &kXAxis, pitch, rwCOMBINEPRECONCAT);
    m->pos = position;
}

RwFrame* PartFrame(RpAtomic* part) { return part ? RpAtomicGetFrame(part) : nullptr; }


// The mask leaves out the low four bits, where the two side bits lie, so a player of either side
// compares equal.
bool IsPlayer(const GameEntity* e) { return e && (e->KindWord() & 0x3FFFFF0u) == eKindPlayer; }

}  // namespace

// Splits a rotation into three angles in degrees; the identity gives 0, 0, 0. Beyond 0.998, about
// 86 degrees, the terms behind the other two angles shrink toward zero and no longer tell them
// apart, so the third is set to 0 and the second is taken from the right and at axes instead.
void MatrixToAngles(const RwMatrix& m, float out[3]) {
    if (m.up.x > 0.998f || m.up.x < -0.998f) {
        out[0] = m.up.x > 0.0f ? 90.0f : -90.0f;
        out[1] = std::atan2(m.right.z, m.at.z) * kDegrees;
        out[2] = 0.0f;
        return;
    }
    out[0] = std::asin(m.up.x) * kDegrees;
    out[1] = std::atan2(-m.at.x, m.right.x) * kDegrees;
    out[2] = std::atan2(-m.up.z, m.up.y) * kDegrees;
}

// Turns a keyframe quaternion about an axis, which must have unit length, or overwrites it when
// replace is set. 90 degrees about Y gives (0, 0.707, 0, 0.707) in x, y, z, w order. A turn of
// zero can be skipped only when multiplying; with replace it must still write the identity.
void RotateKeyframeBone(float q[4], const RwV3d& axis, float degrees, int replace) {
    if (!replace && degrees == 0.0f) return;
    const float half = degrees * 0.5f * kRadians;
    const float s = std::sin(half);
    // x, y, z, w
    const float r[4] = {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    if (replace) {
        for (int i = 0; i < 4; ++i) q[i] = r[i];
        return;
    }
    const float x = q[3] * r[0] + q[0] * r[3] + q[1] * r[2] - q[2] * r[1];
    const float y = q[3] * r[1] - q[0] * r[2] + q[1] * r[3] + q[2] * r[0];
    const float z = q[3] * r[2] + q[0] * r[1] - q[1] * r[0] + q[2] * r[3];
    const float w = q[3] * r[3] - q[0] * r[0] - q[1] * r[1] - q[2] * r[2];
    // The product is brought back to unit length so that rounding doesn't build up over repeated
    // turns. The negated test also catches a NaN length and leaves the old rotation in place.
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(n > 0.0f)) return;
    q[0] = x / n;
    q[1] = y / n;
    q[2] = z / n;
    q[3] = w / n;
}

// A bone that was not found has index -1 and yields an empty mask, since shifting by a negative
// count or by 64 and more is undefined.
std::uint64_t KeyBufferMaskBit(int index) { return index >= 0 && index < 64 ? 1ull << index : 0ull; }

// The bone mask lies 8 bytes into the buffer's header; no buffer means no bones.
std::uint64_t KeyBufferMask(const std::uint8_t* buffer) {
    std::uint64_t mask = 0;
    if (buffer) std::memcpy(&mask, buffer + 8, sizeof mask);
    return mask;
}

float* KeyBufferBone(std::uint8_t* buffer, int index) {
    // Byte 0 of the buffer holds the bone count and bounds the index. Each bone takes four floats,
    // so bone 3 starts 48 bytes after the header. Callers must be ready for null, which they get
    // for a missing bone.
    if (!buffer || index < 0 || index >= buffer[0]) return nullptr;
    return reinterpret_cast<float*>(buffer + kKeyBufferHeaderSize + 16 * index);
}

// --- Creation ---

MountedWeaponEntity::MountedWeaponEntity() {
    RwMatrixSetIdentity(&m_prevFrameMatrix);
    RwMatrixSetIdentity(&m_partRestMatrix);
    RwMatrixSetIdentity(&m_npcAim);
}

// Shutdown clears m_initialised, so a weapon that has already been shut down passes through here
// without a second teardown.
MountedWeaponEntity::~MountedWeaponEntity() { Shutdown(); }

MountedWeaponEntity* MountedWeaponEntity::Create(MountedWeaponTrigger* trigger) {
    if (!trigger) return nullptr;
    const int mayEvict = trigger->HasFlag(Trigger::eFlagMayEvict) ? 1 : 0;
    void* memory = Allocate(kConsoleSize, mayEvict, trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* weapon = new (memory) MountedWeaponEntity();
    // The third argument lets players use the gun; CreateAttached passes 0 there, and
    // IsAvailableTo then turns players away.
    weapon->Init(trigger->m_kind, trigger->m_startAmmo, 1, trigger, eMountedOwnerTrigger, trigger->m_showWeapon,
                 trigger->m_showMount, trigger->m_showShield, trigger->m_keepCrosshair);
    return DroppedIfCreationFailed(weapon) ? nullptr : weapon;
}

MountedWeaponEntity* MountedWeaponEntity::CreateAttached(const AttachedWeaponParams& params, Trigger* ownerTrigger,
                                                         int ownerKind) {
    void* memory = Allocate(kConsoleSize, 0, kTriggerType);
    if (!memory) return nullptr;
    auto* weapon = new (memory) MountedWeaponEntity();
    // The parameters must be stored before Init, which already reads the arc limits and the script
    // class out of m_attached.
    weapon->m_attached = params;
    weapon->Init(params.kind, params.ammo, 0, ownerTrigger, ownerKind, params.showWeapon, params.showMount,
                 params.showShield, params.keepCrosshair);
    return DroppedIfCreationFailed(weapon) ? nullptr : weapon;
}

// Sets the weapon up from its kind's record. Both early returns mark the creation as failed and
// leave before m_initialised is set; the factories then test for that mark and hand back null.
void MountedWeaponEntity::Init(int kind, int ammo, int playerMayUse, Trigger* ownerTrigger, int ownerKind,
                               int showWeapon, int showMount, int showShield, int keepCrosshair) {
    m_npcUsing = 0;
    m_fireWithoutSight = 0;
    SetFlag2(eFlag2Secondary21, true);
    const MountedWeaponDef* def = MountedWeaponDef::Get(kind);
    if (!def) {
        // No record for the kind: no weapon.
        HostLog("mounted weapon: kind %d has no record; no weapon made\n", kind);
        SetState(eEntityCreationFailed);
        return;
    }
    m_centreOffset = RwV3d{0.0f, 0.0f, 0.0f};
    m_halfHeight = m_radius = m_stepHeight = def->boundsSize;

    // The trigger and the owner kind must be in place before OwnerTrigger is first called below,
    // because it reads both.
    BindToTrigger(ownerTrigger);
    m_keepCrosshair = keepCrosshair;
    m_ownerKind = ownerKind;

    const int difficulty = GameDifficulty();
    const float factor =
        difficulty >= 0 && difficulty <= 2 ? DifficultyScale(kFireIntervalDifficultyRow, difficulty) : 1.0f;
    // The interval counts frames, since the attribute table turns seconds into frames at 60 a
    // second: 0.1 s is 6 frames, and a difficulty factor of 1.5 would make it 9. A difficulty
    // outside 0 to 2 uses a factor of 1.
    m_fireInterval = def->shotInterval * factor;

    MountedWeaponTrigger* trigger = OwnerTrigger();
    if (trigger && !trigger->m_objectId.IsNone()) BindNamedObject(trigger->m_objectId, this, kNamedObjectKind);

    // Bits 2 and 51: the collision flag and the mounted-weapon class bit of
    // the kind word (the bit the reload native asks for).
    m_flags = kFlagBit2 | (static_cast<std::uint64_t>(eKindMountedWeapon) << 32);
    m_playerMayUse = playerMayUse;
    m_move.m_damping = RwV3d{-1.0f, -1.0f, -1.0f};
    m_move.m_friction = RwV3d{0.0f, 0.0f, 0.0f};
    m_move.m_maxSpeed = RwV3d{1000.0f, 1000.0f, 1000.0f};
    m_move.m_angularDamping = RwV3d{-1.0f, -1.0f, -1.0f};

    m_kind = kind;
    m_ammo = ammo;
    GodClump* model = LoadedModel(def->modelId);
    if (!model || !CreateModel(model, 0, nullptr)) {
        HostLog("mounted weapon: the model of kind %d is not loaded; no weapon made\n", kind);
        SetState(eEntityCreationFailed);
        return;
    }
    // The gun joins the list only once its model stands, so searches such as FindInReach never
    // meet one that failed on its record or model.
    AddToList(this, eListMountedWeapons);
    if (RpAtomic* second = m_collisionAtomic.Get()) {
        RpAtomicSetFlags(second, rpATOMICCOLLISIONTEST);
        const RwSphere sphere{{0.0f, 0.0f, 0.0f}, 100.0f};
        RpAtomicSetBoundingSphere(second, &sphere);
    }

    RpClump* clump = m_renderClump.Get();
    m_weaponPart = ClumpFindRenderPart(clump, "weapon");
    // Taken before anything turns the part. Its position anchors every later aim, and DetachNPC
    // puts the whole matrix back.
    if (RwFrame* part = PartFrame(m_weaponPart)) m_partRestMatrix = *RwFrameGetMatrix(part);
    if (RwFrame* root = GetRootFrame()) m_prevFrameMatrix = *RwFrameGetLTM(root);
    ClumpSetRenderPartStateByName(clump, "weapon", showWeapon);
    ClumpSetRenderPartStateByName(clump, "mount", showMount);
    ClumpSetRenderPartStateByName(clump, "shield", showShield);

    TakePrimaryAnimObject(this, 1, true);
    m_user = 0;
    m_pitch = m_yaw = m_prevPitch = m_prevYaw = 0.0f;
    m_timeSinceShot = m_zoomTimer = 0.0f;
    m_zoomTransition = 0;
    m_canDismount = 1;
    m_barrelSide = 1;
    m_firing = m_justLeft = m_fireLoopOn = m_fireAnimOn = m_zoomed = m_animAimed = m_shotSide = 0;
    m_triggerHeld = 0;

    // This has to follow the model's creation, as the claim looks for an attach point in the
    // clump.
    m_pathNode = ClaimPathNode();
    // The arc test works with cosines, so the half angles are converted once here: 30 degrees
    // becomes 0.866. A wide arc, whose cosine falls low, is held at kMinConeCos.
    m_cosPitchLimit = std::max(kMinConeCos, std::cos(GetPitchLimit() * kRadians));
    m_cosYawLimit = std::max(kMinConeCos, std::cos(GetYawLimit() * kRadians));
    SetTriggerHeld(0);

    const GodID scriptClass = trigger ? trigger->m_scriptClass
                              : m_ownerKind != eMountedOwnerTrigger ? m_attached.scriptClass
                                                                    : GodID{};
    m_aiObject = CreateEntityAIObject(this, scriptClass, GodID{});

    if (!ownerTrigger || !ownerTrigger->HasFlag(Trigger::eFlagNoZoneLighting)) SetState(kFlagBit17);
    m_initialised = 1;
    m_boneYaw = m_bonePitchA = m_bonePitchB = 0;
    if (m_kind == kTwinKind) {
        // Without a hierarchy or a matching bone the index is -1, which the key buffer helpers
        // accept and skip. For other kinds the indices stay 0 and go unused.
        RpHAnimHierarchy* h = ClumpGetAnimHierarchy(clump);
        m_boneYaw = h ? RpHAnimIDGetIndex(h, kYawBoneId) : -1;
        m_bonePitchA = h ? RpHAnimIDGetIndex(h, kPitchBoneIdA) : -1;
        m_bonePitchB = h ? RpHAnimIDGetIndex(h, kPitchBoneIdB) : -1;
    }
}

// Gives the trigger only when the gun is owned by a mounted weapon trigger, and checks the type
// number before the downcast. A gun carried by something else gets null, and the getters below
// then turn to m_attached.
MountedWeaponTrigger* MountedWeaponEntity::OwnerTrigger() const {
    ::Trigger* t = m_triggerRef.Get();
    return m_ownerKind == eMountedOwnerTrigger && t && t->GetTriggerType() == MountedWeaponTrigger::kType
               ? static_cast<MountedWeaponTrigger*>(t)
               : nullptr;
}

// --- Overrides and limits ---

int MountedWeaponEntity::GetReloadAmmo() const {
    const MountedWeaponDef* def = Def();
    const MountedWeaponTrigger* t = OwnerTrigger();
    // The value placed with the gun wins unless it is -1, then the kind's record decides: a
    // trigger value of -1 with a kind value of 200 gives 200, while a trigger value of 0 stays 0.
    // The pitch and yaw limits are settled the same way.
    const std::int32_t own = t ? t->m_reloadAmmo : m_ownerKind != eMountedOwnerTrigger ? m_attached.reloadAmmo : -1;
    return own != -1 ? own : def ? def->reloadAmmo : 0;
}

float MountedWeaponEntity::GetPitchLimit() const {
    const MountedWeaponDef* def = Def();
    const MountedWeaponTrigger* t = OwnerTrigger();
    const float own = t ? t->m_pitchLimit : m_ownerKind != eMountedOwnerTrigger ? m_attached.pitchLimit : -1.0f;
    // Comparing floats for equality works here because -1 is stored as such and is never halved on
    // the way in.
    return own != -1.0f ? own : def ? def->pitchLimit : 0.0f;
}

float MountedWeaponEntity::GetYawLimit() const {
    const MountedWeaponDef* def = Def();
    const MountedWeaponTrigger* t = OwnerTrigger();
    const float own = t ? t->m_yawLimit : m_ownerKind != eMountedOwnerTrigger ? m_attached.yawLimit : -1.0f;
    return own != -1.0f ? own : def ? def->yawLimit : 0.0f;
}

float MountedWeaponEntity::GetTurnRate(bool zoomed) const {
    const MountedWeaponDef* def = Def();
    const float kindRate = def ? (zoomed ? def->zoomTurnRate : def->turnRate) : 0.0f;
    // Guns placed by a trigger have no turn rate of their own; only attached ones can override the
    // kind's.
    if (m_ownerKind == eMountedOwnerTrigger) return kindRate;
    const float own = zoomed ? m_attached.zoomTurnRate : m_attached.turnRate;
    return own != -1.0f ? own : kindRate;
}

float MountedWeaponEntity::GetMinBurstLength() const {
    const MountedWeaponDef* d = Def();
    // The two lengths may stand in the record in either order, so min and max sort them: A = 3 and
    // B = 1 give a shortest burst of 1 and a longest of 3. The pauses are handled alike.
    return d ? std::min(d->burstLengthA, d->burstLengthB) : 0.0f;
}
float MountedWeaponEntity::GetMaxBurstLength() const {
    const MountedWeaponDef* d = Def();
    return d ? std::max(d->burstLengthA, d->burstLengthB) : 0.0f;
}
float MountedWeaponEntity::GetMinPauseLength() const {
    const MountedWeaponDef* d = Def();
    return d ? std::min(d->pauseLengthA, d->pauseLengthB) : 0.0f;
}
float MountedWeaponEntity::GetMaxPauseLength() const {
    const MountedWeaponDef* d = Def();
    return d ? std::max(d->pauseLengthA, d->pauseLengthB) : 0.0f;
}

GameEntity* MountedWeaponEntity::User() const { return EntityFromHandle(&m_user); }

PlayerEntity* MountedWeaponEntity::PlayerUser() const {
    GameEntity* user = User();
    return user ? user->AsPlayerEntity() : nullptr;
}

// The gun's user doubles as its attached prop, whatever slot is asked for. Setting a prop
// therefore swaps the user handle alone, without the steps of AttachEntity or AttachNPC.
GameEntity* MountedWeaponEntity::GetAttachedProp(int) { return User(); }
void MountedWeaponEntity::SetAttachedProp(GameEntity* prop, int) { StoreEntityHandle(&m_user, prop); }

AIObject* MountedWeaponEntity::GetAIObject() { return EntityAIObjectOf(m_aiObject); }

int MountedWeaponEntity::UsesAsset(GodID asset) {
    const MountedWeaponTrigger* t = OwnerTrigger();
    // The kind is taken from where the gun was set up, and m_kind serves only when neither source
    // applies.
    const int kind = t ? t->m_kind : m_ownerKind != eMountedOwnerTrigger ? m_attached.kind : m_kind;
    const MountedWeaponDef* def = MountedWeaponDef::Get(kind);
    if (!def) return 0;
    return asset == def->modelId || asset == def->secondAssetId ? 1 : 0;
}

// Every test that reaches the gun counts as a hit; the atomic and the intersection are not looked
// at.
int MountedWeaponEntity::IntersectGeometry(RpAtomic*, RpIntersection*, MoveContext* context) {
    if (context) context->entityContact = 1;
    return 1;
}

void MountedWeaponEntity::OnHitGroundOrWall(int) {
    m_move.m_damping = RwV3d{-1.0f, -1.0f, -1.0f};
    SetPhysicsActive(0);
}

// --- Messages and sounds ---

void MountedWeaponEntity::PostToTrigger(const char* name, GameEntity* user) {
    ::Trigger* t = m_triggerRef.Get();
    AIObject* target = t ? t->GetAIObject() : nullptr;
    const EntityServices& s = GetEntityServices();
    if (!target || !s.postMessage) return;
    // The message carries one argument, the user's AI object handle, or 0 without a user. It is
    // dropped when the trigger has no AI object or no message service is installed.
    const std::uint32_t subject = user ? user->GetAIObjectHandle() : 0;
    s.postMessage(name, target, &subject, 1);
}

void MountedWeaponEntity::PostToUser(const char* name, const std::uint32_t* args, int count) {
    GameEntity* user = User();
    AIObject* target = user ? user->GetAIObject() : nullptr;
    const EntityServices& s = GetEntityServices();
    if (target && s.postMessage) s.postMessage(name, target, args, count);
}

void MountedWeaponEntity::PlaySound(GodID alias, GameEntity* at) {
    if (alias.IsNone()) return;
    GameEntity* source = at ? at : this;
    PlaySoundAlias(GetLevelSound().VoiceManagerOf(source), alias, source, 0, source->GetPosition(), 0, 0);
}

void MountedWeaponEntity::StopFireLoop() {
    // The flag makes the stop sound play once for each loop. The voice is tested on its own
    // because Fire raises the flag even when no sound was started. Callers that let the user go
    // must call this before clearing m_user, or the stop sound plays at the gun instead.
    if (!m_fireLoopOn) return;
    if (m_fireLoopVoice) StopVoice(m_fireLoopVoice);
    m_fireLoopVoice = nullptr;
    m_fireLoopOn = 0;
    if (const MountedWeaponDef* def = Def()) PlaySound(def->fireStopSound, User());
}

// --- Use ---

int MountedWeaponEntity::IsAvailableTo(GameEntity* entity) {
    if (!entity) return 0;
    GameEntity* user = User();
    const MountedWeaponTrigger* t = OwnerTrigger();
    const std::int32_t usable = t ? t->m_usableBy : m_attached.usableBy;
    // A player needs the gun's leave, no AI on it and nobody else as its user; the present user
    // passes again. The usable bits decide the rest: a value of 5 (1 + 4) admits the player and
    // AIs without the side bit, but refuses AIs that carry it.
    if (IsPlayer(entity)) {
        if (m_npcUsing || !m_playerMayUse) return 0;
        if (user && user != entity) return 0;
        return (usable & MountedWeaponTrigger::kUsableByPlayer) != 0;
    }
    if (user && user != entity) return 0;
    const bool sideAI = (entity->KindWord() & kSideAIBit) != 0;
    return (usable & (sideAI ? MountedWeaponTrigger::kUsableBySide : MountedWeaponTrigger::kUsableByOthers)) != 0;
}

// Puts the player on the gun and links the two by handles in both directions. Availability is not
// tested here; FindInReach does that when it picks a gun.
void MountedWeaponEntity::AttachEntity(PlayerEntity* player) {
    if (!m_weaponPart || !player) return;
    player->m_stance = 0;
    if (!m_keepCrosshair) GetLevelShell().SetWeaponClass(kCrosshairClass);
    player->m_pitch = 0.0f;
    if (const MountedWeaponDef* def = Def()) PlaySound(def->attachSound, player);
    SetInputMapping(PlayerEntity::eInputFire, 1);
    StoreEntityHandle(&m_user, player);

    player->m_onMountedWeapon = 1;
    StoreEntityHandle(&player->m_mountedWeapon, this);
    // Turning and walking speeds are cleared so that movement from before the mount doesn't carry
    // on.
    player->m_turnRate = player->m_turnVelocity = player->m_pitchRate = player->m_pitchVelocity = 0.0f;
    player->m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    if (PlayerWeapon* w = player->CurrentWeapon()) w->shotFired = w->burstShots = 0;
    const PlayerTrigger* t = player->Trigger();
    const float view = t ? t->m_fovTan : player->m_fov;
    player->m_fov = view;
    if (player->m_cameraEntity) player->m_cameraEntity->SetFieldOfView(view);
    // PlacePlayer works out the zoomed view from this unzoomed value each frame, so it must not
    // pick up a view that is already zoomed.
    m_baseViewWindow = view;
    m_justLeft = 0;
    PostToTrigger("EntityAttachedToWeapon", player);
}

void MountedWeaponEntity::GetDismountMatrix(RwMatrix* out, float eyeHeight) {
    RwFrame* root = GetRootFrame();
    if (!root) {
        RwMatrixSetIdentity(out);
        return;
    }
    const MountedWeaponDef* def = Def();
    RwMatrix m = *RwFrameGetLTM(root);
    const RwV3d offset = def ? def->viewOffset : RwV3d{0.0f, 0.0f, 0.0f};
    const RwV3d lift{0.0f, eyeHeight, 0.0f};
    // Both shifts are combined in front, so they run along the gun's own axes and add up: a view
    // offset of (0, 1, -2) with an eye height of 1.5 ends at (0, 2.5, -2) from the root.
    RwMatrixTranslate(&m, &offset, rwCOMBINEPRECONCAT);
    RwMatrixTranslate(&m, &lift, rwCOMBINEPRECONCAT);
    *out = m;
}

void MountedWeaponEntity::DetachEntity(PlayerEntity* player) {
    if (!m_weaponPart || !player) return;
    // His eye stands as high over the gun's view point as it does over his
    // feet, so that he comes down no further than the view offset.
    const PlayerTrigger* standing = player->Trigger();
    RwMatrix dismount;
    GetDismountMatrix(&dismount, standing ? standing->m_eyeHeights[0] : kDismountLift);
    if (RwFrame* body = player->GetRootFrame()) {
        // The player stands upright where he leaves, facing as the gun did.
        RwMatrix* m = RwFrameGetMatrix(body);
        // The vertical part of the facing is dropped and the rest scaled to unit length. If the
        // gun points almost straight up or down nothing is left to scale, and the player faces
        // along the world's Z axis.
        RwV3d at{dismount.at.x, 0.0f, dismount.at.z};
        const float n = std::sqrt(at.x * at.x + at.z * at.z);
        at = n > 0.0001f ? RwV3d{at.x / n, 0.0f, at.z / n} : RwV3d{0.0f, 0.0f, 1.0f};
        m->at = at;
        m->up = kYAxis;
        // Up cross at gives the matching right axis: with at along Z it comes out along X.
        m->right = Cross(m->up, m->at);
        m->pos = dismount.pos;
        RwFrameUpdateObjects(body);
    }
    if (RwFrame* part = PartFrame(m_weaponPart)) {
        AimRotation(RwFrameGetMatrix(part), m_yaw, m_pitch, m_partRestMatrix.pos);
        RwFrameUpdateObjects(part);
    }
    // A dying or dead player keeps his state: he is neither given his weapon back in hand nor
    // switched to on foot below.
    const bool dying = player->m_state == PlayerEntity::eDying || player->m_state == PlayerEntity::eDead;
    GetLevelShell().SetWeaponClass(player->m_currentWeapon);
    StopFireLoop();
    if (const MountedWeaponDef* def = Def()) PlaySound(def->detachSound, player);
    if (!dying)
        if (PlayerWeapon* w = player->CurrentWeapon()) w->Equip(1, 1);

    PostToTrigger("EntityDetachedFromWeapon", player);
    // From here on User finds nobody, so the fire loop and the detach sound, which play at the
    // user, are dealt with above.
    m_user = 0;
    player->m_onMountedWeapon = 0;
    // Keeps FindInReach from offering the gun again at once; PostUpdate takes the mark away.
    m_justLeft = 1;
    m_firing = m_zoomed = m_zoomTransition = 0;
    m_zoomTimer = 0.0f;
    if (!dying) player->SetPlayerState(PlayerEntity::eOnFoot);
    const PlayerTrigger* t = player->Trigger();
    // Undoes any zoom by going back to the view width of the player's trigger.
    const float view = t ? t->m_fovTan : player->m_fov;
    player->m_fov = view;
    if (player->m_cameraEntity) player->m_cameraEntity->SetFieldOfView(view);
    player->m_turnRate = player->m_turnVelocity = player->m_pitchRate = player->m_pitchVelocity = 0.0f;
    player->m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    if (PlayerWeapon* w = player->CurrentWeapon()) w->shotFired = w->burstShots = 0;
}

int MountedWeaponEntity::AttachNPC(GameEntity* entity) {
    m_pitch = m_yaw = m_prevPitch = m_prevYaw = 0.0f;
    GameEntity* user = User();
    if (user && user != entity) return 0;
    // An AI gunner starts with a fresh NPC load each time he mounts a gun placed by a trigger. An
    // attached gun keeps the count it has.
    if (const MountedWeaponTrigger* t = OwnerTrigger()) m_ammo = t->m_npcAmmo;
    m_npcUsing = 1;
    StoreEntityHandle(&m_user, entity);
    // The aim starts out along the model, so an earlier gunner's direction isn't carried over.
    ResetAimMatrix();
    PostToTrigger("EntityAttachedToWeapon", entity);
    return 1;
}

void MountedWeaponEntity::DetachNPC(GameEntity* entity) {
    GameEntity* user = User();
    // Only the present user can be detached. With no user, a null entity matches and the state is
    // still reset, which Shutdown relies on when it passes User().
    if (user != entity) return;
    if (user && entity) PostToTrigger("EntityDetachedFromWeapon", entity);
    StopFireLoop();
    m_triggerHeld = 0;
    m_npcUsing = 0;
    m_fireWithoutSight = 0;
    m_user = 0;
    // The part goes back to the matrix saved in Init, as the AI's aim may have left it turned.
    if (RwFrame* part = PartFrame(m_weaponPart)) {
        *RwFrameGetMatrix(part) = m_partRestMatrix;
        RwFrameUpdateObjects(part);
    }
    if (const MountedWeaponTrigger* t = OwnerTrigger()) m_ammo = t->m_npcAmmo;
}

// Only starts the change: transition 1 runs PlacePlayer's timer up and 2 runs it down. The timer
// is not reset, so zooming out when 6 of 12 frames have passed goes back over those 6.
void MountedWeaponEntity::SetZoom(int on) {
    const MountedWeaponDef* def = Def();
    if (!def) return;
    if (on) {
        if (!def->canZoom || m_zoomed) return;
        m_zoomed = 1;
        m_zoomTransition = 1;
    } else {
        if (!m_zoomed) return;
        m_zoomed = 0;
        m_zoomTransition = 2;
    }
}

void MountedWeaponEntity::ResetAimMatrix() {
    RwFrame* root = GetRootFrame();
    if (root)
        m_npcAim = *RwFrameGetMatrix(root);
    else
        RwMatrixSetIdentity(&m_npcAim);
    // Only the direction is kept; UpdateNPCAim adds positions itself where it needs them.
    m_npcAim.pos = RwV3d{0.0f, 0.0f, 0.0f};
}

void MountedWeaponEntity::AimPartAlong(const RwMatrix& matrix) {
    // The twin gun's "weapon" part hangs on a barrel bone, which its AI aim
    // turns: turning the part along the gunner's body would undo the pitch.
    if (m_kind == kTwinKind) return;
    RwFrame* part = PartFrame(m_weaponPart);
    RwFrame* root = GetRootFrame();
    if (!part || !root) return;
    RwMatrix copy;
    // Scale is taken out of a copy, and both positions are zeroed, so that only rotations enter
    // the product below.
    RwMatrixOrthoNormalize(&copy, &matrix);
    copy.pos = RwV3d{0.0f, 0.0f, 0.0f};
    RwMatrix frame = *RwFrameGetLTM(root);
    frame.pos = RwV3d{0.0f, 0.0f, 0.0f};
    RwMatrix inverse;
    RwMatrixInvert(&inverse, &frame);
    RwMatrix* m = RwFrameGetMatrix(part);
    const RwV3d keep = m->pos;
    // Multiplying the world rotation by the inverse of the root's gives the rotation relative to
    // the model. The product also writes a position, so the part's own is saved before and put
    // back after.
    RwMatrixMultiply(m, &copy, &inverse);
    m->pos = keep;
    RwFrameUpdateObjects(part);
}

void MountedWeaponEntity::TurnBy(float yaw, float pitch) {
    // A NaN would pass through the clamps below and stay in the angles for good, so it is refused
    // here.
    if (!std::isfinite(yaw) || !std::isfinite(pitch)) return;
    const float pitchLimit = GetPitchLimit(), yawLimit = GetYawLimit();
    m_pitch = std::clamp(m_pitch + pitch, -pitchLimit, pitchLimit);
    m_yaw += yaw;
    // Limits of 180 and 360 mean a full circle and are not clamped: 175 plus 10 goes on to 185,
    // and Update wraps it later. With a limit of 45, 40 plus 10 stops at 45.
    if (yawLimit != 180.0f && yawLimit != 360.0f) m_yaw = std::clamp(m_yaw, -yawLimit, yawLimit);
}

// --- Muzzles and arcs ---

void MountedWeaponEntity::GetMuzzleMatrix(RwMatrix* out, int which) {
    RpClump* clump = m_renderClump.Get();
    // With which at -1 the part's muzzle is wanted; 1, 2 and 3 name the first barrel points, and
    // any other number gives the fourth.
    if (which != -1 && clump) {
        const std::uint32_t tag = which == 1   ? FourCC('F', 'R', '0', '1')
                                  : which == 2 ? FourCC('F', 'R', '0', '2')
                                  : which == 3 ? FourCC('F', 'R', '0', '3')
                                               : FourCC('F', 'R', '0', '4');
        if (AttachPointGetMatrix(clump, out, tag, 0)) return;
        // A missing barrel point gives the part's muzzle.
    }
    RwFrame* part = PartFrame(m_weaponPart);
    RwFrame* frame = part ? part : GetRootFrame();
    if (!frame) {
        RwMatrixSetIdentity(out);
        return;
    }
    *out = *RwFrameGetLTM(frame);
    // The offset runs along the axes of the part, or of the root when there is no part, so the
    // muzzle follows the aim.
    if (const MountedWeaponDef* def = Def()) RwMatrixTranslate(out, &def->muzzleOffset, rwCOMBINEPRECONCAT);
}

void MountedWeaponEntity::GetMuzzlePosition(RwV3d* out) {
    RwMatrix muzzle;
    // The result is a point 1000 units ahead of the muzzle along the AI's aim, not the muzzle
    // itself.
    GetMuzzleMatrix(&muzzle, -1);
    *out = RwV3d{muzzle.pos.x + 1000.0f * m_npcAim.at.x, muzzle.pos.y + 1000.0f * m_npcAim.at.y,
                 muzzle.pos.z + 1000.0f * m_npcAim.at.z};
}

int MountedWeaponEntity::GetUsePoint(RwMatrix* out, int which, int local) {
    RpClump* clump = m_renderClump.Get();
    RwFrame* root = GetRootFrame();
    if (!clump || !root) return 0;
    const std::uint32_t tag = which ? FourCC('M', 'O', 'N', 'A') : FourCC('A', 'T', 'M', 'T');
    // Without the point, the model's origin.
    RwMatrix world;
    if (!AttachPointGetMatrix(clump, &world, tag, 0)) world = *RwFrameGetLTM(root);
    // For the local form the world matrix is taken back through the root, which leaves the point
    // relative to the model.
    if (local) {
        RwMatrix inverse;
        RwMatrixInvert(&inverse, RwFrameGetLTM(root));
        RwMatrixMultiply(out, &world, &inverse);
    } else {
        *out = world;
    }
    return 1;
}

int MountedWeaponEntity::IsPointInArc(const RwV3d& point, float pitchSlack, float yawSlack) {
    RwFrame* root = GetRootFrame();
    if (!root) return 0;
    // The limits are cosines, so a negative slack widens the arc: 30 degrees has 0.866, and a
    // slack of -0.15 lowers it to 0.716, about 44 degrees.
    return PointInViewCone(&point, RwFrameGetMatrix(root), m_cosPitchLimit + pitchSlack, m_cosYawLimit + yawSlack)
               ? 1
               : 0;
}

MountedWeaponEntity* MountedWeaponEntity::FindAtPathNode(const PathGraphNode* node) {
    if (!node) return nullptr;
    const int index = PathGraph::GetNodeIndex(node);
    // Guns that claimed no node hold -1, so without this test a node that isn't in the graph would
    // match the first of them.
    if (index < 0) return nullptr;
    for (GameEntity* e = GetEntityList(eListMountedWeapons).head; e; e = e->m_next) {
        MountedWeaponEntity* w = e->AsMountedWeaponEntity();
        if (w && !w->HasState(eEntityDestroyPending) && w->m_pathNode == index) return w;
    }
    return nullptr;
}

MountedWeaponEntity* MountedWeaponEntity::FindInReach(PlayerEntity* player) {
    const RwV3d* at = player ? player->GetPosition() : nullptr;
    if (!at) return nullptr;
    MountedWeaponEntity* best = nullptr;
    float bestD2 = kReachDistance * kReachDistance;
    for (GameEntity* e = GetEntityList(eListMountedWeapons).head; e; e = e->m_next) {
        MountedWeaponEntity* w = e->AsMountedWeaponEntity();
        // A gun is passed over when it is about to be destroyed, was left a moment ago or has no
        // part to aim; AttachEntity would refuse the last one anyway.
        if (!w || w->HasState(eEntityDestroyPending) || w->m_justLeft || !w->m_weaponPart) continue;
        if (!w->IsAvailableTo(player)) continue;
        RwMatrix use;
        if (!w->GetUsePoint(&use, 0, 0)) continue;
        // Only the ground plane counts: the player's frame stands at eye height.
        const float dx = use.pos.x - at->x, dz = use.pos.z - at->z;
        const float d2 = dx * dx + dz * dz;
        // Distances are compared squared, which saves the root. A gun at exactly the reach
        // distance is out, and of two equally near the first in the list is taken.
        if (d2 < bestD2) {
            bestD2 = d2;
            best = w;
        }
    }
    return best;
}

// Ties the gun to the nearest fitting path node and returns its index, or -1 when there is no
// position, node or gunner's point. FindAtPathNode later looks the gun up by this number.
int MountedWeaponEntity::ClaimPathNode() {
    const RwV3d* at = GetPosition();
    if (!at) return -1;
    NodeQuery query;
    query.requester = this;
    query.position = *at;
    query.radius = kPathNodeRadius;
    query.filter = PathGraph::GetNodeFilter(kPathNodeFilter);
    PathGraphNode* node = PathGraph::FindNearestNode(&query, 0);
    if (!node) return -1;
    // Without a 'MONA' point the node is not claimed.
    RpClump* clump = m_renderClump.Get();
    RwMatrix use;
    if (!clump || !AttachPointGetMatrix(clump, &use, FourCC('M', 'O', 'N', 'A'), 0)) return -1;
    // This moves the path graph's own node to the gunner's point, so whoever goes to the node
    // arrives where the gun is worked from.
    node->position = use.pos;
    if (node->Has(NODE_ORIENTED)) {
        Quat q;
        QuatFromMatrix(&q, &use);
        // Orientation gives read-only access, so the const is cast away to write the node's
        // quaternion in place, in x, y, z, w order.
        float* o = const_cast<float*>(node->Orientation());
        o[0] = q.x;
        o[1] = q.y;
        o[2] = q.z;
        o[3] = q.w;
    }
    node->flags &= ~static_cast<std::uint32_t>(NODE_OCCUPIED);
    return PathGraph::GetNodeIndex(node);
}

// --- Firing ---

int MountedWeaponEntity::Fire() {
    GameEntity* user = User();
    const MountedWeaponDef* def = Def();
    // Update calls this every frame while the trigger is held, so a refusal must leave no trace:
    // nothing has changed before this line.
    if (!user || !def || !CanFire()) return 0;
    m_firing = 1;
    if (def->hasFireSound) {
        if (def->fireSoundLoops) {
            // A looping sound is started with the first shot only; the flag raised below keeps
            // later shots from stacking voices, and Update ends the loop when the shots stop
            // coming.
            if (!m_fireLoopOn && !def->fireSound.IsNone()) {
                const SoundPlayResult played = PlaySoundAlias(GetLevelSound().VoiceManagerOf(user), def->fireSound,
                                                              user, 0, user->GetPosition(), 0, 0);
                m_fireLoopVoice = played.GetVoice();
            }
            m_fireLoopOn = 1;
        } else {
            PlaySound(def->fireSound, user);
        }
    }

    // Bullets keep their request while they fly: each damage has a record
    // that never changes, so a later shot of another gun leaves them be.
    float damage = static_cast<float>(def->damage);
    const bool player = IsPlayer(user);
    // The trigger's NPC damage replaces the kind's only for an AI gunner, and only when it isn't
    // -1.
    if (!player && m_npcUsing)
        if (const MountedWeaponTrigger* t = OwnerTrigger(); t && t->m_npcDamage != -1)
            damage = static_cast<float>(t->m_npcDamage);
    const ProjectileParams* request = MountedWeaponShotRecord(damage);
    const std::uint32_t flags = (user->KindWord() & kTeamShotBit) ? kShotFlagsSide2 : kShotFlagsSide1;

    RwMatrix first, second;
    const bool twin = m_kind == kTwinKind;
    if (twin) {
        // The twin kind fires points 1 and 2 on one shot and 3 and 4 on the next, as m_barrelSide
        // flips at the end of each.
        GetMuzzleMatrix(&first, m_barrelSide ? 1 : 3);
        GetMuzzleMatrix(&second, m_barrelSide ? 2 : 4);
    } else {
        GetMuzzleMatrix(&first, -1);
    }
    // Spreads the shot evenly between -spread and +spread degrees: a random 0.75 with a spread of
    // 2 gives +1. The second draw does the same sideways, and both turn about the muzzle's own
    // axes.
    const float a = (RandomUnit() * 2.0f - 1.0f) * def->spread;
    RwMatrixRotate(&first, &kXAxis, a, rwCOMBINEPRECONCAT);
    const float b = (RandomUnit() * 2.0f - 1.0f) * def->spread;
    RwMatrixRotate(&first, &kYAxis, b, rwCOMBINEPRECONCAT);
    // The speed follows the spread direction of the first barrel, and the second bullet is given
    // the same one, so a pair flies in parallel.
    const RwV3d velocity{first.at.x * def->projectileSpeed, first.at.y * def->projectileSpeed,
                         first.at.z * def->projectileSpeed};
    ProjectileManager::Spawn(flags, user, &first, &velocity, 0, request, &def->projectileHitSettings);
    if (twin) ProjectileManager::Spawn(flags, user, &second, &velocity, 0, request, &def->projectileHitSettings);

    m_timeSinceShot = 0.0f;
    if (!player) {
        --m_ammo;
        // The player's own update tells of his shots; an AI gunner's are told here.
        HostLog("mounted weapon: kind %d fires for an AI gunner (yaw %.0f, pitch %.0f), %d rounds left\n", m_kind,
                static_cast<double>(m_yaw), static_cast<double>(m_pitch), m_ammo);
        // On the last round the trigger is let go and the user's script hears of it before the
        // weapon is reloaded.
        if (m_ammo <= 0) {
            m_triggerHeld = 0;
            PostToUser("OutOfAmmo", nullptr, 0);
            Reloaded();
        }
    }
    m_shotSide ^= 1;
    if (PlayerEntity* p = user->AsPlayerEntity()) {
        const float amount = m_zoomed ? def->zoomShakeAmount : def->shakeAmount;
        if (amount != 0.0f) p->ShakeCamera(9.0f * amount, 7.0f * amount, amount);
        const std::uint32_t fire = FireAnimation();
        // The twin kind starts its animation with every shot, the others only when it isn't
        // already running, as OnAnimationEvent repeats it for them. The flags go up only if the
        // layer found a free slot.
        if (m_anim && fire && (twin || !m_fireAnimOn) && PlayLayer(fire) != kNoFreePlaySlot) {
            m_animAimed = 1;
            m_fireAnimOn = 1;
        }
    }
    // Flipped last, because the muzzles and the animation of this shot both depend on it.
    m_barrelSide ^= 1;
    return 1;
}

// --- Animation ---

std::uint32_t MountedWeaponEntity::FireAnimation() const {
    const MountedWeaponDef* def = Def();
    const auto* asset = def ? static_cast<const GodMountedWeaponDef*>(def->kindAsset) : nullptr;
    if (!asset) return 0;
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    // The second pair fires the alternate animation when there is one.
    if (m_kind == kTwinKind && m_barrelSide == 1 && asset->altFireAnimation &&
        FindAnimation(asset->altFireAnimation, &clip, &events))
        return asset->altFireAnimation;
    return asset->fireAnimation && FindAnimation(asset->fireAnimation, &clip, &events) ? asset->fireAnimation : 0;
}

// Plays a clip on a new layer. Failure is kNoFreePlaySlot; success gives the bone play's handle
// for the twin kind and kNoPlayHandle for the others, so callers must test against the former.
PlayHandle MountedWeaponEntity::PlayLayer(std::uint32_t clipKey) {
    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    if (!m_anim || !FindAnimation(clipKey, &clip, &events)) return kNoFreePlaySlot;
    m_anim->PushLayer(0.0f);
    const PlayHandle played = m_anim->Play(clip, clipKey, 0, events, 0.0f, 1.0f, 1.0f);
    if (played == kNoPlayHandle || played == kNoFreePlaySlot) return kNoFreePlaySlot;
    PlayHandle bones = kNoPlayHandle;
    // The twin kind's clip always brings the bone callback with it, so the barrels keep their aim
    // while the clip plays.
    if (m_kind == kTwinKind) bones = m_anim->PlayProcedural(BoneCallback, 1.0f, 1.0f);
    if (const int layer = m_anim->NewestLayer(); layer >= 0) m_anim->Layer(layer).flags &= ~kAnimLayerNew;
    return bones;
}

void MountedWeaponEntity::BoneCallback(AnimObject* object, AnimInterpolator* interpolator, GameEntity* owner, int) {
    MountedWeaponEntity* w = owner ? owner->AsMountedWeaponEntity() : nullptr;
    RpHAnimHierarchy* h = object ? object->Hierarchy() : nullptr;
    if (!w || !h || !interpolator || !interpolator->pose) return;
    // The buffer is built on the first call and kept until Shutdown frees it, so later calls only
    // rewrite the aim bones.
    if (!w->m_keyBuffer) {
        // The count is held to what a pose can take, as it also bounds the loop that fills the
        // pose below.
        const int bones = std::clamp(static_cast<int>(h->numNodes), 0, kAnimMaxNodes);
        const int size = KeyBufferSize(bones);
        auto* buffer = static_cast<std::uint8_t*>(MemAlloc(static_cast<std::size_t>(size)));
        if (!buffer) return;
        std::memset(buffer, 0, static_cast<std::size_t>(size));
        buffer[0] = buffer[1] = static_cast<std::uint8_t>(bones);
        buffer[2] = 1;
        const std::uint64_t mask =
            KeyBufferMaskBit(w->m_boneYaw) | KeyBufferMaskBit(w->m_bonePitchA) | KeyBufferMaskBit(w->m_bonePitchB);
        std::memcpy(buffer + 8, &mask, sizeof mask);
        // Each bone starts from the pose the model shows now.
        const auto* current = static_cast<const AnimInterpolator*>(RpHAnimHierarchyGetInterpolator(h));
        for (int i = 0; i < bones; ++i) {
            float* q = KeyBufferBone(buffer, i);
            Quat r{0.0f, 0.0f, 0.0f, 1.0f};
            // A bone takes its rotation from the current pose if that has one, else from its
            // frame, and keeps the identity when there is neither.
            if (current && current->pose && current->pose->HasRotation(i))
                r = current->pose->Rotation(i);
            else if (RwFrame* f = h->pNodeInfo ? h->pNodeInfo[i].pFrame : nullptr)
                QuatFromMatrix(&r, RwFrameGetMatrix(f));
            q[0] = r.x;
            q[1] = r.y;
            q[2] = r.z;
            q[3] = r.w;
        }
        w->m_keyBuffer = buffer;
        w->m_keyBufferSize = size;
    }
    std::uint8_t* buffer = w->m_keyBuffer;
    // The last argument replaces the rotation instead of adding to it, so the bone always shows
    // the present angle however often this runs.
    if (float* q = KeyBufferBone(buffer, w->m_boneYaw)) RotateKeyframeBone(q, kYAxis, w->m_yaw, 1);
    if (float* q = KeyBufferBone(buffer, w->m_bonePitchA)) RotateKeyframeBone(q, kXAxis, w->m_pitch, 1);
    if (float* q = KeyBufferBone(buffer, w->m_bonePitchB)) RotateKeyframeBone(q, kXAxis, w->m_pitch, 1);
    // The pose holds the aim bones only: the clip under it moves the rest.
    AnimPose& pose = *interpolator->pose;
    const int bones = buffer[0];
    pose.desc = AnimPoseDesc{};
    pose.desc.nodeCount = static_cast<std::uint8_t>(bones);
    // All rotations are copied below, but the mask names just the aim bones; three different ones
    // found make a rotation count of 3.
    pose.desc.rotationMask = KeyBufferMask(buffer);
    pose.desc.rotationCount = static_cast<std::uint8_t>(std::popcount(pose.desc.rotationMask));
    for (int i = 0; i < bones; ++i) {
        const float* q = KeyBufferBone(buffer, i);
        pose.Rotation(i) = Quat{q[0], q[1], q[2], q[3]};
    }
}

void MountedWeaponEntity::FreeKeyBuffer() {
    if (m_keyBuffer) MemFree(m_keyBuffer);
    // Cleared so that a second call frees nothing and a later bone callback would build a new
    // buffer.
    m_keyBuffer = nullptr;
    m_keyBufferSize = 0;
}

int MountedWeaponEntity::OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) {
    static const std::uint32_t kNoData[4] = {};
    // Missing event data is read as four zeros, so the indexing below needs no further tests.
    const std::uint32_t* d = data ? data : kNoData;
    if (event == kAnimationEndEvent) {
        // The gun counts as still firing until three frames past its interval: with an interval of
        // 6, a last shot less than 9 frames old repeats the animation.
        if (m_fireAnimOn && m_firing && m_timeSinceShot - m_fireInterval < 3.0f) {
            // Still firing: the fire animation again (the bones still aimed).
            if (const std::uint32_t fire = FireAnimation()) PlayLayer(fire);
            return 1;
        }
        // The twin kind goes back to its rest clip, as a layer must keep running for the bone
        // callback to hold the barrels on aim.
        if (m_kind == kTwinKind) {
            const MountedWeaponDef* def = Def();
            const auto* asset = def ? static_cast<const GodMountedWeaponDef*>(def->kindAsset) : nullptr;
            if (asset && asset->restAnimation) PlayLayer(asset->restAnimation);
        }
        m_fireAnimOn = 0;
        return 1;
    }
    if (event == kParticleKeyEvent) {
        // The muzzle flash follows its point as the barrels turn, for as
        // long as the weapon is there.
        RwMatrix at;
        // The event's first word names the attach point and its fourth the particle definition. A
        // point that isn't there ends the event as handled, without a flash.
        if (!AttachPointGetMatrixEx(m_renderClump.Get(), m_anim ? m_anim->Hierarchy() : nullptr, &at, d[0], 0))
            return 1;
        const EntityAnimServices& s = GetEntityAnimServices();
        void* system = s.spawnParticleSystem ? s.spawnParticleSystem(&at, d[3]) : nullptr;
        if (system && s.followAttachPoint) s.followAttachPoint(system, m_handle, ParticleFollowAttachPoint, d[0]);
        return 1;
    }
    return GameEntity::OnAnimationEvent(event, data, key);
}

// --- Frame ---

void MountedWeaponEntity::PreUpdate(float) {
    // Starts the twin kind's rest clip, and the bone callback with it, before any shot is fired.
    // m_restPlay keeps it from starting twice; after a failure the next frame tries again.
    if (m_kind != kTwinKind || m_restPlay || !m_anim) return;
    const MountedWeaponDef* def = Def();
    const auto* asset = def ? static_cast<const GodMountedWeaponDef*>(def->kindAsset) : nullptr;
    if (!asset || !asset->restAnimation) return;
    const PlayHandle bones = PlayLayer(asset->restAnimation);
    if (bones != kNoFreePlaySlot && bones != kNoPlayHandle) m_restPlay = bones;
}

void MountedWeaponEntity::Update(float dt) {
    GameEntity::Update(dt);
    if (m_isAttachedProp)
        ClearState(kFlagBit2);
    else
        SetState(kFlagBit2);
    if (PlayerEntity* player = PlayerUser()) {
        // A dying player is taken off before the trigger is looked at, so he fires no further
        // shot.
        if (player->m_state == PlayerEntity::eDying || player->m_state == PlayerEntity::eDead || player->m_dead) {
            DetachEntity(player);
            return;
        }
        // Keeps a full-circle yaw from growing without end: 365 becomes 5 and -360 becomes 0. One
        // step of 360 is taken each frame.
        if (m_yaw > 360.0f)
            m_yaw -= 360.0f;
        else if (m_yaw <= -360.0f)
            m_yaw += 360.0f;
    }
    // The AI's fire and stop messages go out here, ahead of the trigger test on the next line.
    if (m_npcUsing) UpdateNPCAim();
    if (m_triggerHeld) Fire();
    // The base update has advanced the animation (and the performance)
    // already: a second step would play every clip at twice its speed.
    if (m_fireLoopOn && m_timeSinceShot - m_fireInterval > 2.0f) StopFireLoop();
    // Counted after the shot, so a shot fired this frame already has dt on its clock when the next
    // frame begins.
    m_timeSinceShot += dt;
    // For an AI gunner the mark lasts only through this update, so UpdatePlayerAim in PostUpdate
    // doesn't take him for a firing player.
    if (m_npcUsing && !PlayerUser()) m_firing = 0;
}

// Turns the AI's aim a step toward its target and tells the gunner's script each frame whether to
// fire or stop. It never pulls the trigger itself.
void MountedWeaponEntity::UpdateNPCAim() {
    GameEntity* user = User();
    AIData* ai = user ? user->GetAIController() : nullptr;
    GameEntity* target = ai ? ai->GetTarget() : nullptr;
    bool onTarget = false;
    if (target) {
        RwMatrix muzzle;
        GetMuzzleMatrix(&muzzle, -1);
        RwV3d point{0.0f, 0.0f, 0.0f};
        target->GetTargetPoint(&point, user);
        RwV3d dir{point.x - muzzle.pos.x, point.y - muzzle.pos.y, point.z - muzzle.pos.z};
        const float length = std::sqrt(Dot(dir, dir));
        if (length < 0.01f) {
            // A target at the muzzle counts as on target.
            onTarget = true;
        } else {
            dir = RwV3d{dir.x / length, dir.y / length, dir.z / length};
            // Both directions have unit length, so the cross product's length is the sine of the
            // angle between them. A square of 0.0001 means a sine of 0.01, about 0.6 degrees,
            // where the axis becomes too short to turn about.
            RwV3d axis = Cross(dir, muzzle.at);
            const float axis2 = Dot(axis, axis);
            if (axis2 <= 0.0001f) {
                onTarget = true;
            } else {
                const float n = std::sqrt(axis2);
                axis = RwV3d{axis.x / n, axis.y / n, axis.z / n};
                // Rounding can push the dot product of unit vectors past 1, for which acos gives
                // NaN, so it is held just inside.
                const float angle = std::acos(std::clamp(Dot(dir, muzzle.at), -0.99999f, 0.99999f)) * kDegrees;
                onTarget = angle < kOnTargetDegrees;
                // An angle of 20 is off target and turns by 5; 6 is already on target and still
                // turns by 5; 3 turns by 3 and so doesn't overshoot.
                const float step = std::min(angle, kAimStepDegrees);
                RwMatrix current;
                // Squared up each frame, since the matrix is built from many small turns and would
                // slowly skew.
                RwMatrixOrthoNormalize(&current, &m_npcAim);
                m_npcAim = current;
                RwMatrix candidate = m_npcAim;
                // Turn the aim toward the target (the axis runs from the
                // target direction to the muzzle's, so the turn is negative).
                RwMatrixRotate(&candidate, &axis, -step, rwCOMBINEPOSTCONCAT);
                RwFrame* root = GetRootFrame();
                if (root) {
                    const RwMatrix* model = RwFrameGetMatrix(root);
                    const float toModel = Dot(candidate.at, model->at);
                    // The step is taken only if the new aim points forward of the model, or at
                    // least more so than the present one, and a point 1000 units along it lies in
                    // the widened arc. Otherwise the gun holds its direction.
                    const bool better = toModel > 0.1f || toModel > Dot(m_npcAim.at, model->at);
                    const RwV3d far{model->pos.x + 1000.0f * candidate.at.x, model->pos.y + 1000.0f * candidate.at.y,
                                    model->pos.z + 1000.0f * candidate.at.z};
                    if (better && IsPointInArc(far, -0.15f, -0.15f)) m_npcAim = candidate;
                }
                if (m_kind == kTwinKind) AimBonesAlongNPCAim();
            }
        }
    }
    // A target exists only when there is an AI controller, so testing the target also guards the
    // calls through ai.
    const bool sees = target && ai->CanSeeTarget(target, false);
    const bool seesLastKnown = target && ai->CanSeeTarget(target, true);
    // m_fireWithoutSight waives the view of the target, but the gun must still be on it.
    if (target && onTarget && (sees || m_fireWithoutSight)) {
        PostToUser("OKToFireMountedWeapon", nullptr, 0);
        return;
    }
    // The first word says that the last-known check passed, the second that the target time is
    // below 10 as well; both stay 0 when that check fails.
    std::uint32_t args[2] = {0, 0};
    if (seesLastKnown) {
        args[0] = 1;
        args[1] = ai->m_targetTime < 10.0f ? 1 : 0;
    }
    PostToUser("StopFiringMountedWeapon", args, 2);
}

void MountedWeaponEntity::AimBonesAlongNPCAim() {
    RwFrame* root = GetRootFrame();
    if (!root) return;
    // The aim in the model's own axes, as the yaw and pitch the bones take.
    const RwMatrix* model = RwFrameGetMatrix(root);
    const RwV3d& at = m_npcAim.at;
    const float x = Dot(at, model->right), y = Dot(at, model->up), z = Dot(at, model->at);
    const float yaw = std::atan2(x, z) * kDegrees;
    // A positive pitch points down, hence the minus: an aim halfway up, with y and z both 0.707,
    // gives -45.
    const float pitch = std::atan2(-y, std::sqrt(x * x + z * z)) * kDegrees;
    if (!std::isfinite(yaw) || !std::isfinite(pitch)) return;
    const float pitchLimit = GetPitchLimit(), yawLimit = GetYawLimit();
    m_pitch = std::clamp(pitch, -pitchLimit, pitchLimit);
    m_yaw = yawLimit == 180.0f || yawLimit == 360.0f ? yaw : std::clamp(yaw, -yawLimit, yawLimit);
}

void MountedWeaponEntity::ApplyPartAim() {
    RwFrame* part = PartFrame(m_weaponPart);
    if (!part) return;
    RwMatrix* m = RwFrameGetMatrix(part);
    // The matrix is rebuilt from the angles and the rest position each time, so nothing adds up
    // from frame to frame.
    AimRotation(m, m_yaw, m_pitch, m_partRestMatrix.pos);
    RwFrameUpdateObjects(part);
}

void MountedWeaponEntity::UpdatePlayerAim() {
    RwFrame* root = GetRootFrame();
    if (m_weaponPart && root) {
        const RwMatrix current = *RwFrameGetLTM(root);
        if (m_zoomed || m_firing) {
            // A carrier that turned under the weapon turns its aim back.
            float before[3], now[3];
            MatrixToAngles(m_prevFrameMatrix, before);
            MatrixToAngles(current, now);
            float d1 = before[0] - now[0];
            // The second angle runs against yaw: a carrier that yaws from 30 to 40 reads -30, then
            // -40. The difference is 10, and taking it off m_yaw holds the gun on its old world
            // direction.
            const float d2 = before[1] - now[1];
            // With the gun turned toward the back, a carrier's tilt acts on it the other way
            // round, so the pitch change is negated.
            if ((m_yaw > 90.0f && m_yaw < 270.0f) || (m_yaw > -270.0f && m_yaw < -90.0f)) d1 = -d1;
            m_pitch += d1;
            m_yaw -= d2;
            const float pitchLimit = GetPitchLimit(), yawLimit = GetYawLimit();
            m_pitch = std::clamp(m_pitch, -pitchLimit, pitchLimit);
            if (yawLimit != 180.0f && yawLimit != 360.0f) m_yaw = std::clamp(m_yaw, -yawLimit, yawLimit);
        }
        // With an AI gunner the part is left alone, because m_yaw and m_pitch don't carry his aim
        // here.
        if (!m_npcUsing) ApplyPartAim();
        // Saved even when no correction was made, so that the first frame of firing or zooming
        // corrects for one frame's turn and not for all since the last time.
        m_prevFrameMatrix = current;
    }
    m_prevPitch = m_pitch;
    m_prevYaw = m_yaw;
}

// Sets the player's view width and puts his body at the gun's view point, moving the zoom along on
// the way. The zoom timer stays between 0 and the kind's zoom time.
void MountedWeaponEntity::PlacePlayer(PlayerEntity* player, float dt) {
    const MountedWeaponDef* def = Def();
    RwFrame* root = GetRootFrame();
    RwFrame* body = player->GetRootFrame();
    if (!def || !root || !body) return;
    if (m_zoomTransition == 1) {
        m_zoomTimer += dt;
        if (m_zoomTimer >= def->zoomTime) {
            m_zoomTimer = def->zoomTime;
            m_zoomTransition = 0;
        }
    } else if (m_zoomTransition == 2) {
        m_zoomTimer -= dt;
        if (m_zoomTimer <= 0.0f) {
            m_zoomTimer = 0.0f;
            m_zoomTransition = 0;
        }
    }
    RwV3d offset, rotation;
    const float base = m_baseViewWindow;
    // A factor of zero or less counts as 1, which means no magnification and keeps the divisions
    // below defined.
    const float factor = def->zoomFactor > 0.0f ? def->zoomFactor : 1.0f;
    auto lerp = [](const RwV3d& a, const RwV3d& b, float g) {
        return RwV3d{a.x + (b.x - a.x) * g, a.y + (b.y - a.y) * g, a.z + (b.z - a.z) * g};
    };
    if (m_zoomTransition) {
        // A zoom of no length is already done.
        const float g = def->zoomTime > 0.0f ? std::clamp(m_zoomTimer / def->zoomTime, 0.0f, 1.0f)
                                             : (m_zoomTransition == 1 ? 1.0f : 0.0f);
        if (def->zoomTime <= 0.0f) m_zoomTransition = 0;
        offset = lerp(def->viewOffset, def->zoomViewOffset, g);
        rotation = lerp(def->viewRotation, def->zoomViewRotation, g);
        // Runs from the base view to base / factor: with a base of 0.8, a factor of 2 and g at
        // 0.5, the view is 0.8 + (0.4 - 0.8) * 0.5 = 0.6.
        player->m_fov = base + (base / factor - base) * g;
    } else {
        offset = m_zoomed ? def->zoomViewOffset : def->viewOffset;
        rotation = m_zoomed ? def->zoomViewRotation : def->viewRotation;
        player->m_fov = m_zoomed ? base / factor : base;
    }
    if (player->m_cameraEntity) player->m_cameraEntity->SetFieldOfView(player->m_fov);

    RwMatrix m;
    RwMatrixSetIdentity(&m);
    RwMatrixRotate(&m, &kZAxis, rotation.z, rwCOMBINEPRECONCAT);
    RwMatrixRotate(&m, &kYAxis, rotation.y, rwCOMBINEPRECONCAT);
    RwMatrixRotate(&m, &kXAxis, rotation.x, rwCOMBINEPRECONCAT);
    // The offset is combined after the view's rotation, so it runs along the gun's axes and
    // doesn't swing with the view.
    RwMatrixTranslate(&m, &offset, rwCOMBINEPOSTCONCAT);
    if (m_kind == kTwinKind) {
        // The player sits on the seat bone, which turns with the barrels.
        RpHAnimHierarchy* h = m_anim ? m_anim->Hierarchy() : nullptr;
        // The index is checked against the hierarchy because it is -1 when the bone wasn't found;
        // the model's root then takes the seat's place.
        RwFrame* seat = h && m_bonePitchB >= 0 && m_bonePitchB < h->numNodes && h->pNodeInfo
                            ? h->pNodeInfo[m_bonePitchB].pFrame
                            : nullptr;
        RwMatrixMultiply(&m, &m, seat ? RwFrameGetLTM(seat) : RwFrameGetLTM(root));
    } else {
        RwMatrix aim;
        // The aim is built from the angles here instead of being read from the part, then carried
        // on by the root's matrix.
        AimRotation(&aim, m_yaw, m_pitch, m_partRestMatrix.pos);
        RwMatrixMultiply(&m, &m, &aim);
        RwMatrixMultiply(&m, &m, RwFrameGetMatrix(root));
    }
    *RwFrameGetMatrix(body) = m;
    RwFrameUpdateObjects(body);
    StoreEntityHandle(&player->m_mountedWeapon, this);
}

void MountedWeaponEntity::PostUpdate(float dt) {
    GameEntity::PostUpdate(dt);
    // The twin kind is left out because BoneCallback turns its barrels. For the others the aim
    // must be settled before the player is placed, as he sits by the same angles.
    if (m_kind != kTwinKind) UpdatePlayerAim();
    if (PlayerEntity* player = PlayerUser()) PlacePlayer(player, dt);
    // The player may take the weapon again once a frame has passed.
    if (!User()) m_justLeft = 0;
}

// The gun that the local player is on isn't drawn in this pass; RenderInView draws it without that
// test.
int MountedWeaponEntity::Render(RwCamera* camera) {
    GameEntity* local = LevelGlobalGet(0);
    PlayerEntity* player = local ? local->AsPlayerEntity() : nullptr;
    if (player && player->m_onMountedWeapon && EntityFromHandle(&player->m_mountedWeapon) == this) return 0;
    return GameEntity::Render(camera);
}

void MountedWeaponEntity::RenderInView(RwCamera* camera) { GameEntity::Render(camera); }

void MountedWeaponEntity::Shutdown() {
    if (!m_initialised) return;
    // The user is let go first, while the trigger, the part and the sounds that the detach uses
    // are still there. DetachNPC copes with a null user.
    if (PlayerEntity* player = PlayerUser())
        DetachEntity(player);
    else
        DetachNPC(User());
    DestroyEntityAIObject(&m_aiObject);
    m_initialised = 0;
    DestroyModel();
    ReleasePrimaryAnimObject(this);
    m_restPlay = 0;
    // The object's name is given up before the base shutdown, while the trigger that holds it can
    // still be reached.
    if (const MountedWeaponTrigger* t = OwnerTrigger(); t && !t->m_objectId.IsNone()) ClearNamedObject(t->m_objectId);
    FreeKeyBuffer();
    GameEntity::Shutdown();
}
