#pragma once
// A vehicle the level script moves directly, without vehicle physics or an
// AI driver: it drives to a go-to point or along a spline path at a
// scripted speed and turn rate, hugs the ground and reports its arrival.
// It takes damage only from heavy projectiles, armour first. Its trigger
// makes it; the armed kind adds a turret and guns.

#include "actors/vehicles/vehicle_entity.h"
#include "god/god_id.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <cstdint>

class AnimInterpolator;
class AnimObject;
class GimpVehicleTrigger;
class SplinePath;

class GimpVehicleEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 2432;
    static constexpr int kWheelBoneMax = 99;
    static constexpr int kBogieBoneMax = 49;
    static constexpr float kArriveRadius = 100.0f;
    // The path point is passed once the vehicle is this near it.
    static constexpr float kPathReach = 500.0f;
    // Turn rates of this size or less are no turn.
    static constexpr float kTurnDeadBand = 0.05f;
    static constexpr std::uint32_t kNamedObjectKind = 0x22;
    enum MoveState { eStand = 0, eGoto = 1, ePath = 2 };

    // The new vehicle of the trigger, or none (no room, or its set-up failed
    // and it was destroyed at once).
    static GimpVehicleEntity* CreateFromTrigger(GimpVehicleTrigger* trigger);

    // --- Steering, for a frame (rows right, up, at, position) ---
    // Reached: nearer than the radius, or behind and nearer than twice it.
    static bool Reached(const RwMatrix& frame, const RwV3d& target, float radius);
    // The turn rate (degrees per frame unit, positive toward the right) that
    // heads the frame for the target, held to rotSpeed; 0 inside the dead
    // band, for a target straight above or below, and for dt 0 or less.
    static float TurnRate(const RwMatrix& frame, const RwV3d& target, float rotSpeed, float dt);
    // A hit of d points: armour first, the excess off the hit points (held
    // at 0 below).
    static void TakeDamage(std::int32_t d, std::int32_t* armour, std::int32_t* hitPoints);

    GimpVehicleEntity();
    ~GimpVehicleEntity() override;
    // Called by the create operations only; leaves eEntityCreationFailed
    // set when the vehicle cannot be made.
    virtual void Init(GimpVehicleTrigger* trigger);
    GimpVehicleTrigger* CreatingTrigger() const;

    // --- GameEntity operations ---
    GimpVehicleEntity* AsGimpVehicleEntity() override { return this; }
    void PreUpdate(float dt) override;
    void Update(float dt) override;
    int Render(RwCamera* camera) override;
    int UsesAsset(GodID asset) override;
    int OnHitByBullet(const HitRecord* hit) override;
    PObject* GetPObject() override;
    void SetPObjectHandle(std::uint32_t handle) override { m_pobject = handle; }
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObject; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObject = handle; }
    const void* GetSceneMapData() override { return &m_sceneData; }
    void SetSceneValue(int index, int value) override;
    SplinePath* GetSplinePath() override { return m_splinePath; }
    void SetSplinePosition(float t) override;
    int SetSplineSpeed(float speed) override;
    float GetSplineSpeed() override { return m_splineStep; }
    int GetHitPoints() override { return m_hitPoints; }
    void SetHitPoints(int points) override { m_hitPoints = points < m_maxHitPoints ? points : m_maxHitPoints; }
    float GetHealthFraction() override;
    void AddHitPoints(int points) override;
    void Shutdown() override;

    // --- Own operations, in slot order ---
    virtual int RequestFire(int slot);
    virtual int HasRounds(int) { return 0; }
    virtual int GetArmour() { return m_armour; }
    virtual float GetArmourFraction();
    virtual int HasTurret() { return 0; }
    virtual float GetTurretMinYaw() { return -360.0f; }
    virtual int SpareOperation() { return -1; }
    virtual float GetTurretMaxYaw() { return 360.0f; }

    // --- Script operations ---
    void SetMyTarget(GameEntity* target);
    // The fire switch of the script's continuous fire: the armed puppet's
    // automatic fire at its target. Returns 1.
    int SetFireContinuous(int on);
    void SetGotoPoint(const RwV3d& point) { m_gotoPoint = point; }
    // A new path, followed from its start.
    void SetSplinePath(SplinePath* path);
    // Drives toward the target; true once arrived (the turn and speed of
    // this frame are then left at 0).
    bool MoveTowards(const RwV3d& target, float speed, float rotSpeed, float radius, float dt);

    // The bone callback of the procedural layer; the armed class adds its
    // turret and gun.
    virtual void PoseBones(float* quaternions, int count);

    // --- Members, in order ---
    std::int32_t m_wheelBoneCount = 0;
    std::int16_t m_wheelBones[kWheelBoneMax] = {};
    std::int16_t m_wheelBoneSide[kWheelBoneMax] = {};
    std::int32_t m_bogieBoneCount = 0;
    std::int16_t m_bogieBones[kBogieBoneMax] = {};
    std::int16_t m_bogieBoneSide[kBogieBoneMax] = {};
    std::int32_t m_rootBone = -1;
    float m_wheelSpeed[2] = {};
    float m_wheelAngle[2] = {};
    std::int32_t m_gunsEnabled = 1;
    std::int32_t m_restPlay = 0;
    void* m_keyBuffer = nullptr;
    std::int32_t m_keyBufferSize = 0;
    std::int32_t m_moveState = eStand;
    std::int32_t m_fireState = 0;
    EntityHandle m_target = 0;
    RwV3d m_gotoPoint{0.0f, 0.0f, 0.0f};
    float m_moveSpeed = 0.0f;
    float m_rotSpeed = 0.0f;
    VehicleWeaponSet m_guns;
    std::int32_t m_fireRequest = -1;
    std::int32_t m_initialised = 0;
    std::uint32_t m_aiObject = 0;  // ObjectHandle
    std::uint32_t m_pobject = 0;   // ObjectHandle
    SceneMapData m_sceneData;
    float m_splineT = 0.0f;
    float m_splineStep = 0.0f;
    SplinePath* m_splinePath = nullptr;
    std::int32_t m_hitPoints = 0;
    std::int32_t m_maxHitPoints = 0;
    std::int32_t m_armour = 0;
    std::int32_t m_maxArmour = 0;
    // This frame's drive, applied by the update: degrees per frame unit
    // (positive toward the right) and units per frame unit.
    float m_turnRate = 0.0f;
    float m_forwardSpeed = 0.0f;

protected:
    // The ground under the point: the frame is stood on it, its up axis the
    // ground's normal.
    void FollowGround(const RwV3d& around);
    void UpdateGuns(float dt);
    void ApplyDrive(float dt);
    void UpdatePath(float dt);
    // The key buffer's header: bone count, bone count, 1, pad; then the mask
    // words and one quaternion per bone.
    static constexpr int kKeyHeader = 24;
    float* KeyQuaternions() const;

    // Fills the gun slots from the definition.
    void SetupGuns();
    void SetupBones();
};

// The procedural layer's bone callback.
void GimpVehiclePoseCallback(AnimObject* object, AnimInterpolator* interpolator, GameEntity* owner, int init);
