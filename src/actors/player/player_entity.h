#pragma once
// The character a person controls: it reads one controller port, walks,
// crouches, goes prone, jumps, falls, climbs ladders and rides splines with
// its own character controller, carries 39 player weapons of which two are
// carried and one is in hand, offers context actions, and takes every
// setting from its PlayerTrigger. The multiplayer avatars derive from it.

#include "actors/player/player_inventory.h"
#include "actors/player/weapon_owner.h"
#include "ai/controller/ai_data.h"
#include "levelobjects/mission/player_level_exit.h"
#include "levelobjects/spawning/player_vehicle_trigger.h"
#include "platform/rw/rw_matrix.h"
#include "world/entity/clump_ref.h"
#include "world/entity/game_entity.h"

#include <cstdint>

class PickupEntity;
class PlayerEntity;
class PlayerTrigger;
struct CarryOverState;
struct ExplosionRecord;
struct HitRecord;
struct RpWorld;
struct RwCamera;
struct RwLine;
struct PlayerAimRecord;
struct RpIntersection;
struct RpWorldSector;
class PlayerWeapon;
class SplinePath;
class Trigger;
class VehicleEntity;
struct RpAtomic;

// The player's first-person camera entity as the player uses it.
class PlayerCamera {
public:
    virtual ~PlayerCamera() = default;
    virtual void Shake(float amplitude, float time, float decay) = 0;
    // True, with the head bone's matrix, while the camera plays its own
    // animation.
    virtual bool HeadBone(RwMatrix* out) = 0;
    virtual int Mode() const = 0;
    virtual void SetFieldOfView(float fov) = 0;
    virtual void ClearContact() = 0;
    // Hits, health and view: whether it has touched ground or wall since the
    // player died, the level camera put to a matrix, and where it stands.
    virtual bool HasContact() const { return false; }
    virtual void AlignToPoint(const RwMatrix&) {}
    virtual bool Position(RwV3d*) const { return false; }
};

// The concussion block of a triggered particle effect.
struct ParticleConcussion {
    float shakeRadius = 0.0f, shakeAmount = 0.0f, shakeTime = 0.0f, shakeDecay = 0.0f;
    float shockRadius = 0.0f, shockStrength = 0.0f;
};

// What the player asks of the areas above it.
struct PlayerEntityServices {
    // The camera entity at the point with the collision radius, owned by the
    // player; none when it cannot be had.
    PlayerCamera* (*createCamera)(PlayerEntity* owner, const RwV3d& at, float radius) = nullptr;
    void (*destroyCamera)(PlayerCamera* camera) = nullptr;
};
PlayerEntityServices& GetPlayerEntityServices();

// The level's ladder volume as the player sees it.
class PlayerLadder {
public:
    virtual ~PlayerLadder() = default;
    virtual RwV3d Top() const = 0;
    virtual RwV3d Bottom() const = 0;
    // 0 free, 1 up only, 2 down only, 3 no climbing.
    virtual int DirectionMode() const = 0;
    virtual bool Contains(const RwV3d& point) const = 0;
};

// Numeric helpers of the movement.
void SpringStep(float* position, float* velocity, float target, float k, float damping, float limit);
void SpringStepTimed(float* position, float* velocity, float target, float k, float damping, float limit,
                     float frameTime);
float SmoothStepLerp(float a, float b, float t);
RwV3d SmoothStepLerpVec3(const RwV3d& a, const RwV3d& b, float t);
float StepWrappedAngle(float* phase, float ampMin, float ampMax, float rateMin, float rateMax, float m, float step);
// Rescales an input outside the dead zone to sign x (|v| - d) / (1 - d);
// a dead zone of 1 or more reads 0, a negative one counts as 0.
float ApplyDeadZone(float value, float deadZone);

// The player weapon type tables.
bool IsAmmoForWeapon(int pickupType, int weaponType);
int WeaponTypeToPickupType(int weaponType);
int PickupTypeToWeaponType(int pickupType);
// The inventory item of a thrown weapon type, -1 for others.
int InventoryItemOfWeapon(int weaponType);

class PlayerEntity : public GameEntity, public WeaponOwner {
public:
    static constexpr int kConsoleSize = 8768;
    static constexpr int kWeaponCount = 39;
    static constexpr int kActionCount = 20;
    static constexpr int kInventoryItems = 13;
    // Nodes of the body's animation hierarchy: the head carries the camera,
    // the weapon bone the view model.
    static constexpr int kHeadBone = 1;
    static constexpr int kWeaponBone = 2;
    // The animation object kind of the view model (8 play slots).
    static constexpr int kViewAnimKind = 1;
    // The states and inputs are the owner interface's (WeaponOwner::State, Input).
    // Movement constants.
    static constexpr float kJumpCooldown = 10.0f;
    static constexpr float kLongestFall = 120.0f;
    static constexpr float kTerminalSpeed = 60.0f;
    static constexpr float kFallStartNone = -1000000.0f;

    // Memory from the player pool and the constructor with Init; none when
    // the pool is full.
    static PlayerEntity* Create(PlayerTrigger* trigger);

    explicit PlayerEntity(PlayerTrigger* trigger);
    ~PlayerEntity() override;

    // --- GameEntity operations ---
    PlayerEntity* AsPlayerEntity() override { return this; }
    WeaponOwner* AsWeaponOwner() override { return this; }
    int GetWeaponInHand() override { return m_currentWeapon; }
    void PreUpdate(float dt) override;
    void Update(float dt) override;
    void Move(float dt) override;
    void HandleWorldCollision(float dt) override;
    void PostUpdate(float dt) override;
    int Render(RwCamera*) override { return 0; }
    int UsesAsset(GodID) override { return 0; }
    std::uint32_t GetAIObjectHandle() override { return m_aiObject; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObject = handle; }
    int GetPosture() override { return m_stance == 1 ? 18 : m_stance == 2 ? 8 : 0; }
    int GetStance() override { return m_stance; }
    void SetPosition(const RwV3d* p) override;
    float GetHorizontalViewCos() override { return m_horizontalViewCos; }
    float GetVerticalViewCos() override { return m_verticalViewCos; }
    void GetHeadPosition(RwV3d* out) override;
    AIData* GetAIController() override { return &m_ai; }
    GameEntity* GetNextAIEntity() override;
    void SetNextAIEntity(GameEntity* entity) override;
    std::int32_t GetShotUserValue() override { return m_shotUserValue; }
    int GetWeaponGroup() override;
    int OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) override;
    int GetHitPoints() override { return static_cast<int>(m_health * static_cast<float>(m_maxHitPoints)); }
    void SetHitPoints(int n) override { m_health = static_cast<float>(n) / 100.0f; }
    float GetHealthFraction() override { return m_health; }
    void AddHitPoints(int n) override { m_health += static_cast<float>(n) / 100.0f; }
    int IsInTurretView() override { return m_state == eInVehicle && m_vehicleView == 1; }
    // The vehicle the player sits in, none on foot (player_entity_vehicle.cpp).
    GameEntity* GetVehicle() override;
    AIObject* GetAIObject() override;
    void Shutdown() override;

    // --- WeaponOwner operations ---
    GameEntity* Entity() override { return this; }
    int PlayerIndex() const override { return m_playerIndex; }
    int PlayerState() const override { return m_state; }
    bool IsDead() const override { return m_dead != 0; }
    int Stance() const override { return m_stance; }
    int CrawlAnim() const override { return m_crawlAnim; }
    bool IsChangingStance() const override { return m_stanceChanging != 0; }
    bool IsBusy() const override { return m_busy != 0; }
    bool IsThrowing() const override { return m_throwing != 0; }
    void SetThrowing(bool on) override { m_throwing = on ? 1 : 0; }
    bool IsZoomed() const override { return m_zoomed != 0; }
    void ClearZoom(bool zoomToFireToo) override;
    void RequestZoomOff() override { m_zoomOffRequest = 1; }
    float FieldOfView() const override { return m_fov; }
    void SetFieldOfView(float fov) override;
    float RestoreFieldOfView() override;
    void StopTurning() override;
    void StandLevel() override;
    int CurrentWeaponType() const override { return m_currentWeapon; }
    int PreviousWeaponType() const override { return m_previousWeapon; }
    void RestoreWeapon(int type) override;
    int DeathVariant() const override { return m_deathVariant; }
    void SetDeathVariant(int variant) override { m_deathVariant = variant; }
    bool IsOnMountedWeapon() const override { return m_onMountedWeapon != 0; }
    void SetOnMountedWeapon(bool on) override { m_onMountedWeapon = on ? 1 : 0; }
    GameEntity* MountedWeapon() override;
    void SetMountedWeapon(GameEntity* weapon) override;
    int VehicleView() const override { return m_vehicleView; }

    // --- The player's own operations ---
    virtual void StartSplinePath(SplinePath* spline, const RwV3d* end);
    virtual void SetStance(int stance);
    void SetHealthFraction(float value) override { m_health = value; }
    virtual void HandleState16(float) {}
    virtual void HandleState17(float) {}
    // The length in seconds of a view-model animation (0 when the banks
    // hold none).
    virtual float StanceAnimLength(std::uint32_t key);

    void SetupFromTrigger();
    void ApplyTriggerSettings();
    void SetPlayerState(int state) override { m_state = state; }
    void LockMovement(int on);
    int SetActionAvailable(int index, int on);
    int GetFirstAction() const;
    int GetTriggeredAction();
    // The triggered action, carried out: the action input must be let go
    // before the next one (19 none).
    int TakeTriggeredAction();
    void PlayWeaponAnim(PlayerWeapon* weapon, int stance, int alternate);
    // Plays a view-model animation; false for none.
    bool PlayViewAnim(std::uint32_t key, float blend) override;
    PlayerWeapon* CurrentWeapon() const override;
    PlayerWeapon* Weapon(int type) const override;
    void CreateWeapons();
    PlayerTrigger* Trigger() const override;
    // The eye: the entity frame at the eye height.
    void ViewMatrix(RwMatrix* out) override;
    float ReadInput(int input) const override;
    bool IsSpaceBlocked(const RwV3d& point, float radius) const;
    // The view with the smoothed eye height; the local player's eye carries
    // the level camera.
    void EyeMatrix(RwMatrix* out);
    void PlaceEyeCamera();

    // Setup steps.
    void CreateCamera();
    void BindModel();
    void CreateCollisionAtomic();
    void BindScriptObject();
    void ReleaseScriptObject();
    // The trigger's player asset stands for this player (an entity handle,
    // state word 10) until the player goes.
    static constexpr std::uint32_t kPlayerAssetFlags = 10;
    void BindPlayerAsset(bool bind);
    // Weapon banks: -1 when the type's bank is in a slot, the request state
    // when it is asked for, else whether the load was asked for now.
    int RequestWeaponStream(int type);
    bool IsWeaponStreamed(int type) const;
    int GetFreeWeaponSlot() const;
    // The camera entity's shake, when there is one.
    void ShakeCamera(float amplitude, float time, float decay) override;

    // Context actions and the per-frame services of the update.
    void SetVehicleInProximity(PlayerVehicleTrigger* trigger);
    // Seat 0 drives, seat 1 rides along; SetVehicle enters with a vehicle
    // and leaves the one it sits in without (player_entity_vehicle.cpp).
    void EnterVehicle(GameEntity* vehicle, int seat);
    void ExitVehicle();
    void SetVehicle(GameEntity* vehicle, int seat) override;
    // The weapon type goes into the hand at once, the one in hand away (a
    // tank's seat and views); false when the player has no such weapon.
    bool TakeWeaponInHand(int type);
    void UpdateAudioListener();
    // The one bounding sphere of the body and the view weapon.
    void BoundViewModels();
    void ApplySlowMotion(float dt);
    void UpdateVehicleActions();
    void UpdateGoGoGoAction();
    void UpdateReachActions();
    void UpdateFootsteps(float dt);
    // The surface under the player; an untagged one becomes 0 for good.
    int GroundSurface() override;
    // The index alias's sub-alias for the surface, at the player (0 none).
    std::uintptr_t PlaySurfaceSound(GodID alias, int surface) override;
    void UpdateZoom(float dt);
    void UpdateZoomInput(float dt);
    void EndZoom() override;
    bool CanZoom() const;
    // The scripted walk to the point (state 14) and its end.
    void StartScriptedWalk(const RwV3d& target);
    void StopScriptedWalk();

    // Movement steps.
    void ChangeStance(float up, float down);
    void MoveForward(float forwardSpeed, float backwardSpeed, float dt);
    void Strafe(float speed);
    void Turn(float speed, float dt);
    void Look(float speed, float dt);
    void MountLadder(PlayerLadder* ladder);
    void CheckLadderExit(float dt);
    void UpdateStanceBlend(float dt);
    // A landing after a drop; deals the fall damage.
    void Land(float landingHeight, float landingSpeed);
    void Kill();
    // One ground search of the world collision over part of the frame time.
    void SearchGround(float part);

    // --- Members (public: the weapons, the natives and the tests read them) ---
    std::int32_t m_playerIndex = -1;
    std::int32_t m_padPort = 0;
    float m_stanceTimer = 90.0f;
    float m_turnRate = 0.0f, m_turnVelocity = 0.0f;
    float m_pitchRate = 0.0f, m_pitchVelocity = 0.0f;
    std::int32_t m_vehicleView = 0;
    // The camera of a tank's chase view (view 2), which the tank writes.
    RwMatrix m_chaseCamera{{1.0f, 0.0f, 0.0f}, 0, {0.0f, 1.0f, 0.0f}, 0, {0.0f, 0.0f, 1.0f}, 0, {0.0f, 0.0f, 0.0f}, 0};
    float m_fallStart = kFallStartNone;
    float m_jumpCooldown = 0.0f;
    std::int32_t m_landings = 0;
    float m_pitch = 0.0f;
    float m_fov = 0.0f;
    float m_zoomFactor = 1.0f;
    float m_horizontalViewCos = 0.0f, m_verticalViewCos = 0.0f;
    std::uint32_t m_aiObject = 0;
    AIData m_ai;
    std::int32_t m_state = eOnFoot;
    std::int32_t m_crawlAnim = 0;
    float m_health = 1.0f;
    std::int32_t m_maxHitPoints = 100;
    float m_hitSlowTime = 0.0f, m_hitSlowForwardTime = 0.0f;
    float m_hitTimer = 0.0f, m_hitForwardTimer = 0.0f;
    std::int32_t m_dead = 0;
    std::int32_t m_invulnerable = 0;
    std::int16_t m_groundIsLethal = 0;
    float m_eyeHeight = 120.0f;
    std::int32_t m_stance = 0, m_previousStance = 0;
    std::int32_t m_stanceChanging = 0;
    float m_stanceBlend = 0.0f;
    float m_stanceBlendRate = 0.0f;
    std::int32_t m_stanceMode = 0;
    float m_aimAssistStrength[3] = {};
    float m_lookScale = 1.0f;
    PlayerWeapon* m_weapons[kWeaponCount] = {};
    std::int32_t m_currentWeapon = 0;
    std::int32_t m_activeCarried = 0;
    std::int32_t m_weaponBeforeVehicle = 0;
    std::int32_t m_previousWeapon = 0;
    std::int32_t m_zoomed = 0, m_unzooming = 0, m_zoomChanging = 0;
    std::int32_t m_zoomToFire = 0;
    std::int32_t m_fired = 0, m_firing = 0, m_shotThisFrame = 0, m_shotCount = 0;
    std::int32_t m_onMountedWeapon = 0;
    std::int32_t m_tempWeapon = 0;
    std::int32_t m_throwing = 0;  // the throw flag (a wind-up runs)
    std::int32_t m_carried[2] = {-1, -1};
    // Each weapon type's display name in the profile's language.
    char m_weaponNames[kWeaponCount][24] = {};
    std::int32_t m_weaponEnabled = 1;
    std::int32_t m_crosshairOn = 1;
    SplinePath* m_spline = nullptr;
    float m_splineParam = 0.0f, m_splineEndParam = 0.0f;
    float m_scriptedControl = 0.0f;
    EntityHandle m_vehicle = 0;
    std::int32_t m_seat = 0;
    float m_hitCentre[3] = {-45.0f, -15.0f, 20.0f};
    PlayerInventory m_inventory;
    std::int32_t m_actions[kActionCount] = {};
    std::int32_t m_actionArmed = 1;
    std::int32_t m_stealth = 0;
    std::int32_t m_alive = 0;
    // The controller's movement words of this frame: local velocity
    // (sideways, vertical, forward) and the yaw rate.
    RwV3d m_localVelocity{0.0f, 0.0f, 0.0f};
    float m_verticalSpeed = 0.0f;
    float m_feetHeight = 0.0f;
    float m_keptHeight = 0.0f, m_keptVelocity = 0.0f;
    std::int32_t m_framesSinceMove = 3;
    std::int32_t m_onGround = 0;
    // The bank-slot of a weapon stream, and whether the weapon bank may be
    // asked for.
    // The head room a ceiling took this frame, and the confined area the
    // proximity system gave.
    float m_headRoom = 0.0f;
    std::int32_t m_confinedArea = 0;
    std::int32_t m_streamSlot = 2;
    std::int32_t m_canStream = 1;
    // What the setup and the context actions keep.
    PlayerCamera* m_cameraEntity = nullptr;
    ClumpRef m_body;
    PlayerVehicleTrigger* m_vehicleTrigger = nullptr;
    EntityHandle m_mountedWeapon = 0;
    EntityHandle m_actionItem = 0;
    float m_footstepDistance = 0.0f;
    std::int32_t m_footsteps = 0;
    RwV3d m_walkTarget{0.0f, 0.0f, 0.0f};
    // The scripted walk into or out of a vehicle, as the transition natives
    // start it (the walk itself heads for m_walkTarget).
    struct VehicleTransition {
        RwV3d target{0.0f, 0.0f, 0.0f};
        std::int32_t entering = 0;
        RwV3d start{0.0f, 0.0f, 0.0f};
        float duration = 0.0f;  // frames
        float elapsed = 0.0f;
        float scale = 1.0f;
        std::int32_t spare[2] = {};
    } m_vehicleTransition;
    float m_scriptedTurn = 0.0f, m_scriptedForward = 0.0f, m_scriptedLook = 0.0f, m_scriptedTime = 0.0f;

    // --- Pickups and the inventory (player_entity_pickups.cpp) ---
    // The pickup the player stands at, if any (its handle goes into
    // m_pickupInReach).
    PickupEntity* FindPickupInReach();
    // The reach step of the update: the pickup in reach is taken or
    // offered, else the pickup actions are withdrawn.
    void UpdatePickupInReach();
    void TakePickup(PickupEntity* pickup);
    // Step three of a weapon pickup (w its weapon): rounds, a slot, or the
    // swap that drops the weapon in hand.
    void TakeWeaponPickup(PickupEntity* pickup, int w, bool ammoOnly);
    // Whether a weapon pickup's bank is loaded (asked for when not); 1 for
    // any other pickup.
    int PrepareWeaponPickup(PickupEntity* pickup);
    void TakeWeaponItem(int item) override;
    // A medical kit was refused for a full inventory.
    std::int32_t m_inventoryFull = 0;
    // --- Hits, health, shock and death; the view and the camera ---
    // (player_hits.cpp, player_view.cpp)
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord* record) override;
    int OnEntityImpact(GameEntity* other) override;
    // A mover meets the player as a whole, never his body's triangles.
    int IntersectGeometry(RpAtomic* atomic, RpIntersection* intersection, MoveContext* context) override;
    int TraceRay(int mode, const RwLine* segment, float* t, float scale) override;
    // The world matrix of a node of the body's animation hierarchy; false
    // without the hierarchy or the node.
    bool BoneWorldMatrix(int index, RwMatrix* out);
    int GetTargetPoint(RwV3d* out, GameEntity* aimer = nullptr) override;
    // m_health += fraction, kept within 0..1; the new value.
    float AddHealth(float fraction);
    std::uintptr_t DeathSoundVoice() const { return m_deathSoundVoice; }
    // What the next level takes over: hit points, health, the level, the
    // weapons with their total rounds, the inventory.
    void StoreCarryOverState(CarryOverState* record) const;
    void Shock(float strength, float shakeSize);
    // The shake alone: amplitude size, time 3 x size, decay 1/3.
    void ShakeCamera(float size);
    void ExplosionShake(float distance, float shockStrength, float shockRadius, float scale, float shakeRadius,
                        float shakeAmplitude, float shakeTime, float shakeDecay);
    // A triggered particle effect's concussion at the position.
    void ApplyParticleConcussion(const ParticleConcussion& block, const RwV3d& position);
    // The first frame of the dead state.
    void EnterDeadState();
    // The head: eye height, head-bone pose, view kick; the camera at the
    // head; the view weapon's bob.
    void UpdateHeadPose(float dt);
    void UpdateViewAngles(RwV3d* head, float dt);
    void ApplyViewKick(float dt, RwMatrix* head);
    int PlaceCamera();
    // A body without a skeleton follows the camera's view (see PlaceCamera).
    void HangBodyAt(const RwMatrix& view);
    void UpdateWeaponBob(float dt);
    void RenderViewWeapon(RwCamera* camera);
    RpWorld* GetViewWeaponWorld();
    // The look and recoil words of the view.
    struct LookState {
        float hitKick = 0.0f, hitKickVelocity = 0.0f;
        float walkDip = 0.0f, walkDipVelocity = 0.0f;
        float bobV = 0.0f, bobH = 0.0f;
    } m_lookState;
    struct RecoilState {
        float targetV = 0.0f, targetH = 0.0f;
        float kickV = 0.0f, kickH = 0.0f, velocityV = 0.0f, velocityH = 0.0f;
        std::int32_t burstPhase = 1;
        float burstStartPitch = 0.0f, burstFramePitch = 0.0f;
        std::int32_t burst = 0;
        float swayPhaseX = 0.0f, swayPhaseY = 0.0f, swayV = 0.0f, swayH = 0.0f;
        std::int32_t swaySettling = 0;
    } m_recoilState;
    // Poses the head and weapon bones over the body's animation once the
    // move is done (animated: whether the animation wrote the hierarchy
    // this frame); the camera then rides the head bone.
    void PoseViewBones(bool animated);
    // The two bones' locals of this frame (the head's parent node's posed
    // matrix, null for none, and the hierarchy's frame).
    RwMatrix HeadBoneLocal(const RwMatrix* parent, const RwMatrix& frame);
    RwMatrix WeaponBoneLocal();
    std::int32_t m_viewBonesPosed = 0;
    std::int32_t m_deadEntered = 0;
    // The lean with the view: whether it is on, the enable words of inputs
    // 29 and 30 it found, the lean offset taken, the sideways step the view
    // position made for it, and the lean angle (degrees, rolling the view)
    // with its velocity.
    struct LeanState {
        std::int32_t active = 0;
        std::uint8_t savedInputFlags[2] = {};
        float offset = 0.0f;
        float step = 0.0f;
        float angle = 0.0f, velocity = 0.0f;
    } m_lean;
    RwV3d m_viewWeaponOffset{0.0f, 0.0f, 0.0f};
    // The script's switch of the ladder state's movement.
    std::int32_t m_ladderMovement = 1;
    // --- end of hits, health, view ---
    // --- Weapon handling and aiming (player_weapon_handling.cpp, player_aiming.cpp) ---
    // Starts switching the hand to a weapon type (-1 nothing); returns 0.
    int PickUpWeapon(int type);
    // Completes the switch: 4 with no switch pending, m_dead while dead.
    int FinishWeaponSwitch() override;
    // "SetPlayerWeapon", "GivePlayerAmmo" and "RemovePlayerWeapon".
    void SetWeapon(int type, int select, int otherSlot);
    void SetWeaponEnabled(int enabled, int crosshair);
    void ShowCrosshair(int on);
    void ResetCameraZoom();
    // The nearest hurt character in the heal cones within range.
    GameEntity* FindHealTarget(float range);
    void PostStealthBroken();
    void ShowAmmo() override;
    // The controller's weapon and item inputs, a step of the update.
    void UpdateWeaponInputs(float dt);
    // The carried type not in hand (-1 for an empty slot).
    int OtherCarried() const { return m_carried[m_activeCarried ? 0 : 1]; }
    // The crosshair ray of the update and its per-atomic callback.
    void UpdateCrosshairTarget();
    static RpAtomic* CrosshairTargetCallback(RpIntersection* ray, RpWorldSector* sector, RpAtomic* atomic,
                                             float fraction, void* record);
    // The owner of an atomic the ray met, at the fraction along it.
    void ConsiderCrosshairCandidate(GameEntity* entity, RpAtomic* atomic, float fraction, PlayerAimRecord* record);
    void UpdateCrosshairFeedback(const PlayerAimRecord& record);
    void UpdateCrosshairPosition();
    void UpdateAimAssist(const PlayerAimRecord& record);
    void UpdateAssistedStrafe(float speed, float dt);
    // The team queries: a friend (bit 0 of the kind word) and a marked
    // enemy (bit 1); a match's avatar may read them the other way round.
    virtual int IsFriendly(GameEntity* entity);
    virtual int IsMarked(GameEntity* entity) const;
    int IsFriendlyTarget();
    // The words of the aim assist that carry from frame to frame.
    struct AimAssistState {
        std::int32_t active = 0;
        RwV3d assistPoint{0.0f, 0.0f, 0.0f};
        float strafeSpeed = 0.0f;
        std::int32_t rampOn = 0;
        float rampValue = 0.0f;
        float holdFrames = 0.0f;
        float snapFrames = 0.0f, snapFactor = 0.0f;
        float turnInput = 0.0f, releasedTurnInput = 0.0f;
        std::int32_t idleCounter = 0;
    };
    AimAssistState m_aimAssist;
    EntityHandle m_aimTarget = 0;
    EntityHandle m_healTarget = 0;
    // The buddy whose health the HUD shows, and whether the script set the
    // weapon last.
    EntityHandle m_buddy = 0;
    std::int32_t m_weaponSetByScript = 0;
    // --- end of weapon handling and aiming ---

private:
    void Init(PlayerTrigger* trigger);
    void RunStateHandler(float dt);
    void UpdateFreeFlight(float dt);
    void UpdateOnFoot(float dt);
    void UpdateAirborne(float dt, bool jumping);
    void UpdateLanding(float dt);
    void UpdateOnSpline(float dt);
    void UpdateOnLadder(float dt);
    void UpdateFrozenVehicle(float dt);
    // States 5 and 6 (player_entity_vehicle.cpp): the driver's controller
    // drives the vehicle, a passenger only turns and looks; Seat keeps the
    // body still in the seat and gives the vehicle.
    void UpdateInVehicle(float dt);
    void UpdateAsPassenger(float dt);
    VehicleEntity* Seat();
    // State 7: the input turns and zooms the mounted weapon.
    void UpdateOnMountedWeapon(float dt);
    // The fire input on the mounted weapon (the pad shakes when it fires).
    void FireMountedWeapon(bool fire);
    void UpdateScriptedWalk(float dt);
    void UpdateWeaponInputsUnpaused(float dt);
    void RelaxWeapon();
    void UpdateHealing();
    void UpdateItemInputs();
    void ApplyLoadout();

    // --- Words only the player's own operations use ---
    std::int32_t m_controlSet = 0;
    RwV3d m_lastSafePosition[2] = {};
    float m_fallClock = 0.0f;
    float m_viewDip = 0.0f;
    float m_hitIndicatorTimer = 0.0f;
    std::int32_t m_airFrames = 0;
    float m_assistFactor = 0.0f;
    float m_bobPhase = 0.0f;
    std::int32_t m_zoomOffRequest = 0;
    std::int32_t m_busy = 0;
    std::int32_t m_shotUserValue = 0;
    float m_lastFireInput = 1.0f;
    std::int32_t m_fireHeldLatch = 0;
    std::int32_t m_pendingWeapon = -1;
    RwV3d m_splineEnd{0.0f, 0.0f, 0.0f};
    PlayerLadder* m_ladder = nullptr;
    float m_hitHeight[3] = {75.0f, 45.0f, 25.0f};
    std::int32_t m_itemLock = 0;
    float m_yawRate = 0.0f;
    float m_previousFeet = 0.0f;
    RwV3d m_proposed{0.0f, 0.0f, 0.0f};
    float m_collisionDrop = 38.0f;
    std::int32_t m_loggedState = -1, m_loggedStance = -1;
    std::int32_t m_deathVariant = 1;
    EntityHandle m_pickupInReach = 0;
    std::int32_t m_bankMarkForEntering = -1;
    std::uint32_t m_frameCounter = 0;
    std::uintptr_t m_footstepVoice = 0;
    std::int32_t m_footstepSurface = 0;
    float m_zoomBlend = 0.0f;
    std::int32_t m_loggedZoom = 0;
    std::int32_t m_slowMotionApplied = 0;
    // The weapon pickup's action text is on the HUD.
    std::int32_t m_actionTextShown = 0;
    // The head's offsets and kick of the last UpdateHeadPose (none before
    // the first).
    RwMatrix m_headPose{{1.0f, 0.0f, 0.0f}, 0, {0.0f, 1.0f, 0.0f}, 0, {0.0f, 0.0f, 1.0f}, 0, {0.0f, 0.0f, 0.0f}, 0};
    // The animation's own locals of the head and weapon bones, the frame the
    // hierarchy was last posed on (for world-space matrices), and whether
    // the bones have been posed since the body came.
    RwMatrix m_boneRest[2]{};
    RwMatrix m_poseBasis{};
    // The voice of the sound of this player's death (0 none).
    std::uintptr_t m_deathSoundVoice = 0;
    // The crosshair search of this frame (nearest distance, slot).
    float m_crosshairNearest = 1e37f, m_crosshairSlot = -2.0f;
    std::int32_t m_fireLatch = 0;
    std::int32_t m_reloadCutShort = 0;
    std::int32_t m_healedThisFrame = 0;
    // Where the crosshair was placed last.
    float m_crosshairAt[2] = {-1.0f, -1.0f};
};
