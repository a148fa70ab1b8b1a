#pragma once
// A character the level script drives directly, without an AI controller:
// a puppet. Its trigger's character definition gives it a body, a head
// that plays its own faces and an optional hat. The script walks it along
// a spline path or to a go-to point, plays its performances, attaches it
// to other entities and gives it a weapon; it hears back through messages
// when the puppet is hit, arrives, lands or hits a wall.

#include "actors/defs/damage_variants.h"
#include "actors/soldiers/npc_weapon.h"
#include "actors/soldiers/soldier_entity.h"
#include "levelobjects/spawning/gimp_trigger.h"
#include "world/entity/clump_ref.h"
#include "world/entity/game_entity.h"

#include <cstdint>

struct ExplosionRecord;
struct HitRecord;
class SplinePath;

class GimpEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 1920;
    static constexpr std::uint64_t kTriggerFlagMayEvict = 1ull << 18;
    // m_splineFlags.
    static constexpr std::int32_t kSplineByAnimation = 0x1;
    static constexpr std::int32_t kSplineGoodToGo = 0x2;
    static constexpr std::int32_t kFaceGoto = 0x4;
    // Within this horizontal distance an animation-driven puppet has
    // reached its go-to point.
    static constexpr float kArriveDistance = 75.0f;
    static constexpr float kLongPath = 2500000.0f;
    // Units a frame a speed-driven puppet walks along its path, times its
    // body animation speed.
    static constexpr float kWalkPace = 2.0f;

    // The new puppet of the trigger, or none (no room, or its set-up
    // failed and it was destroyed at once).
    static GimpEntity* CreateFromTrigger(GimpTrigger* trigger);

    GimpEntity();
    ~GimpEntity() override;

    // --- GameEntity operations ---
    GimpEntity* AsGimpEntity() override { return this; }
    void Update(float dt) override;
    void PostUpdate(float dt) override;
    int Render(RwCamera* camera) override;
    int UsesAsset(GodID asset) override;
    int OnEntityImpact(GameEntity* other) override;
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord* record) override;
    int OnCollisionByEntity(GameEntity* other) override;
    int IntersectGeometry(RpAtomic* atomic, RpIntersection* intersection, MoveContext* context) override;
    void BuildHitBoxes() override;
    int TestHitBoxes(int kind, const void* query, float* t, void* result) override;
    void SelectPerformanceSet(int set) override { m_performanceSet = set; }
    const void* GetPerformanceData() override { return &m_performance[m_performanceSet == 1 ? 1 : 0]; }
    PObject* GetPObject() override;
    void SetPObjectHandle(std::uint32_t handle) override { m_pobject = handle; }
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObject; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObject = handle; }
    int GetPosture() override { return m_posture; }
    void SetPosture(int posture) override {
        m_posture = posture;
        LatchHeldPosture();
    }
    void LatchHeldPosture() override { m_heldPosture = m_performance[0].values[3]; }
    void SetHeldPosture(int posture) override { m_heldPosture = posture; }
    int GetPostureClass() override { return SoldierEntity::PostureClassOf(m_posture); }
    const void* GetSceneMapData() override { return &m_sceneData; }
    int GetSceneActionMessage(int index) override;
    int GetSceneActionCount() override;
    void SetSceneValue(int index, int value) override;
    const void* GetLastHitData() override { return &m_lastHit; }
    SplinePath* GetSplinePath() override { return m_splinePath; }
    void SetSplinePosition(float t) override;
    int SetSplineSpeed(float) override { return 0; }
    float GetSplineSpeed() override { return 0.0f; }
    void SetSplineAnimMovement(int on) override;
    int GetWeaponGroup() override { return m_weapon.GetWeaponGroupType(); }
    int OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) override;
    int GetHitPoints() override { return m_hitPoints; }
    void SetHitPoints(int points) override { m_hitPoints = points; }
    float GetHealthFraction() override;
    void AddHitPoints(int points) override;
    void SetCollisionPriority(int value) override;
    void OnHitGroundOrWall(int ground) override;
    float GetWeaponDamageValue() override { return m_weapon.GetDamageValue() * NpcDamageFactor(); }
    float GetWeaponSecondDamageValue() override { return m_weapon.GetSecondDamageValue(); }
    int ApplyGravity(MoveState* rec) override;
    int CreateModel(GodClump* asset, int noCollision, int* sized) override;
    int DestroyModel() override;
    void Shutdown() override;

    // --- Own operations ---
    virtual void SetSplineGoodToGo(int on) { SetSplineFlag(kSplineGoodToGo, on); }
    virtual void SetFaceGoto(int on) { SetSplineFlag(kFaceGoto, on); }
    virtual int GetScriptWord() { return m_scriptWord; }
    virtual void SetScriptWord(int word) { m_scriptWord = word; }

    // The path followed from now on (from its start), or none.
    void SetSplinePath(SplinePath* path);
    void SetupGotoPoint(const RwV3d& point) { m_gotoPoint = point; }
    // Blown away from the point; power 0 only lifts it off.
    void SendFlying(const RwV3d& point, float power);
    // Unless skip, shows or hides every part of the weapon's model.
    void EnableWeaponRender(int skip, int show);
    void ApplyDamage(int amount);
    GimpTrigger* CreatingTrigger() const;

    // The take-off of SendFlying (before the turn into the puppet's frame):
    // the unit direction from the point and the speed; false for power 0.
    static bool FlightVelocity(const RwV3d& position, const RwV3d& point, float power, RwV3d* direction,
                               float* speed);
    // A blast's damage at dist: full inside the inner radius, falling
    // linearly to 0 at the outer one; false at or beyond it.
    static bool ExplosionDamage(float damage, float inner, float outer, float dist, float* out);
    // The parameter step of a path of that length in animation mode.
    static float SplineStepFor(float length);

    // --- Members, after the GameEntity part ---
    std::int32_t m_attachedToParent = 0;
    EntityHandle m_parent = 0;
    std::uint32_t m_parentTag = 0;
    NPCWeapon m_weapon;
    float m_headBoneOffsets[64][4] = {};
    RwV3d m_hatVelocity{0.0f, 0.0f, 0.0f};
    RwV3d m_hatSpinAxis{0.0f, 0.0f, 0.0f};
    float m_headAnimSpeed = 1.0f;
    float m_bodyAnimSpeed = 1.0f;
    std::uint8_t m_faceState = 0;
    std::uint8_t m_hatState = 0;
    std::int32_t m_fixedSpeed = 0;
    std::uint32_t m_hatTag = 0x48415400u;
    std::uint32_t m_aiObject = 0;
    std::uint32_t m_pobject = 0;
    SceneMapData m_sceneData;
    std::int32_t m_performanceSet = 0;
    PerformanceRecord m_performance[2];
    ClumpRef m_head;
    ClumpRef m_hat;
    float m_splineT = 0.0f;
    RwMatrix m_splineMatrix{};
    float m_splineDir = 1.0f;
    SplinePath* m_splinePath = nullptr;
    float m_splineEnd = 1.0f;
    std::int32_t m_flying = 0;
    std::int32_t m_hitPoints = 0;
    std::int32_t m_maxHitPoints = 0;
    PerformanceRecord m_lastHit;
    std::int32_t m_posture = 0;
    std::int32_t m_heldPosture = 0;
    std::int32_t m_scriptWord = 0;
    std::int32_t m_splineFlags = 0;
    std::int32_t m_groundMode = 0;
    float m_splineStep = 0.0f;
    RwV3d m_lookPoint{0.0f, 0.0f, 0.0f};
    RwV3d m_gotoPoint{0.0f, 0.0f, 0.0f};
    std::int32_t m_initialised = 0;
    // Host bookkeeping: the head's AnimObject and the idle face's hash.
    std::uint32_t m_headAnimHandle = 0;
    AnimObject* m_headAnim = nullptr;
    std::uint32_t m_idleFace = 0;
    float m_modelShadow = 0.0f;

    // The global switch that hides every puppet (0 shows them).
    static std::int32_t s_hideAll;

private:
    int Init(GimpTrigger* trigger);
    void Post(const char* name, const std::uint32_t* args = nullptr, int count = 0);
    void SetSplineFlag(std::int32_t bit, int on);
    void FillLastHit(int posture, int zone, int level);
    void FollowPath(float dt);
    float BaseSpeed() const;
    void Arrived();
    void KilledByMover(GameEntity* other);
    void UpdateHat(float dt);
    void EquipWeapon(int def);
};
