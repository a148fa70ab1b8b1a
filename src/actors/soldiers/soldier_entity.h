#pragma once
// The AI-driven infantry character: every enemy and friendly soldier. It
// holds two NPC weapons, a body with a separately animated head and an
// optional hat, an embedded AI controller and a script object pair, its
// perception settings, hit points and the record of its last hit. A
// soldier trigger's settings make it; its script decides how it fights and
// when it dies.

#include "actors/defs/damage_variants.h"
#include "actors/soldiers/npc_weapon.h"
#include "actors/soldiers/weapon_holder.h"
#include "ai/controller/ai_data.h"
#include "core/math_routines.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "world/entity/game_entity.h"

#include <cstdint>

struct ExplosionRecord;
struct HitRecord;
class AnimInterpolator;
struct PathGraphNode;
struct RwCamera;

// Six value bytes, then six flag bytes (a flag of 1 marks its value set).
struct PerformanceRecord {
    std::uint8_t values[6] = {};
    std::uint8_t flags[6] = {1, 1, 1, 1, 1, 1};
};

class SoldierEntity : public GameEntity, public WeaponHolder {
public:
    // Its size on the console, which picks its pool (the 8768-byte one);
    // the host object may be larger and the pool's records grow to hold it.
    static constexpr int kConsoleSize = 8712;
    // The console named no size for the soldier: it takes the smallest pool
    // that holds the host object.
    static constexpr int kAllRoundFlagOff = 0;
    static constexpr float kAllRoundCos = -0.99999964f;
    static constexpr std::uint64_t kTriggerFlagMayEvict = 1ull << 18;
    // Posture codes by class, as bits of two words (codes 0-63, 64-127).
    static constexpr std::uint64_t kCrouchedCodes[2] = {
        (1ull << 7) | (1ull << 9) | (1ull << 10) | (1ull << 13) | (1ull << 16) | (1ull << 18) | (1ull << 19) |
            (1ull << 20) | (1ull << 41) | (1ull << 42) | (1ull << 47) | (1ull << 50) | (1ull << 54) | (1ull << 57) |
            (1ull << 59) | (1ull << 63),
        1ull << (68 - 64)};
    static constexpr std::uint64_t kProneCodes[2] = {
        (1ull << 8) | (1ull << 21) | (1ull << 43) | (1ull << 51),
        (1ull << (64 - 64)) | (1ull << (66 - 64)) | (1ull << (67 - 64)) | (1ull << (69 - 64)) | (1ull << (71 - 64)) |
            (1ull << (72 - 64))};

    // The new soldier of the trigger, or none (no room, or its set-up
    // failed and it was destroyed at once).
    static SoldierEntity* CreateFromTrigger(SoldierTrigger* trigger);

    SoldierEntity();
    ~SoldierEntity() override;

    // --- GameEntity operations ---
    SoldierEntity* AsSoldierEntity() override { return this; }
    const char* GetCharacterName() override { return m_name; }
    void PreUpdate(float dt) override;
    void Update(float dt) override;
    void PostUpdate(float dt) override;
    int UsesAsset(GodID asset) override;
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord* record) override;
    int OnEntityImpact(GameEntity* other) override;
    int OnCollisionByEntity(GameEntity* other) override;
    // A mover meets the soldier as a whole, never its model's triangles: the
    // impact pushes them apart (OnEntityImpact).
    int IntersectGeometry(RpAtomic* atomic, RpIntersection* intersection, MoveContext* context) override;
    int TestHitBoxes(int kind, const void* query, float* t, void* result) final;
    void BuildHitBoxes() override;
    void SetPosition(const RwV3d* p) override;
    void SelectPerformanceSet(int set) override { m_performanceSet = set; }
    const void* GetPerformanceData() override { return &m_performance[m_performanceSet == 1 ? 1 : 0]; }
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObject; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObject = handle; }
    PObject* GetPObject() override;
    void SetPObjectHandle(std::uint32_t handle) override { m_pObject = handle; }
    void SetPerformancesDisabled(int on) override { m_performancesDisabled = on; }
    int ArePerformancesDisabled() override { return m_performancesDisabled; }
    int GetPosture() override { return m_posture; }
    void SetPosture(int posture) override {
        m_posture = posture;
        ForgetHitShapes();
        LatchHeldPosture();
    }
    int GetPostureClass() override { return PostureClassOf(m_posture); }
    void LatchHeldPosture() override { m_heldPosture = m_performance[0].values[3]; }
    void SetHeldPosture(int posture) override { m_heldPosture = posture; }
    const void* GetSceneMapData() override { return &m_sceneData; }
    int GetSceneActionMessage(int index) override;
    int GetSceneActionCount() override;
    void SetSceneValue(int index, int value) override;
    const void* GetLastHitData() override { return &m_lastHit; }
    float GetHorizontalViewCos() override { return m_allRoundVision ? kAllRoundCos : m_horizontalViewCos; }
    float GetVerticalViewCos() override { return m_allRoundVision ? kAllRoundCos : m_verticalViewCos; }
    float GetVisionDistance() override;
    float GetPreferredAttackRange() override;
    AIData* GetAIController() override { return &m_ai; }
    GameEntity* GetNextAIEntity() override;
    void SetNextAIEntity(GameEntity* entity) override;
    float GetHearingDistance() override { return m_hearingDistance; }
    int SetAIParam(int index, float value) override;
    int GetHitPoints() override { return m_hitPoints; }
    void SetHitPoints(int points) override { m_hitPoints = points; }
    float GetHealthFraction() override;
    void AddHitPoints(int points) override;
    void SetCollisionPriority(int value) override;
    void SetFiring(int value) override;
    void SetFireWithoutTarget(int allow) override;
    // The script's "AllowFiring": on a mounted gun it holds the gun's trigger.
    void AllowFiring(int allow) override { SetFireWithoutTarget(allow); }
    void OnHitGroundOrWall(int ground) override;
    void DropWeapon(int raised) override;
    // The animation side (soldier_entity_animation.cpp).
    void GetHeadMatrix(RwMatrix* out) override;
    void GetHeadPosition(RwV3d* out) override;
    int GetTargetPoint(RwV3d* out, GameEntity* shooter = nullptr) override { return GetTargetPoint(out, shooter, 0); }
    int Render(RwCamera* camera) override;
    int PlayAnim(std::uint32_t key, int mirrored, int newLayer, int lock, float blendSeconds, float weight,
                 float speed) override;
    int UpdateAnimation(float dt) override;
    int ApplyGravity(MoveState* rec) override;
    int OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) override;
    float GetSpreadYaw() override { return m_spreadYaw; }
    float GetSpreadPitch() override { return m_spreadPitch; }
    std::int32_t GetShotUserValue() override { return m_shotUserValue; }
    int IsWeaponOutOfAmmo() override { return m_weapon.rounds == 0; }
    void ForceWeaponReload() override { m_weapon.Reload(); }
    float GetWeaponMinMediumRange() override { return m_weapon.GetMinMediumRange(); }
    float GetWeaponMinLongRange() override { return m_weapon.GetMinLongRange(); }
    float GetWeaponTooCloseRange() override { return m_weapon.GetTooCloseForComfortRange(); }
    float GetWeaponStandMeleeRange() override { return m_weapon.GetStandMeleeRange(); }
    float GetWeaponLungeMeleeRange() override { return m_weapon.GetLungeMeleeRange(); }
    float GetWeaponRunMeleeRange() override { return m_weapon.GetRunMeleeRange(); }
    int IsWeaponBoltAction() override { return m_weapon.IsBoltActionRifle(); }
    int GetWeaponGroup() override { return m_weapon.GetWeaponGroupType(); }
    float GetWeaponDamageValue() override { return m_weapon.GetDamageValue() * NpcDamageFactor(); }
    float GetWeaponSecondDamageValue() override { return m_weapon.GetSecondDamageValue(); }
    void Shutdown() override;

    // --- WeaponHolder ---
    void Suppress(GameEntity*) override { Suppress(); }
    bool ShotPoint(RwV3d* out) override;
    NPCWeapon* HeldWeapon(int which) override { return which == 1 ? &m_grenade : &m_weapon; }

    // --- Own operations ---
    float GetVisionMultiplier() const { return m_visionMultiplier; }
    void SetVisionMultiplier(float m) { m_visionMultiplier = m; }
    int GetAllRoundVision() const { return m_allRoundVision; }
    void SetAllRoundVision(int on) { m_allRoundVision = on; }
    void SetInfiniteAmmo(int on) { m_weapon.unlimitedAmmo = on; }
    int FireAtNoTarget(int on);
    // The mounted weapon the soldier is to use; taking it (1 when taken or
    // when there is none) or leaving it; and turning it along the body.
    void SetMountedWeapon(GameEntity* weapon);
    int AttachToMountedWeapon(int on);
    void AimMountedWeapon();
    bool OnMountedWeapon() const { return m_onMountedWeapon != 0; }
    void CancelFireAtNoTarget();
    // Frames of suppression left.
    float Suppress();
    bool IsSuppressed() const { return m_suppressedTimer > 0.0f; }
    int GetScriptValue() const { return m_scriptValue; }
    void SetScriptValue(int v) { m_scriptValue = v; }
    void SetHealthFraction(float fraction);
    void AddHealthFraction(float fraction);
    void ApplyDamage(int amount);
    // Dead by its script's word or out of hit points: what strikes it
    // after that reaches neither its hit points nor its script, whose
    // death handler has run once.
    bool PastDeath() const { return HasState(eEntityDead) || m_hitPoints <= 0; }
    void SendFlying(const RwV3d* origin, float force);
    // The five-way aim (A) and movement (B) blends: on sets their bit and
    // waits for their animations (start layer -1); off clears it.
    void EnableFiveWayBlend(int on);
    // Head tracking on (exactly bit 2, with hold also bit 3; the five-way
    // blends stop) or fading out, over seconds; 0 or less snaps.
    void SetHeadTrack(int on, int hold, float seconds);
    // Its weight this frame (from PreUpdate); off once a fade reaches 0.
    void UpdateHeadTrack(float dt);
    void EnableFiveWayBlendAlt(int on);
    // Unequips the weapon, stopping its firing first unless told not to.
    void StopWeapon(bool stopFiring = true);
    // A new performance replaces the running one: the five-way blends that
    // ran on its animation stop.
    void StopPerformanceAnimation() { m_blendFlags &= ~3u; }
    // Either five-way blend switched on.
    bool FiveWayBlendOn() const { return (m_blendFlags & 3u) != 0; }
    void SwitchWeapon(int index);
    // which 0 the weapon's model, 1 the grenade's.
    int EnableWeaponRender(int which, int on);
    // A type outside 0..109 (or 107) clears the pickup.
    void SetPickup(int type, int count);
    // 1 when the soldier throws a grenade at its target now (situation 1,
    // 2 or other, as the script asks).
    int ShouldIThrowAGrenade(int situation);
    // 1 when its target may be struck in melee (range is the script's).
    int ShouldIMeleeAttack();
    // The grenade throw point: space 0 the world, 1 the soldier's frame
    // (unchanged without one), other its cover point (none yet: unchanged).
    void SetGrenadeThrowPoint(const RwV3d& point, int space);
    void CancelGrenadeThrowPoint() { m_throwPointSet = 0; }
    // The base chance in 10000 of a grenade mode and situation, and the
    // weight of the enemies (e) and others (f) near the target.
    static int GrenadeChance(int mode, int situation);
    // The muzzle height of a weapon group in a posture class (-1: the
    // weapon cannot be used so) and its sideways offset; groups outside
    // 0..8 and classes outside 0..2 are -1 and 0.
    static float MuzzleHeight(int group, int postureClass);
    static float MuzzleOffsetX(int group, int postureClass);
    // The group the muzzle table reads: the primary weapon's, except that
    // definitions 6, 8 and 15 and a weapon not in the world count as 0.
    int MuzzleGroup() const;
    static float GrenadeWeight(int enemies, int others);
    // The game difficulty the grenade chance scales by.
    static int s_difficulty;
    void EnableColorCodedName(int on) { m_colorCodedName = on; }
    // The start mode of the creating trigger; 0 without one.
    int StartState() const;
    SoldierTrigger* CreatingTrigger() const;

    // Posture class of a posture code: 1 crouched, 2 prone, 0 standing.
    // Inline, since every hit test of a soldier not posed reads it.
    static int PostureClassOf(int code) {
        if (code < 0 || code > 127) return 0;
        const auto bit = [code](std::uint64_t lo, std::uint64_t hi) {
            return ((code < 64 ? lo >> code : hi >> (code - 64)) & 1u) != 0;
        };
        if (bit(kCrouchedCodes[0], kCrouchedCodes[1])) return 1;
        if (bit(kProneCodes[0], kProneCodes[1])) return 2;
        return 0;
    }
    // Whole points of a damage value: truncated, saturating, NaN 0.
    static int DamagePoints(float damage);
    // The take-off velocity SendFlying gives (before the turn into the
    // soldier's frame): direction d and speed.
    // The damage of a blast at dist for a soldier of the posture class
    // whose position lies heightAbove below the centre; 1 when it is out
    // of reach (nothing happens), else 0 with the damage.
    static int ExplosionDamage(const ExplosionRecord& e, float dist, float heightAbove, int postureClass, int* damage);
    static float Random01Float();
    static void FlightVelocity(const RwV3d& position, const RwV3d& origin, float force, RwV3d* direction,
                               float* speed);

    // --- Animation: aim and head points, blends, head, hat, events ---
    // Where others aim: with inCover the peek point of the cover node it
    // sits at (seen from the shooter's side), else the head or chest bone,
    // else the root raised by posture.
    int GetTargetPoint(RwV3d* out, GameEntity* shooter, int inCover);
    // A body bone's matrix; false unless the skeleton was posed this frame.
    bool BoneMatrix(int id, RwMatrix* out);
    // The root raised by the half-height times a factor of the posture
    // class (standing, crouched, prone).
    RwV3d RootRaised(float standing, float crouched, float prone);
    // The sector (0-3) of the aim blend's corners that the target direction
    // falls in; corners are the four corner directions (x / z, y / z, 1).
    static int FiveWayQuadrant(const RwV3d corners[4], const RwV3d& target);
    // Wanted contributions w of five play slots, played as one sequence of
    // blends, into slot weights, moved toward them by k.
    static void ApplyFiveWayWeights(AnimObject* anim, const std::int32_t plays[5], const float w[5], float k);
    // Head bone offsets: skin bone translations minus the reference
    // positions and the offsets of their ancestors; a parent index not
    // below its bone counts as none.
    static void HeadBoneOffsets(int count, const RwV3d* skinBones, const RwV3d* reference, const int* parents,
                                float (*out)[4]);
    static void HeadTrackCallback(AnimObject* object, AnimInterpolator* interpolator, GameEntity* owner, int init);
    // The head's turn toward a direction in the neck's axes: at most 30
    // degrees about the sideways axis, 75 about the vertical and 10 about
    // the forward one, signs kept.
    static Quat HeadTurn(const RwV3d& direction);
    // The five-way blends of this frame (from UpdateAnimation).
    void UpdateFiveWayBlendA();
    void UpdateFiveWayBlendB();
    // The attach point followed, the hat's flight and the weapon of a dead
    // soldier (from Update and PostUpdate).
    void FollowAttachPoint();
    void UpdateHat(float dt);
    void UpdateDeadWeapon(float dt);
    // A dead body leaves the entity collision that blocks the player,
    // vehicles and walkers (and takes it back when its script revives it).
    void LayBodyDown();
    // 1 when the soldier may dodge that way (0 left, 1 right, 2 forward,
    // 3 back) in the posture, with a clear shot from there when asked.
    int GetDodgeDirection(int direction, int posture, int needShot);

    // --- Aiming and grenades (soldier_entity_aim.cpp) ---
    // Scatters the shot point around the line to the target: 1 when set or
    // none was wanted, 0 after two blocked tries.
    int SetAdvancedShotLocation(int enable);
    // The aim point in the aim frame (depth 100), also the head's look point.
    void GetAimPoint(RwV3d* out);
    // 1 when the line of fire from the point (in the soldier's space) in the
    // posture (-1: the current one) to the target is clear; 0 without one.
    int CheckPostureTransition(const RwV3d* point, GameEntity* target, int twoRays, int* outTargetInCover,
                               float* outDistance, int posture);
    // Lets the held grenade fall at its feet.
    void DropGrenade();
    // The grenade's model into the world ahead of a throw.
    void PrepareGrenade() { m_grenade.AddModelToWorld(); }
    // Throws the grenade at the point with the two arc values, the range
    // and the lob value (the yaw scatter); the throw request goes.
    void ThrowGrenade(const RwV3d& target, int low, int high, float range, float lob);
    // The cover node its AI sits at; none.
    const PathGraphNode* CoverNode() const { return m_ai.m_currentCover; }

    // --- Members (the soldier's own, after the GameEntity part) ---
    NPCWeapon m_weapon;
    NPCWeapon m_grenade;
    std::int32_t m_hasGrenades = 0;
    float m_grenadeTimer = 0.0f;
    std::int32_t m_grenadeHandBone = 255;
    float m_grenadeFuseOverride = -1.0f;
    std::int32_t m_fireAtNoTarget = 0;
    EntityHandle m_mountedWeapon = 0;
    std::int32_t m_onMountedWeapon = 0;
    std::int32_t m_attached = 0;
    EntityHandle m_attachEntity = 0;
    std::uint32_t m_attachTag = 0;
    char m_name[32] = {};
    std::int32_t m_colorCodedName = 1;
    RwV3d m_hatVelocity{0.0f, 0.0f, 0.0f};
    RwV3d m_hatSpinAxis{0.0f, 0.0f, 0.0f};
    float m_headAnimSpeed = 1.0f;
    float m_bodyAnimSpeed = 1.0f;
    std::uint8_t m_hatState = 0;
    std::uint8_t m_faceState = 0;
    std::int32_t m_fixedAnimSpeed = 0;
    std::uint32_t m_hatTag = 0x48415400u;
    std::int32_t m_dropPickupType = -1;
    std::int32_t m_dropPickupCount = 0;
    std::uint32_t m_blendFlags = 0;
    ClumpRef m_headClump;
    ClumpRef m_hatClump;
    std::uint32_t m_aiObject = 0;
    std::uint32_t m_pObject = 0;
    std::int32_t m_performanceSet = 0;
    PerformanceRecord m_performance[2];
    std::int32_t m_posture = 0;
    std::int32_t m_heldPosture = 0;
    float m_horizontalViewCos = 1.5707964f;
    float m_verticalViewCos = 1.5707964f;
    std::int32_t m_allRoundVision = 0;
    float m_visionDistance = 6000.0f;
    float m_alertVisionDistance = 6000.0f;
    float m_visionMultiplier = 1.0f;
    float m_rangeFactor = 0.95f;
    float m_hearingDistance = 6000.0f;
    float m_spreadYaw = 2.5f;
    float m_spreadPitch = 3.5f;
    float m_immunityTimer = 0.0f;
    SceneMapData m_sceneData;
    AIData m_ai;
    std::int32_t m_hitPoints = 100;
    std::int32_t m_maxHitPoints = 100;
    std::int32_t m_airState = 0;
    float m_suppressedTimer = 0.0f;
    float m_suppressionCooldown = 0.0f;
    // Evasion: where the next dive ends, the tank that last threatened the
    // soldier (0 none) and the attitude word its script sets.
    RwV3d m_divePoint{0.0f, 0.0f, 0.0f};
    EntityHandle m_threateningTank = 0;
    std::int32_t m_attitude = 0;
    std::int32_t m_scriptValue = 0;
    PerformanceRecord m_lastHit;
    std::int32_t m_performancesDisabled = 0;
    std::int32_t m_weaponDropped = 0;
    std::int32_t m_bodyLaidDown = 0;  // its entity collision taken off at death
    std::uint32_t m_headAnimHandle = 0;
    AnimObject* m_headAnim = nullptr;
    std::int32_t m_shotUserValue = 0;
    struct Dodge {
        float weight = 1.0f;
        float cooldown = 0.0f;
    } m_dodge[4];
    std::int32_t m_alive = 0;
    std::int32_t m_holderRegistered = 0;
    float m_restTime = 0.0f;  // frames the dead soldier's weapon has lain still
    float m_headTrackElapsed = 0.0f;  // frames since head tracking was switched
    float m_headTrackTime = 0.0f;     // its blend time in frames
    float m_headTrackWeight = 0.0f;
    std::int16_t m_blendALayer = 0;
    std::int16_t m_blendBLayer = 0;
    RwV3d m_throwPoint{0.0f, 0.0f, 0.0f};
    std::int32_t m_throwPointSet = 0;
    std::int32_t m_weaponHidden[2] = {0, 0};
    // The five-way blends (A aim, B movement) and head tracking.
    std::int32_t m_blendAPlays[5] = {-1, -1, -1, -1, -1};
    std::int32_t m_blendBPlays[5] = {-1, -1, -1, -1, -1};
    RwV3d m_aimOrigin{0.0f, 0.0f, 0.0f};
    RwV3d m_blendADirections[5] = {};
    std::uint8_t m_blendACornerFlat[5] = {};  // corners of no depth
    float m_blendAWeights[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t m_blendBRunning = 0;
    float m_moveAngle = 0.0f;
    std::int32_t m_headTrackPlay = -1;
    RwV3d m_headLookPoint{0.0f, 0.0f, 0.0f};
    float m_headBoneOffsets[64][4] = {};
    std::int16_t m_hitDeathFollowUp = -1;  // the hit/death map's follow-up of the last reaction
    std::uint16_t m_hitShapesSlot = 0;  // 1 + its entry in the hit shapes' table; 0 for none
    std::uint32_t m_idleFace = 0;  // the head's idle mask hash; 0 when it was missing
    // What bullets meet (the posed skeleton's boxes, or the box around the
    // root when not posed) is built on the first test of a frame and kept
    // until the frame ends or the soldier moves, poses or changes posture.
    void ForgetHitShapes();
    // Where on a vehicle the soldier rides (18: at its machine gun), as
    // its script set it.
    std::int32_t m_crewAttachPosition = 0;

protected:
    // The set-up from the trigger (a kind of soldier that another area
    // makes runs it on its own object).
    int InitFromTrigger(SoldierTrigger* trigger);
    void Post(const char* name, const std::uint32_t* args = nullptr, int count = 0);
    void FillLastHit(int held, int posture, int location, int level);

private:
    // Killed by a running-over vehicle or a lethal piece: the last hit
    // names front or back, damage (its hit points when -1) and "HitByBullet".
    void KilledBy(GameEntity* other, int level, int damage = -1);
};
