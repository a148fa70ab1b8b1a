#pragma once
// The AI-driven infantry character: every enemy and friendly soldier. It
// holds two NPC weapons, a body with a separately animated head and an
// optional hat, an embedded AI controller and a script object pair, its
// perception settings, hit points and the record of its last hit. A
// soldier trigger's settings make it; its script decides how it fights and
// when it dies.

#include "actors/npc_weapon.h"
#include "actors/weapon_holder.h"
#include "ai/ai_data.h"
#include "levelobjects/soldier_trigger.h"
#include "world/entity/game_entity.h"

#include <cstdint>

struct ExplosionRecord;
struct HitRecord;

// Six value bytes, then six flag bytes (a flag of 1 marks its value set).
struct PerformanceRecord {
    std::uint8_t values[6] = {};
    std::uint8_t flags[6] = {1, 1, 1, 1, 1, 1};
};

class SoldierEntity : public GameEntity, public WeaponHolder {
public:
    // The console named no size for the soldier: it takes the smallest pool
    // that holds the host object.
    static constexpr int kAllRoundFlagOff = 0;
    static constexpr float kAllRoundCos = -0.99999964f;
    static constexpr std::uint64_t kTriggerFlagMayEvict = 1ull << 18;

    // The new soldier of the trigger, or none (no room, or its set-up
    // failed and it was destroyed at once).
    static SoldierEntity* CreateFromTrigger(SoldierTrigger* trigger);

    SoldierEntity();
    ~SoldierEntity() override;

    // --- GameEntity operations ---
    SoldierEntity* AsSoldierEntity() override { return this; }
    void PreUpdate(float dt) override;
    void Update(float dt) override;
    void PostUpdate(float dt) override;
    int UsesAsset(GodID asset) override;
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord* record) override;
    int OnEntityImpact(GameEntity* other) override;
    int OnCollisionByEntity(GameEntity* other) override;
    int TestHitBoxes(int kind, const void* query, float* t, void* result) override;
    void BuildHitBoxes() override;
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
    float GetHearingDistance() override { return m_hearingDistance; }
    int SetAIParam(int index, float value) override;
    int GetHitPoints() override { return m_hitPoints; }
    void SetHitPoints(int points) override { m_hitPoints = points; }
    float GetHealthFraction() override;
    void AddHitPoints(int points) override;
    void SetCollisionPriority(int value) override;
    void SetFiring(int value) override;
    void SetFireWithoutTarget(int allow) override;
    void OnHitGroundOrWall(int ground) override;
    void DropWeapon(int raised) override;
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
    float GetWeaponDamageValue() override { return m_weapon.GetDamageValue(); }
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
    void CancelFireAtNoTarget();
    // Frames of suppression left.
    float Suppress();
    bool IsSuppressed() const { return m_suppressedTimer > 0.0f; }
    int GetScriptValue() const { return m_scriptValue; }
    void SetScriptValue(int v) { m_scriptValue = v; }
    void SetHealthFraction(float fraction);
    void AddHealthFraction(float fraction);
    void ApplyDamage(int amount);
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
    void StopWeapon();
    // A new performance replaces the running one: the five-way blends that
    // ran on its animation stop.
    void StopPerformanceAnimation() { m_blendFlags &= ~3u; }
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
    static int PostureClassOf(int code);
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
    std::int32_t m_scriptValue = 0;
    PerformanceRecord m_lastHit;
    std::int32_t m_performancesDisabled = 0;
    std::int32_t m_weaponDropped = 0;
    std::uint32_t m_headAnimHandle = 0;
    AnimObject* m_headAnim = nullptr;
    std::int32_t m_shotUserValue = 0;
    struct Dodge {
        float weight = 1.0f;
        float cooldown = 0.0f;
    } m_dodge[4];
    std::int32_t m_alive = 0;
    std::int32_t m_holderRegistered = 0;
    float m_restTime = 0.0f;
    float m_headTrackElapsed = 0.0f;  // frames since head tracking was switched
    float m_headTrackTime = 0.0f;     // its blend time in frames
    float m_headTrackWeight = 0.0f;
    std::int16_t m_blendALayer = 0;
    std::int16_t m_blendBLayer = 0;
    RwV3d m_throwPoint{0.0f, 0.0f, 0.0f};
    std::int32_t m_throwPointSet = 0;  // frames the dead soldier's weapon has lain still
    std::int32_t m_weaponHidden[2] = {0, 0};
    std::int16_t m_hitDeathFollowUp = -1;
    std::uint32_t m_idleFace = 0;  // the head's idle mask hash; 0 when it was missing  // the hit/death map's follow-up of the last reaction

private:
    int InitFromTrigger(SoldierTrigger* trigger);
    void Post(const char* name, const std::uint32_t* args = nullptr, int count = 0);
    void FillLastHit(int held, int posture, int location, int level);
    // Killed by a running-over vehicle or a lethal piece: the last hit
    // names front or back, damage (its hit points when -1) and "HitByBullet".
    void KilledBy(GameEntity* other, int level, int damage = -1);
};
