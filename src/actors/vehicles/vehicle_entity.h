#pragma once
// Every driven vehicle of a level: trucks and cars, and through its
// subclasses tanks and anti-aircraft guns. A vehicle carries a simulated
// and a sprung display body, an embedded AI controller, a script object
// pair, a sound set, up to four weapons, up to twelve cover points for AI
// soldiers, an optional mounted weapon, a seat for the player, hit points
// with a separate armour pool, and the animation state of its wheels,
// steered wheels, steering wheel and two treads. Its trigger makes it.
//
// The operations are spread over the files of their concern:
// vehicle_entity.cpp (creation, end, accessors), vehicle_entity_update.cpp
// (the per-frame life, sounds, animation, awareness), vehicle_crew.cpp
// (crew, driving input, damage, cover points, AI parameters) and
// vehicle_physics_body.cpp.

#include "actors/projectiles/projectile_params.h"
#include "actors/vehicles/vehicle_physics_body.h"
#include "ai/controller/ai_data.h"
#include "god/god_id.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "world/entity/atomic_ref.h"
#include "world/entity/entity_handle.h"
#include "world/entity/frame_ref.h"
#include "world/entity/game_entity.h"

#include <cstdint>

struct RpHAnimHierarchy;
class GodVehicleDef;
class PlayerEntity;
class WeaponOwner;
class VehicleTrigger;
struct AttachPoint;
struct RpAtomic;
struct RpMaterial;
struct RpUVAnim;

// The fifteen sound aliases of a vehicle, by entry.
struct VehicleSoundSet {
    enum Entry {
        eEngineStart = 0, eEngineStop = 1, eEngineIdle = 2, eDriving = 3, eStartMoving = 4, eStopMoving = 5,
        eSeatEntered = 6, eSeatLeft = 7, eTurretStop = 8, eTurretLoop = 9, eGearChange = 10, eFire0 = 11,
    };
    static constexpr int kCount = 15;
    GodID ids[kCount];
};
static_assert(sizeof(VehicleSoundSet) == 120);

// A tread atomic, its material and its texture scroll offset in [0, 1).
struct VehicleTread {
    RpAtomic* atomic = nullptr;
    float uvOffset = 0.0f;
    RpMaterial* material = nullptr;
};

struct VehicleWeapon {
    // A tracking reference to a clone of the shell model atomic; a weapon
    // with a model fires shells, one without fires bullets.
    AtomicRef projectileModel;
    float projectileSpeed = 0.0f;
    std::int32_t muzzleParticle = 0;
    std::int32_t smokeParticle = 0;
    float reloadTimer = 0.0f;  // frames, counting up
    float reloadTime = 0.0f;   // frames
    std::int32_t rounds = 0;
    std::int32_t damage = 0;
    std::int32_t spareValue = 0;
    float fireTimer = 0.0f;  // frames, counting up
    float fireInterval = 6.0f;
    std::int32_t clipSize = 0;
    std::uint32_t firePoint = 0;  // attach-point tag, 0 none
    ProjectileParams params;
};

struct VehicleWeaponSet {
    static constexpr int kCount = 4;
    VehicleWeapon weapons[kCount];
    std::int32_t selected = -1;
};

struct VehicleCoverPoint {
    enum Flag : std::uint32_t { eEnabled = 0x1, eUsable = 0x2, eOccupied = 0x4 };
    std::uint32_t flags = 0;
    std::int32_t index = 0;
    std::uint32_t tag = 0;
    const AttachPoint* attach = nullptr;
    EntityHandle user = 0;
    RwV3d position{0.0f, 0.0f, 0.0f};
    RwV3d direction{0.0f, 0.0f, 0.0f};
};

// A four-character tag as the word its bytes form, first in the high byte.
constexpr std::uint32_t VehicleTag(const char (&s)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

// What the vehicle reads of its type-39 record, by entry kind.
struct VehicleDataRecord {
    GodID soundSet[VehicleSoundSet::kCount];
    GodID shellModel[4];
    float projectileSpeed[4] = {};
    std::int32_t muzzleParticle[4] = {};
    std::int32_t smokeParticle[4] = {};
    float reloadSeconds[4] = {};
    std::int32_t clipSize[4] = {};
    std::int32_t nationality = -1;
    std::int32_t dataWord = 0;
    const char* name = nullptr;
};

class VehicleEntity : public GameEntity {
public:
    // No console size is given: the vehicle classes take the 8768-byte
    // pool (two bodies, an AI controller and the bone tables).
    static constexpr int kConsoleSize = 8768;
    static constexpr int kWheelBoneMax = 100;
    static constexpr int kSteerBoneMax = 50;
    static constexpr int kCoverPoints = 12;
    static constexpr int kNameLength = 32;
    static constexpr float kAllRoundCos = -0.99999964f;
    static constexpr std::uint32_t kFlagsWord = 60;
    static constexpr std::uint64_t kTriggerFlagMayEvict = 1ull << 18;
    // Bone ids.
    static constexpr int kRootBoneId = 1;
    static constexpr int kBodyBoneId = 100;
    static constexpr int kSteeringWheelBoneId = 155;
    static constexpr int kFirstSteerBoneId = 650;
    static constexpr int kLastSteerBoneId = 698;
    static constexpr int kFirstWheelBoneId = 700;
    static constexpr int kLastWheelBoneId = 798;
    // Attach-point tags.
    static constexpr std::uint32_t kWheelTags[4] = {VehicleTag("LFEW"), VehicleTag("RFEW"), VehicleTag("LREW"),
                                                    VehicleTag("RREW")};
    static constexpr std::uint32_t kCentreOfMassTag = 0x434F4D00;  // "COM\0"
    static constexpr std::uint32_t kCoverTags[kCoverPoints] = {
        VehicleTag("1LFC"), VehicleTag("2LFC"), VehicleTag("1RFC"), VehicleTag("2RFC"),
        VehicleTag("1LLC"), VehicleTag("2LLC"), VehicleTag("1RRC"), VehicleTag("2RRC"),
        VehicleTag("1LBC"), VehicleTag("2LBC"), VehicleTag("1RBC"), VehicleTag("2RBC")};
    static constexpr std::uint32_t kMountTagBase = 0x50474E30;  // "PGN0" + n
    static constexpr std::uint32_t kWeaponMountTag = 0x41544D54;  // "ATMT"

    // The new vehicle of a vehicle trigger, or none (no room, or its set-up
    // failed and it was destroyed at once).
    static VehicleEntity* Create(VehicleTrigger* trigger);
    // Reads what the vehicle takes of its type-39 record, by entry kind.
    static VehicleDataRecord ReadDataRecord(const GodVehicleDef* def);
    // A bone's rest place across the vehicle, as each vehicle class reads it.
    using BoneRestX = float (*)(RpHAnimHierarchy* h, int index);
    // The hierarchy indices of the bone ids first..last it has, at most
    // `most`, each with its side (1 when its rest x is negative, else 2);
    // the count found.
    static int CollectSideBones(RpHAnimHierarchy* h, int first, int last, int most, std::int16_t* bones,
                                std::int16_t* sides, BoneRestX restX);
    // The side-and-class word of a nationality code (0 for an unknown one).
    static std::uint32_t SideWordOf(int nationality);

    VehicleEntity();
    ~VehicleEntity() override;
    // 1; called by the create operations only.
    int Init(VehicleTrigger* trigger);
    VehicleTrigger* CreatingTrigger() const;

    // --- GameEntity operations ---
    VehicleEntity* AsVehicleEntity() override { return this; }
    void PreUpdate(float dt) override;
    void Update(float dt) override;
    void Move(float dt) override;
    void HandleWorldCollision(float) override {}
    void PostUpdate(float dt) override;
    int Render(RwCamera* camera) override;
    int UsesAsset(GodID asset) override;
    int OnEntityImpact(GameEntity* other) override { return OnCollisionByEntity(other); }
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord* explosion) override;
    int OnCollisionByEntity(GameEntity* other) override;
    PObject* GetPObject() override;
    void SetPObjectHandle(std::uint32_t handle) override { m_pObject = handle; }
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObject; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObject = handle; }
    void SetPosition(const RwV3d* p) override;
    RwV3d* GetVelocity() override { return &m_body.velocity; }
    void SetRotation(const float q[4]) override;
    void LookAt(const RwV3d* p) override;
    void SetFacing(const RwV3d* d) override;
    int GetDestructionId() override { return m_destructionId; }
    const void* GetSceneMapData() override { return &m_sceneData; }
    void SetSceneValue(int index, int value) override;
    float GetHorizontalViewCos() override { return m_allRoundVision ? kAllRoundCos : m_horizontalViewCos; }
    float GetVerticalViewCos() override { return m_allRoundVision ? kAllRoundCos : m_verticalViewCos; }
    void GetHeadMatrix(RwMatrix* out) override;
    void GetHeadPosition(RwV3d* out) override;
    float GetVisionDistance() override;
    int GetTargetPoint(RwV3d* out, GameEntity* aimer = nullptr) override;
    float GetPreferredAttackRange() override { return m_alertVisionDistance * m_rangeFactor; }
    GameEntity* GetNextAIEntity() override;
    void SetNextAIEntity(GameEntity* entity) override;
    AIData* GetAIController() override { return &m_ai; }
    float GetSpreadYaw() override { return m_spreadYaw; }
    float GetSpreadPitch() override { return m_spreadPitch; }
    int SetAIParam(int kind, float value) override;
    int OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) override;
    int GetHitPoints() override { return m_hitPoints; }
    void SetHitPoints(int points) override { m_hitPoints = points; }
    float GetHealthFraction() override;
    void AddHitPoints(int points) override;
    void BlockNodesNear() override;
    int AreCoverPointsEnabled() override { return m_hasCoverPoints; }
    // The body moves the vehicle.
    int ResolveMove(MoveState*, RwFrame*, float) override { return 0; }
    void Shutdown() override;

    // --- Own operations, in slot order ---
    virtual void UpdateWheelSpeeds();
    virtual float GetVisionMultiplier() { return m_visionMultiplier; }
    virtual void SetVisionMultiplier(float m) { m_visionMultiplier = m; }
    virtual int GetAllRoundVision() { return m_allRoundVision; }
    virtual void SetAllRoundVision(int on) { m_allRoundVision = on; }
    virtual int GetDeathTask() { return m_deathTask; }
    virtual int GetArmour() { return m_armour; }
    virtual float GetArmourFraction();
    virtual float GetAIRangeFar() { return m_aiRangeFar; }
    virtual float GetAIRangeNear() { return m_aiRangeNear; }
    virtual RwV3d* GetLookAhead() { return &m_lookAhead; }
    virtual int IsRidden() { return m_ridden; }
    virtual void ApplyImpulse(int frames, const RwV3d* force, const RwV3d* point);
    virtual void AttachDriver(PlayerEntity* player);
    virtual void AttachToMountedWeapon(PlayerEntity* player);
    virtual void DetachDriver();
    virtual void DetachFromMountedWeapon();
    virtual void SetEngine(int on);
    virtual void SetRidden(int on) { m_ridden = on; }
    virtual void SetThrottle(float value);
    virtual float GetThrottle() { return m_body.throttle; }
    virtual void SetMaxThrottle(float value) { m_maxThrottle = value; }
    virtual void SetSteering(float value);
    virtual void SetBrake(int on) { m_body.brake = on; }
    // Tanks turn and tilt; a plain vehicle has nothing to turn.
    virtual int TurnTurret(float, int) { return 0; }
    virtual void TiltGun(float) {}
    // -1 without a steering-wheel bone.
    virtual int TurnSteeringWheel(float delta);
    // Weapons outside 0..3 change nothing.
    virtual void SetWeaponDisabled(int weapon, int on);
    virtual int IsAimedAtTarget(int) { return 0; }
    virtual int FireWeapon(int, GameEntity*, int) { return 0; }
    virtual int SelectWeapon(int weapon);
    virtual void UpdatePlayerControl(float) {}
    virtual void ScrollTread(VehicleTread* tread, float speed);
    virtual void UpdateEngineSound();
    virtual void UpdateSlopeSound();
    virtual void GetGunMatrix(RwMatrix* out);
    virtual GameEntity* GetMountedWeapon();
    virtual void AttachPassenger(PlayerEntity* player, std::uint32_t tag, float x, float y, float z);
    virtual void DetachPassenger();
    virtual void ScanSurroundings(const RwV3d* heading, float dt);
    // direction and distanceSquared default (none) to the look-ahead's.
    virtual int IsThreatening(GameEntity* target, const RwV3d* direction, const float* distanceSquared);
    // heading and range default (none) to the travel heading and the range
    // of the other's kind.
    virtual int IsBlockedBy(GameEntity* other, int wasBlocked, const RwV3d* heading, const float* range);
    virtual int IsStaticGun() { return 0; }
    virtual int HasTurretLimits() { return 0; }
    virtual float GetTurretYawMin() { return -360.0f; }
    virtual float GetTargetConeCos() { return -1.0f; }
    virtual float GetTurretYawMax() { return 360.0f; }
    virtual int CanTarget(GameEntity*) { return 1; }
    virtual int GetFirePointMatrix(int index, RwMatrix* out);
    virtual int SetupModel(GodID modelAsset, VehicleTrigger* trigger);
    virtual void UpdatePlayerDriving(float dt);

    // --- Physics-body queries ---
    // Speed in the attribute-10 unit, negative when moving backwards.
    static float GetSignedSpeed(const VehiclePhysicsBody* body);
    static void SetCruiseSpeed(VehiclePhysicsBody* body, float speed);

    // --- Update helpers (vehicle_entity_update.cpp) ---
    void GetTravelDirection(RwV3d* outDirection, RwV3d* outHeading);
    // The carried weapon put on its mount point, its own mount point on it.
    void PlaceMountedWeapon();
    void UpdateCoverPoints();
    // The pose callback of the driving layer.
    static int DrivePoseCallback(void* play, void* user, int setup);

    // --- Crew, damage and cover (vehicle_crew.cpp) ---
    // The local player's view as on foot: the trigger's field of view, no
    // zoom, the look level and still.
    static void RestorePlayerView();
    void OnHitBy(GameEntity* shooter, const HitRecord* hit);
    int SwitchToDestroyedClump();
    void EnableCoverPoints(int on);
    // The record a cover reference names when its entity is this vehicle.
    VehicleCoverPoint* GetCoverPoint(GameEntity* entity, const void* reference);
    float GetCoverHalfLength() const { return m_coverHalfLength; }

    // --- Crew counts kept by the script ---
    // Whether throttle and steering are taken; a static gun never drives.
    void SetMoveAllowed(int allowed);
    void IncrementRiderCount();
    void DecrementRiderCount();
    void IncrementIncomingRiderCount();
    void DecrementIncomingRiderCount();

    // --- Members, in order ---
    void* m_voiceLists[8] = {};
    VehicleSoundSet m_sounds;
    VehiclePhysicsBody m_body;
    VehiclePhysicsBody m_displayBody;
    VehicleTread m_leftTread;
    VehicleTread m_rightTread;
    std::int32_t m_steeringWheelBone = -1;
    float m_steeringWheelAngle = 0.0f;
    std::int32_t m_physicsActive = 0;
    std::int16_t m_rootBone = -1;
    FrameRef m_modelFrame;
    std::int32_t m_wheelBoneCount = 0;
    std::int16_t m_wheelBones[kWheelBoneMax] = {};
    // Kept per list entry (bone indices may exceed the table).
    std::int16_t m_wheelBoneSide[kWheelBoneMax] = {};
    std::int32_t m_steerBoneCount = 0;
    std::int16_t m_steerBones[kSteerBoneMax] = {};
    std::int16_t m_steerBoneSide[kSteerBoneMax] = {};
    std::int32_t m_bodyBone = -1;
    float m_sideSpeed[2] = {};
    float m_wheelAngle[2] = {};
    std::int32_t m_destructionId = 0;
    std::int32_t m_drivePlay = 0;
    void* m_poseBuffer = nullptr;
    std::int32_t m_poseBufferSize = 0;
    std::int32_t m_attackAllowed = 1;
    std::int32_t m_moveAllowed = 1;
    std::int32_t m_riderCount = 0;
    std::int32_t m_incomingRiders = 0;
    float m_hfovDegrees = 0.0f;
    std::int32_t m_dataWord = 0;
    char m_name[kNameLength] = {};
    VehicleWeaponSet m_weapons;
    std::uint32_t m_disabledWeapons = 0;
    std::int32_t m_impulseFrames = 0;
    RwV3d m_impulse{0.0f, 0.0f, 0.0f};
    RwV3d m_impulsePoint{0.0f, 0.0f, 0.0f};
    float m_impulseMagnitude = 0.0f;
    std::uint32_t m_aiObject = 0;  // ObjectHandle
    std::uint32_t m_pObject = 0;   // ObjectHandle
    SceneMapData m_sceneData;
    std::int32_t m_engineOn = 0;
    std::int32_t m_moving = 0;
    std::int32_t m_turning = 0;
    std::int32_t m_ridden = 0;
    std::uintptr_t m_engineVoice = 0;
    std::uintptr_t m_engineVoice2 = 0;
    std::int16_t m_slopeState = -1;
    float m_horizontalViewCos = 0.5f;
    float m_verticalViewCos = 0.5f;
    std::int32_t m_allRoundVision = 0;
    float m_visionDistance = 7000.0f;
    float m_alertVisionDistance = 7000.0f;
    float m_visionMultiplier = 1.0f;
    float m_rangeFactor = 1.0f;
    float m_aiRangeFar = 2500.0f;
    float m_aiRangeNear = 500.0f;
    float m_spreadYaw = 0.0f;
    float m_spreadPitch = 0.0f;
    RwV3d m_lookAhead{0.0f, 0.0f, 0.0f};
    std::int32_t m_vehicleClass = 0;
    EntityHandle m_driver = 0;
    EntityHandle m_mountedWeapon = 0;
    std::int32_t m_projectileUserValue = 0;
    AIData m_ai;
    std::int32_t m_deathTask = 0;
    std::int32_t m_hitPoints = 0;
    std::int32_t m_maxHitPoints = 0;
    std::int32_t m_armour = 0;
    std::int32_t m_maxArmour = 0;
    float m_regeneration = 0.0f;
    float m_maxThrottle = 1.0f;
    VehicleCoverPoint m_coverPoints[kCoverPoints];
    float m_coverHalfWidth = 0.0f;
    float m_coverHalfLength = 0.0f;
    std::int32_t m_hasCoverPoints = 0;
    std::int32_t m_alive = 0;
    // The damage handling level a script set; kept for the scripts.
    std::int32_t m_gimpLevel = 0;

protected:
    // The player in the seat (m_driver as a player entity), or none.
    PlayerEntity* DriverPlayer() const;
    // The same player as the vehicle's owner.
    WeaponOwner* DriverOwner() const;
    // Plays a sound of the set by the crew rule: at the local player when
    // it holds the seat, else at the vehicle; the voice, or 0.
    std::uintptr_t PlayCrewSound(int entry);
    std::uintptr_t PlayCrewSoundIndexed(int entry, std::uint32_t index);
    void StopEngineSounds();

private:
    void SetupBones();
    void SetupContactPoints(const GodClump* model);
    void SetupCoverPoints();
    void SetupControlMode(VehicleTrigger* trigger);
};

// The tread scroll animation ("VTrack") of the UV-animation dictionary:
// made once and kept there; none without a dictionary.
namespace VTrack {
RpUVAnim* Init();
}

// Vehicle-layer hooks that do nothing in this program, called at fixed
// points by the player and the frame renderer.
void VehiclePlayerEnterHook(PlayerEntity* player, VehicleEntity* vehicle);
void VehiclePlayerUpdateHook(PlayerEntity* player, VehicleEntity* vehicle);
void VehiclePlayerExitHook(PlayerEntity* player, VehicleEntity* vehicle);
void VehicleEntitiesRender();
