#pragma once
// A heavy machine gun fixed in the world that one user at a time takes:
// the player or an AI soldier. It turns its "weapon" part to the user's aim
// within its arcs, fires bullets at its kind's rate with a random spread,
// zooms and places the player's view, aims by itself at an AI user's
// target and tells that user's script when it may fire. Made by a
// MountedWeaponTrigger, or by a vehicle or an animated background object
// that carries it (owner kinds 1 and 2).

#include "actors/mounted_weapon_def.h"
#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "world/animation/anim_object.h"
#include "world/entity/game_entity.h"

#include <cstdint>

class MountedWeaponTrigger;
class PlayerEntity;
struct PathGraphNode;
struct RpAtomic;
struct RwaVirtualVoice;

// How the weapon was made.
enum MountedWeaponOwnerKind : std::int32_t {
    eMountedOwnerTrigger = 0,
    eMountedOwnerVehicle = 1,
    eMountedOwnerAnimatedBG = 2,
};

// What a carrier's trigger says of the weapon it carries: -1 in a limit or
// the reload count takes the kind's value.
struct AttachedWeaponParams {
    std::int32_t kind = 1;
    std::int32_t ammo = 0;
    float pitchLimit = -1.0f;
    float yawLimit = -1.0f;
    std::int32_t reloadAmmo = -1;
    float turnRate = -1.0f, zoomTurnRate = -1.0f;
    // Bit 0 the player, bit 1 AI entities with entity flag bit 32, bit 2
    // other AI entities.
    std::int32_t usableBy = 7;
    std::int32_t showWeapon = 1, showMount = 1, showShield = 1;
    std::int32_t keepCrosshair = 0;
    // The weapon's own script class, none for none.
    GodID scriptClass;
};

// Four-character attach-point tags, first character in the high byte.
constexpr std::uint32_t FourCC(char a, char b, char c, char d) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}

class MountedWeaponEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 1488;
    static constexpr int kTriggerType = 27;
    static constexpr int kTwinKind = 4;
    // The twin gun's procedural bones: the yaw bone and the two that pitch
    // (the barrels and the gunner's seat, where the player sits).
    static constexpr int kYawBoneId = 1;
    static constexpr int kPitchBoneIdA = 2;
    static constexpr int kPitchBoneIdB = 3;
    // The end of an animation clip and the particles at an attach point.
    static constexpr int kAnimationEndEvent = 1;
    static constexpr int kParticleKeyEvent = 1302;
    // The weakest cone the AI tests (55 degrees).
    static constexpr float kMinConeCos = 0.57357f;
    // The crosshair style of the mounted weapons.
    static constexpr int kCrosshairClass = 23;
    // How near the player must come to a free weapon's use point to take it.
    static constexpr float kReachDistance = 120.0f;

    static MountedWeaponEntity* Create(MountedWeaponTrigger* trigger);
    static MountedWeaponEntity* CreateAttached(const AttachedWeaponParams& params, Trigger* ownerTrigger,
                                               int ownerKind);

    MountedWeaponEntity();
    ~MountedWeaponEntity() override;

    // --- GameEntity operations ---
    MountedWeaponEntity* AsMountedWeaponEntity() override { return this; }
    void PreUpdate(float dt) override;
    void Update(float dt) override;
    void PostUpdate(float dt) override;
    int Render(RwCamera* camera) override;
    int UsesAsset(GodID asset) override;
    int IntersectGeometry(RpAtomic* atomic, RpIntersection* intersection, MoveContext* context) override;
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObject; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObject = handle; }
    void OnHitGroundOrWall(int contact) override;
    int OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) override;
    GameEntity* GetAttachedProp(int index) override;
    void SetAttachedProp(GameEntity* prop, int index) override;
    void Shutdown() override;

    void Init(int kind, int ammo, int playerMayUse, Trigger* ownerTrigger, int ownerKind, int showWeapon,
              int showMount, int showShield, int keepCrosshair);

    // --- Use ---
    void AttachEntity(PlayerEntity* player);
    void DetachEntity(PlayerEntity* player);
    int AttachNPC(GameEntity* entity);
    void DetachNPC(GameEntity* entity);
    void SetTriggerHeld(int on) { m_triggerHeld = on; }
    int CanFire() const { return m_timeSinceShot > m_fireInterval && m_ammo > 0; }
    int Fire();
    int IsAvailableTo(GameEntity* entity);
    int CanDismount(int forOwned) const { return forOwned ? m_canDismount : 1; }
    void SetZoom(int on);
    void Reloaded() { m_ammo = GetReloadAmmo(); }
    int GetReloadAmmo() const;
    float GetPitchLimit() const;
    float GetYawLimit() const;
    float GetMinBurstLength() const;
    float GetMaxBurstLength() const;
    float GetMinPauseLength() const;
    float GetMaxPauseLength() const;
    // The player's turn rate (zoomed or not): a carrier's own unless -1.
    float GetTurnRate(bool zoomed) const;
    void ResetAimMatrix();
    void AimPartAlong(const RwMatrix& matrix);
    // which -1: the "weapon" part translated by the muzzle offset; 1, 2, 3
    // 'FR01'..'FR03'; anything else 'FR04' (a missing point gives the -1
    // muzzle).
    void GetMuzzleMatrix(RwMatrix* out, int which);
    void GetMuzzlePosition(RwV3d* out);
    int GetUsePoint(RwMatrix* out, int which, int local);
    int IsPointInArc(const RwV3d& point, float pitchSlack, float yawSlack);
    static MountedWeaponEntity* FindAtPathNode(const PathGraphNode* node);
    // The free weapon nearest the player whose use point lies within reach
    // and which it may take now; none otherwise.
    static MountedWeaponEntity* FindInReach(PlayerEntity* player);
    void RenderInView(RwCamera* camera);
    GameEntity* User() const;
    PlayerEntity* PlayerUser() const;
    const MountedWeaponDef* Def() const { return MountedWeaponDef::Get(m_kind); }
    // Turns the aim by the player's input (degrees), within the limits.
    void TurnBy(float yaw, float pitch);
    // The twin gun's procedural play: builds the key buffer on its first
    // call and turns the three aim bones to the aim every frame.
    static void BoneCallback(AnimObject* object, AnimInterpolator* interpolator, GameEntity* owner, int init);

    // --- Steps (public for their tests) ---
    void UpdateNPCAim();
    void UpdatePlayerAim();
    int ClaimPathNode();
    // Where the user is let down: the weapon's frame moved by the view
    // offset and raised by the standing eye height given.
    void GetDismountMatrix(RwMatrix* out, float eyeHeight = kDismountLift);
    static constexpr float kDismountLift = 120.0f;

    std::int32_t m_kind = 0;
    std::int32_t m_ammo = 0;
    float m_pitch = 0.0f;
    float m_yaw = 0.0f;
    float m_prevPitch = 0.0f, m_prevYaw = 0.0f;
    RwMatrix m_prevFrameMatrix{};
    float m_timeSinceShot = 0.0f;
    float m_zoomTimer = 0.0f;
    float m_baseViewWindow = 0.0f;
    std::int32_t m_zoomTransition = 0;
    std::int32_t m_firing = 0;
    std::int32_t m_justLeft = 0;
    std::int32_t m_fireLoopOn = 0;
    std::int32_t m_fireAnimOn = 0;
    std::int32_t m_zoomed = 0;
    std::int32_t m_canDismount = 1;
    std::int32_t m_playerMayUse = 0;
    std::int32_t m_animAimed = 0;
    std::int32_t m_ownerKind = 0;
    RwaVirtualVoice* m_fireLoopVoice = nullptr;
    std::int32_t m_shotSide = 0;
    RpAtomic* m_weaponPart = nullptr;
    std::int32_t m_keepCrosshair = 0;
    std::int32_t m_fireWithoutSight = 0;
    float m_cosPitchLimit = 1.0f;
    float m_cosYawLimit = 1.0f;
    float m_fireInterval = 0.0f;
    // Kind 4: the procedural play of the rest pose (0 until it starts),
    // the key buffer of the procedural bones and the hierarchy indices of
    // bones 1, 2 and 3 (-1 when missing; 0 for other kinds).
    PlayHandle m_restPlay = 0;
    std::uint8_t* m_keyBuffer = nullptr;
    std::int32_t m_keyBufferSize = 0;
    std::int32_t m_boneYaw = 0, m_bonePitchA = 0, m_bonePitchB = 0;
    std::int32_t m_barrelSide = 1;
    std::int32_t m_pathNode = -1;
    std::int32_t m_npcUsing = 0;
    std::int32_t m_triggerHeld = 0;
    RwMatrix m_partRestMatrix{};
    RwMatrix m_npcAim{};
    EntityHandle m_user = 0;
    std::uint32_t m_aiObject = 0;
    std::int32_t m_initialised = 0;
    // The carrier trigger's parameters (owner kinds 1 and 2).
    AttachedWeaponParams m_attached;

private:
    MountedWeaponTrigger* OwnerTrigger() const;
    void PostToTrigger(const char* name, GameEntity* user);
    void PostToUser(const char* name, const std::uint32_t* args, int count);
    void StopFireLoop();
    void PlaySound(GodID alias, GameEntity* at);
    void ApplyPartAim();
    // Kind 4: the bones carry an AI user's aim (its part frame is a bone's,
    // which the pose sets every frame).
    void AimBonesAlongNPCAim();
    void PlacePlayer(PlayerEntity* player, float dt);
    // Pushes a layer with no blend, plays the clip and, for kind 4, the
    // procedural bones over it; the layer's new bit is cleared. The
    // procedural play's handle, or kNoPlayHandle.
    PlayHandle PlayLayer(std::uint32_t clipKey);
    // The fire animation of the barrel pair that fires next.
    std::uint32_t FireAnimation() const;
    void FreeKeyBuffer();
};

// The key buffer of the twin gun's procedural bones: a 24-byte header (the
// bone count twice and a 1, the 64-bit mask of the aim bones), then one
// rotation (x, y, z, w) per bone.
constexpr int kKeyBufferHeaderSize = 24;
constexpr int KeyBufferSize(int bones) { return bones * 16 + kKeyBufferHeaderSize; }
std::uint64_t KeyBufferMask(const std::uint8_t* buffer);
float* KeyBufferBone(std::uint8_t* buffer, int index);

// Degrees of a matrix's three angles (the aim's carrier correction).
void MatrixToAngles(const RwMatrix& m, float out[3]);
// A bone quaternion of a key buffer turned by the angle about the axis (or
// replaced by that turn); a zero angle without replace leaves it.
void RotateKeyframeBone(float quaternion[4], const RwV3d& axis, float degrees, int replace);
// The 64-bit bone mask bit of a hierarchy index; 0 outside 0..63.
std::uint64_t KeyBufferMaskBit(int index);
