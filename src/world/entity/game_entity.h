#pragma once
// The base class of every object that lives in the world and is updated each
// frame. It owns what all of them share: the links of its entity list, its
// handle, its place in a size-class pool, the state flags and the kind word
// that queries filter on, the collision volume, the movement record, the
// model held through tracking references, the animation objects, the
// creating trigger, two attached props, the fade and throb state and the
// follow point that AI followers read.
//
// Entities are built in place in pool memory (GameEntity::Allocate) and
// released only through GameEntity::Destroy; nothing outside the entity
// system keeps a pointer across frames, only an EntityHandle. Every
// operation has a default, so a subclass overrides only what it uses; the
// order of the virtual operations is fixed, since other areas call through
// them. Type queries (AsSoldierEntity ...) stand in for run-time type
// information.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"
#include "world/entity/atomic_ref.h"
#include "world/entity/clump_ref.h"
#include "world/entity/entity_handle.h"
#include "world/entity/frame_ref.h"
#include "world/entity/move_state.h"
#include "world/proximity/proximity_state.h"
#include "world/proximity/trigger_ref.h"

#include <cstdint>

class AIData;
class AIObject;
class AnimObject;
class ArmedGimpVehicleEntity;
class AnimatedBGEntity;
class FlakVehicleEntity;
class GimpEntity;
class GimpVehicleEntity;
class GodClump;
class MeshSwapDestructableEntity;
class MountedWeaponEntity;
class NetSoldierEntity;
class PlayerEntity;
class PObject;
class SimpleMechanicEntity;
class SoldierEntity;
class SplinePath;
class TankEntity;
class Trigger;
class VehicleEntity;
struct HitRecord;
struct ContactRecord;
struct DebrisRecord;
struct ExplosionRecord;
struct MoveContext;
struct RpAtomic;
struct RpIntersection;
struct RpMaterial;
struct RwCamera;
struct RwFrame;
struct RwLine;
struct RwTexture;
struct ShotRecord;

// State flags (bits 0-31 of m_flags).
enum EntityStateFlag : std::uint32_t {
    eEntityDestroyPending = 0x1,
    eEntityOnGround = 0x2,
    eEntityCollision = 0x4,
    eEntityGravity = 0x8,
    eEntityMoving = 0x10,
    eEntityWorldCollision = 0x20,
    eEntityTriggerCollision = 0x40,
    eEntityNoSupport = 0x80,
    eEntityHoldPosition = 0x100,
    eEntityDead = 0x200,
    eEntityDrawn = 0x400,
    eEntityHoldWhileVisible = 0x800,
    eEntityBlobShadow = 0x1000,
    eEntityScanned = 0x2000,
    eEntityThrobbing = 0x4000,
    eEntityCollisionNotify = 0x8000,
    eEntityActionItem = 0x10000,
    eEntityEntityPass = 0x20000,
    eEntityFading = 0x40000,
    eEntityNoRender = 0x200000,
    eEntityCreationFailed = 0x400000,
    eEntityWallNotify = 0x800000,
    eEntityGroundNotify = 0x1000000,
    eEntityForceSweep = 0x2000000,
};

// Class bits of the kind word (bits 32-63 of m_flags); the side is in bits 0-2.
enum EntityKindBit : std::uint32_t {
    eKindSideMask = 0x7,
    eKindPlayer = 0x10,
    eKindSoldier = 0x20,
    eKindVehicle = 0x80,
    eKindAnimatedBG = 0x100,
    eKindSimpleMechanic = 0x2000,
    eKindCustomTrigger = 0x10000,
    eKindDog = 0x20000,
    eKindTank = 0x40000,
    eKindMountedWeapon = 0x80000,
    eKindGimp = 0x200000,
    eKindShrimp = 0x800000,
    eKindGimpVehicle = 0x1000000,
};
// What strikes as a vehicle: the vehicle bit and the tank class.
constexpr std::uint32_t kVehicleBits = eKindVehicle | eKindTank;

// Bits of m_flags2 (bits 0-31 hold the float scale).
enum EntityFlag2Bit : int {
    eFlag2AnimTextures = 40,
    eFlag2HitBoxesBuilt = 41,
    eFlag2PositionChanged = 42,
    eFlag2SweepStep = 43,
    eFlag2SweepGroundFound = 44,
    eFlag2SweepContact = 45,
    eFlag2SweepGround = 46,
    eFlag2SweepWall = 47,
    eFlag2PoolSpawned = 48,
    eFlag2Animate = 49,
    eFlag2RangeCheck = 50,
    eFlag2ThrobUp = 51,
    eFlag2LockedAnim = 52,
    eFlag2Secondary21 = 53,
    eFlag2Live = 54,
};

constexpr int kEntityPoolNone = 10;

class GameEntity {
public:
    using FrameCallback = void (*)(GameEntity* entity, void* arg1, std::int32_t arg2);
    using UpdateFunction = void (*)(GameEntity* entity, float dt);

    // Always run on memory from GameEntity::Allocate, by placement.
    GameEntity();

    // --- Virtual operations, in their fixed order ---
    virtual int FrameScan(void* context);
    // Runs Shutdown; frees nothing (the pool takes the memory back).
    virtual ~GameEntity();
    virtual SoldierEntity* AsSoldierEntity() { return nullptr; }
    virtual PlayerEntity* AsPlayerEntity() { return nullptr; }
    virtual VehicleEntity* AsVehicleEntity() { return nullptr; }
    virtual TankEntity* AsTankEntity() { return nullptr; }
    virtual FlakVehicleEntity* AsFlakVehicleEntity() { return nullptr; }
    virtual AnimatedBGEntity* AsAnimatedBGEntity() { return nullptr; }
    virtual SimpleMechanicEntity* AsSimpleMechanicEntity() { return nullptr; }
    virtual GimpEntity* AsGimpEntity() { return nullptr; }
    virtual MountedWeaponEntity* AsMountedWeaponEntity() { return nullptr; }
    virtual GimpVehicleEntity* AsGimpVehicleEntity() { return nullptr; }
    virtual ArmedGimpVehicleEntity* AsArmedGimpVehicleEntity() { return nullptr; }
    virtual MeshSwapDestructableEntity* AsMeshSwapDestructableEntity() { return nullptr; }
    virtual NetSoldierEntity* AsNetSoldierEntity() { return nullptr; }
    virtual void PreUpdate(float) {}
    virtual void Update(float dt);
    virtual void Move(float dt);
    virtual void HandleWorldCollision(float dt);
    virtual void KeepClearOfPlayer(float dt);
    virtual void PostUpdate(float dt);
    virtual void UpdateProximity(float dt);
    virtual int Render(RwCamera* camera);
    // 1 when the entity's model comes from that clump bank asset.
    virtual int UsesAsset(GodID asset) = 0;
    virtual int ClearFirstProp();
    virtual int OnEntityImpact(GameEntity*) { return 1; }
    virtual int OnHitByBullet(const HitRecord*) { return 1; }
    virtual int OnHitByExplosion(const ExplosionRecord*) { return 1; }
    virtual int OnCollisionByEntity(GameEntity*) { return 1; }
    virtual int TestHitFrom(const ShotRecord* shot, GameEntity* shooter, int* blocked);
    virtual int IntersectGeometry(RpAtomic* atomic, RpIntersection* intersection, MoveContext* context);
    virtual void BuildHitBoxes() {}
    // mode 1 a segment (an RwLine), other modes a box; t (when given) the
    // parameter of a segment's hit; the hit zone, or -1.
    virtual int TestHitBoxes(int, const void*, float*, void*) { return 0; }
    virtual int TraceRay(int mode, const RwLine* segment, float* t, float scale);
    // Mode 3: a line intersection against the collision clump's triangles;
    // other modes: the sphere of a move context (MoveContextOfSphere).
    virtual int IntersectRay(int mode, RpIntersection* intersection, float* t, RwV3d* vector);
    virtual void SelectPerformanceSet(int) {}
    virtual const void* GetPerformanceData() { return nullptr; }
    virtual PObject* GetPObject() { return nullptr; }
    // The script object handles are ObjectHandles.
    virtual void SetPObjectHandle(std::uint32_t) {}
    virtual AIObject* GetAIObject() { return nullptr; }
    virtual std::uint32_t GetAIObjectHandle() { return 0; }
    virtual void SetAIObjectHandle(std::uint32_t) {}
    virtual void SetPerformancesDisabled(int) {}
    virtual int ArePerformancesDisabled() { return 0; }
    virtual int GetPosture() { return 0; }
    virtual void SetPosture(int) {}
    virtual void ApplyPosture() {}
    virtual void SetPerformancePosture(int) {}
    virtual int GetStance() { return -1; }
    virtual void SetPosition(const RwV3d* p);
    virtual RwV3d* GetLocalPosition();
    virtual RwV3d* GetVelocity() { return &m_move.m_velocity; }
    // Only for entities with a root frame.
    virtual RwV3d* GetWorldPosition();
    virtual void SetRotation(const float q[4]);
    virtual void LookAt(const RwV3d* p);
    virtual void SetFacing(const RwV3d* d);
    virtual int GetDestructionId() { return 0; }
    virtual const void* GetSceneMapData() { return nullptr; }
    virtual int GetSceneActionMessage(int) { return -1; }
    virtual int GetSceneActionCount() { return -1; }
    virtual void SetSceneValue(int, int) {}
    virtual const void* GetLastHitData() { return nullptr; }
    virtual SplinePath* GetSplinePath() { return nullptr; }
    virtual void SetSplinePosition(float) {}
    virtual float GetHorizontalViewCos() { return 1.0f; }
    virtual float GetVerticalViewCos() { return 1.0f; }
    virtual void GetHeadMatrix(RwMatrix* out);
    virtual void GetHeadPosition(RwV3d* out);
    virtual float GetVisionDistance() { return 0.0f; }
    // The point an aimer shoots at (the aimer may choose among several).
    virtual int GetTargetPoint(RwV3d* out, GameEntity* aimer = nullptr);
    virtual float GetPreferredAttackRange() { return 0.0f; }
    virtual GameEntity* GetNextAIEntity() { return nullptr; }
    virtual void SetNextAIEntity(GameEntity*) {}
    virtual AIData* GetAIController() { return nullptr; }
    virtual int SetSplineSpeed(float speed);
    virtual float GetSplineSpeed();
    virtual void SetSplineAnimMovement(int) {}
    virtual float GetAIDistanceParam() { return 0.0f; }
    virtual int CheckPostureTransition(int, int) { return 1; }
    virtual const void* GetWeaponRecord() { return nullptr; }
    virtual int IsWeaponOutOfAmmo() { return 0; }
    virtual void ForceWeaponReload() {}
    virtual float GetWeaponMinMediumRange() { return 0.0f; }
    virtual float GetWeaponMinLongRange() { return 0.0f; }
    virtual float GetWeaponTooCloseRange() { return 0.0f; }
    virtual float GetWeaponStandMeleeRange() { return 0.0f; }
    virtual float GetWeaponLungeMeleeRange() { return 0.0f; }
    virtual float GetWeaponRunMeleeRange() { return 0.0f; }
    virtual int IsWeaponBoltAction() { return 0; }
    virtual int GetWeaponGroup() { return -1; }
    virtual float GetAIParamA() { return 0.0f; }
    virtual float GetAIParamB() { return 0.0f; }
    virtual int SetAIParam(int, float) { return 1; }
    virtual int OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key);
    virtual int GetHitPoints() { return 0; }
    virtual void SetHitPoints(int) {}
    virtual float GetHealthFraction() { return 0.0f; }
    virtual void AddHitPoints(int) {}
    virtual int GetDamageLevel() { return m_damageLevel; }
    virtual void SetDamageLevel(int level) { m_damageLevel = level; }
    virtual void SetGravity(int on);
    virtual void SetCollidable(int on);
    virtual void SetCollisionNotification(int on) { SetStateBit(eEntityCollisionNotify, on); }
    virtual void SetWallCollisionNotification(int on) { SetStateBit(eEntityWallNotify, on); }
    virtual void SetGroundCollisionNotification(int on) { SetStateBit(eEntityGroundNotify, on); }
    virtual void SetWorldCollision(int on);
    virtual void SetNoRender(int on) { SetStateBit(eEntityNoRender, on); }
    virtual void SetEntityCollision(int on) { SetStateBit(eEntityCollision, on); }
    virtual void SetCollisionPriority(int) {}
    virtual void SetFiring(int) {}
    virtual void AllowFiring(int) {}
    virtual void EnableProximityTest(int on) { SetStateBit(eEntityTriggerCollision, on); }
    virtual void SetSecondaryFlag21(int on) { SetFlag2(eFlag2Secondary21, (on & 1) != 0); }
    virtual RwMatrix* GetBoneMatrices();
    virtual void OnHitGroundOrWall(int) {}
    virtual ContactRecord* GetContactRecord() { return nullptr; }
    virtual void UpdateExtra(float) {}
    // The path graph's: marks the nodes near the entity as blocked.
    virtual void BlockNodesNear();
    virtual int GetHitMaterial() { return m_surfaceId; }
    virtual void SetActionItem(int on) { SetStateBit(eEntityActionItem, on); }
    virtual int AreCoverPointsEnabled() { return 0; }
    virtual float GetDamageAmount() { return 0.0f; }
    virtual int IsInVehicleMode() { return 0; }
    virtual void SetThrobbing(int on) { SetStateBit(eEntityThrobbing, on); }
    virtual void UpdateThrob(float dt);
    virtual float GetWeaponDamageValue() { return 0.0f; }
    virtual float GetWeaponSecondDamageValue() { return 0.0f; }
    virtual GameEntity* GetAttachedProp(int index);
    virtual void SetAttachedProp(GameEntity* prop, int index);
    virtual GameEntity* GetVehicle() { return nullptr; }
    // Mode 1 with (a, b): the class's own frame hook (an animated object's
    // topple, b the attacker's AI object handle).
    virtual int SetUpdateHook(int, void*, std::uint32_t) { return 0; }
    virtual int PlayAnim(std::uint32_t key, int mirrored, int newLayer, int lock, float blendSeconds, float weight,
                         float speed);
    virtual int PrepareMove(MoveState* rec, const RwV3d* damping, const RwV3d* angularDamping);
    virtual int ApplyGravity(MoveState* rec);
    virtual int ResolveMove(MoveState* rec, RwFrame* frame, float dt);
    virtual void SpareHook() {}
    virtual int UpdateAnimation(float dt);
    virtual void OnTargetHit(GameEntity*, const HitRecord*) {}
    virtual int CreateModel(GodClump* asset, int noCollision, int* sized);
    virtual int DestroyModel();
    virtual int Init();
    virtual void Shutdown();
    // What a carried weapon asks of its holder: extra spread in degrees, the
    // value its shots carry, and whether the player looks through a tank's
    // turret (which makes it hittable without the collision flag).
    virtual float GetSpreadYaw() { return 0.0f; }
    virtual float GetSpreadPitch() { return 0.0f; }
    virtual std::int32_t GetShotUserValue() { return 0; }
    virtual int IsInTurretView() { return 0; }
    // What AI characters answer (soldiers): the class of their posture (0
    // standing, 1 crouched, 2 prone), the posture byte held from their
    // performance, firing with no target, dropping their weapon, how far
    // they hear, and switching their physics.
    virtual int GetPostureClass() { return 0; }
    virtual void LatchHeldPosture() {}
    virtual void SetHeldPosture(int) {}
    virtual void SetFireWithoutTarget(int) {}
    virtual void DropWeapon(int) {}
    virtual float GetHearingDistance() { return 0.0f; }
    virtual void SetPhysicsActive(int on) { SetStateBit(eEntityGravity, on); }

    // --- Construction and lifetime ---
    void ResetState();
    // Called first by every subclass's setup: points at the creating trigger
    // and picks the update override from its update-kind byte.
    void BindToTrigger(Trigger* trigger);
    void SetHandle(EntityHandle handle) { m_handle = handle; }
    EntityHandle GetHandle() const { return m_handle; }
    static void EmptyInitHook() {}
    static void EmptyHook() {}

    // Memory of `size` nominal bytes from the smallest suitable pool, evicting
    // the least valuable entity of the same trigger type when all are full
    // and may-evict is set; none when nothing can be had.
    static void* Allocate(int size, int mayEvict, int triggerType);
    // Releases now when delay < 1, else after `delay` frames; a second call
    // does nothing.
    static void Destroy(GameEntity* entity, int delay);
    static void DestroyNow(GameEntity* entity);
    static void ProcessDeferredDeletes(int force);

    // --- Entity lists ---
    static void AddToList(GameEntity* entity, int list);
    static void RemoveFromList(GameEntity* entity);
    // The per-frame scan of every list but the players'.
    static void ScanLists(void* context);

    // --- Hit tests (entity_hit_tests.cpp) ---
    // 1 when something blocks the segment: the entities of the section
    // worlds (the tester never, other's vehicle and props neither) and the
    // world triangles. acceptedMask 0 takes the tester's query mask.
    static int LineTest(GameEntity* tester, const RwV3d* start, const RwV3d* end, GameEntity* other, float* outT,
                        int nearest, std::uint32_t acceptedMask, int entities, int world, std::uint32_t worldMask,
                        int worldMode, std::uint32_t requiredMask);
    // After a shot counted: the shooter's AI hears of it when it asked to.
    static int NotifyTargetHit(GameEntity* target, GameEntity* shooter, const HitRecord* hit);
    // 1 when a sphere swept from `from` to `to` meets the world or an entity
    // of the mask's classes other than the entity and the ignored one; the
    // free fraction of the way (1 when clear) goes to outFraction. The
    // level's own world is always tested, the triangles of the loaded
    // sections with the sections switch. Until the swept-volume query lands
    // the sphere's centre line stands for it.
    static int MovingSphereTest(GameEntity* entity, const RwV3d* from, const RwV3d* to, GameEntity* ignored,
                                float* outFraction, std::uint32_t mask, int sections = 1);

    // --- Root frame (none without one) ---
    RwFrame* GetRootFrame() const { return m_rootFrameRef.Get(); }
    RwV3d* GetPosition();
    RwV3d* GetForward();
    RwV3d* GetUp();
    RwMatrix* GetRootLTM();
    void SetVelocity(const RwV3d* v);
    std::uint32_t GetCurrentAnimKey() const;
    int ApplyAnimation();
    // The blow of animation event 1700: the nearest hostile entity in front.
    int MeleeStrike();
    void SetFrameCallback(FrameCallback callback, void* arg1, std::int32_t arg2);

    // --- Model, drawing and debris (entity_model.cpp, entity_render.cpp, entity_debris.cpp) ---
    // The collision volume from the proxy sphere (a standing figure without one).
    void ComputeCollisionSize();
    // The first atomic of the collision clump, else the collision atomic.
    RpAtomic* GetCollisionAtomic();
    void SubmitClump(RpClump* clump);
    void SetFadeOut(int out, float seconds);
    void SetFadeLevel(float level);
    bool CanStartDebris();
    void StartDebris();

    // --- Per-frame steps ---
    void UpdateBounds();
    void UpdateFade(float dt);
    void UpdateDebris();
    void UpdateFollowTimer();
    void UpdateFollowPoint();
    void DecFollowCount() { --m_followCount; }
    RwV3d* GetFollowDirection() { return &m_followDirection; }
    RwV3d* GetFollowPosition() { return &m_followPosition; }

    // --- Flags ---
    std::uint32_t StateFlags() const { return static_cast<std::uint32_t>(m_flags); }
    bool HasState(std::uint32_t bits) const { return (StateFlags() & bits) == bits; }
    void SetState(std::uint32_t bits) { m_flags |= bits; }
    void ClearState(std::uint32_t bits) { m_flags &= ~static_cast<std::uint64_t>(bits); }
    void SetStateBit(std::uint32_t bit, int on) {
        if (on & 1)
            SetState(bit);
        else
            ClearState(bit);
    }
    std::uint32_t KindWord() const { return static_cast<std::uint32_t>(m_flags >> 32); }
    void SetKindWord(std::uint32_t kind) { m_flags = (m_flags & 0xFFFFFFFFull) | (static_cast<std::uint64_t>(kind) << 32); }
    int Side() const { return static_cast<int>(KindWord() & eKindSideMask); }
    bool Flag2(int bit) const { return (m_flags2 >> bit) & 1; }
    void SetFlag2(int bit, bool on) {
        if (on)
            m_flags2 |= 1ull << bit;
        else
            m_flags2 &= ~(1ull << bit);
    }
    float GetScale() const;
    void SetScale(float scale);

    // --- Members, in declaration order ---
    GameEntity* m_next = nullptr;
    GameEntity* m_prev = nullptr;
    GameEntity* m_destroyNext = nullptr;
    std::int32_t m_poolIndex = kEntityPoolNone;
    std::int32_t m_listIndex = 17;
    std::uint64_t m_flags = 0;  // state flags, then the kind word
    std::uint32_t m_queryMask = 0;  // kind bits this entity's own sweeps accept as obstacles
    std::int32_t m_destroyDelay = 0;
    RwV3d m_centreOffset{0.0f, 0.0f, 0.0f};
    float m_halfHeight = 100.0f;
    float m_radius = 50.0f;
    float m_stepHeight = 20.0f;
    std::int32_t m_queryStamp = -1;
    std::int32_t m_hitTestMode = 3;
    RwV3d m_collisionCentre{0.0f, 0.0f, 0.0f};
    RwV3d m_prevPosition{0.0f, 0.0f, 0.0f};
    float m_groundHeight = 0.0f;
    std::uint64_t m_flags2 = 0;  // the float scale, then the second state flags
    std::uint32_t m_extra[9] = {};  // the player's and the vehicles'
    MoveState m_move = MoveStateReset();
    DebrisRecord* m_debris = nullptr;
    std::int32_t m_debrisAllowed = 1;
    std::int32_t m_creationSerial = 0;
    ProximityState m_proximity;
    AtomicRef m_worldAtomic;
    ClumpRef m_renderClump;
    ClumpRef m_collisionClump;
    AtomicRef m_collisionAtomic;
    std::uint32_t m_animHandle = 0;
    AnimObject* m_anim = nullptr;
    std::uint32_t m_anim2Handle = 0;
    AnimObject* m_anim2 = nullptr;
    std::int32_t m_surfaceId = -1;
    std::int32_t m_surfaceIndex = -1;
    std::uint32_t m_renderSortKey = 0;
    float m_throbTimer = 0.0f;
    float m_fadeTime = 0.0f;
    float m_fadeRate = 0.0f;
    float m_fadeLevel = 0.0f;
    RwTexture* m_savedTextures[16] = {};
    RpMaterial* m_savedMaterials[16] = {};
    std::int32_t m_savedCount = 0;
    std::int32_t m_isAttachedProp = 0;
    FrameRef m_rootFrameRef;
    TriggerRef m_triggerRef;
    std::int32_t m_damageLevel = 0;
    EntityHandle m_propHandles[2] = {};
    std::int32_t m_propValues[2] = {-1, -1};
    std::int32_t m_propAttachPoints[2] = {-1, -1};
    void* m_frameCallbackArg1 = nullptr;
    std::int32_t m_frameCallbackArg2 = 0;
    FrameCallback m_frameCallback = nullptr;
    float m_clearance = 0.0f;  // the local player is kept out of this radius; 0 off
    EntityHandle m_handle = 0;
    UpdateFunction m_updateOverride = nullptr;
    std::int32_t m_followCount = 0;
    RwV3d m_followDirection{0.0f, 0.0f, 0.0f};
    RwV3d m_followPosition{0.0f, 0.0f, 0.0f};
    // Host bookkeeping: the entity waits in the deferred-destroy list.
    bool m_inDestroyList = false;
    // The script's jiggle-reaction switch (1 on, 0 off); a byte, so that it
    // takes the room the flag above leaves.
    std::uint8_t m_jiggleReaction = 0;
    // The script's star-status word.
    std::int32_t m_starStatus = 0;

    // Incremented by every constructor; 0 at level start.
    static std::int32_t sm_creationCounter;
    // The pool of the last Allocate, taken over by Init.
    static std::int32_t sm_lastPoolIndex;

    GameEntity(const GameEntity&) = delete;
    GameEntity& operator=(const GameEntity&) = delete;
};

struct EntityUpdateOverride {
    std::int32_t key;
    GameEntity::UpdateFunction update;
};
// The update override of a trigger's update kind: the first pair with that
// key, none when there is none.
GameEntity::UpdateFunction EntityCallbackForClass(int key);
