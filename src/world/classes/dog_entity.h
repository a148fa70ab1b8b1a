/*
 * Holds the dog's trigger settings and its live state side by side. Create takes a DogTriggerData,
 * keeps it in m_data, and Setup copies the tunable values into fields of their own, which the
 * getters return and SetAIParam changes. Several getters hand out pointers to the dog's own byte
 * arrays, so callers see later changes and must not keep them beyond the dog's life. m_initialised
 * marks the time between Setup and Shutdown.
 */
#pragma once
// An attack dog: an AI-driven character with its controller, an AI object
// running the level's script class and task list for it, a skinned model
// with hit boxes and hit points, and reactions to bullets, explosions and
// vehicles that it reports to its script. Class bits 0x20000.

#include "god/god_id.h"
#include "world/entity/game_entity.h"

#include <cstdint>

// What the dog trigger gives its dog.
struct DogTriggerData {
    GodID namedObject;
    GodID model;
    GodID stateMachine;
    GodID taskList;
    int side = 1;  // 1, 2 or 4; others give no class bit
    std::int32_t hitPoints = 100;
    // View limits are kept as cosines, so a larger value means a narrower view; 1 is the cosine of
    // zero degrees.
    float viewCosH = 1.0f;
    float viewCosV = 1.0f;
    float visionDistance = 5000.0f;
    float alertVisionDistance = 5000.0f;
    // A share of the alert distance: 5000 times 0.5 gives a preferred attack range of 2500.
    float attackFactor = 0.5f;
    float aiDistance = 2000.0f;
    float aiParamA = 2.5f;
    float aiParamB = 3.5f;
    std::int16_t sceneValues[3] = {};
    // -1 ends the list, so by default there are no messages.
    std::int16_t actionMessages[5] = {-1, -1, -1, -1, -1};
};

class DogEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 6560;
    static constexpr float kGravity = -2.0f;
    static constexpr float kTimerFrames = 60.0f;

    // Returns null when no memory can be had or the model is not loaded.
    static DogEntity* Create(Trigger* trigger, const DogTriggerData& data);
    ~DogEntity() override;

    void PreUpdate(float dt) override;
    void Update(float dt) override;
    void PostUpdate(float dt) override;
    int Render(RwCamera* camera) override;
    int UsesAsset(GodID asset) override;
    int OnEntityImpact(GameEntity* other) override;
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord* explosion) override;
    int IntersectGeometry(RpAtomic* atomic, RpIntersection* intersection, MoveContext* context) override;
    void BuildHitBoxes() override;
    int TestHitBoxes(int mode, const void* shape, float* t, void* result) override;
    const void* GetPerformanceData() override { return m_performance; }
    PObject* GetPObject() override;
    void SetPObjectHandle(std::uint32_t handle) override { m_pObjectHandle = handle; }
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObjectHandle; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObjectHandle = handle; }
    void SetPerformancesDisabled(int value) override { m_performancesDisabled = value; }
    int ArePerformancesDisabled() override { return m_performancesDisabled; }
    int GetPosture() override { return m_posture; }
    void SetPosture(int posture) override;
    // Returns to the posture from the performance bytes, and so discards a value set through
    // SetPerformancePosture.
    void ApplyPosture() override { m_appliedPosture = m_performance[3]; }
    void SetPerformancePosture(int value) override { m_appliedPosture = value; }
    const void* GetSceneMapData() override { return m_sceneValues; }
    int GetSceneActionMessage(int index) override;
    int GetSceneActionCount() override;
    void SetSceneValue(int index, int value) override;
    const void* GetLastHitData() override { return m_lastHit; }
    float GetHorizontalViewCos() override { return m_viewCosH; }
    float GetVerticalViewCos() override { return m_viewCosV; }
    void GetHeadMatrix(RwMatrix* out) override;
    void GetHeadPosition(RwV3d* out) override;
    float GetVisionDistance() override;
    int GetTargetPoint(RwV3d* out, GameEntity* aimer = nullptr) override;
    // Uses the alert distance even when GetVisionDistance is answering with the plain one.
    float GetPreferredAttackRange() override { return m_alertVisionDistance * m_attackFactor; }
    GameEntity* GetNextAIEntity() override;
    void SetNextAIEntity(GameEntity* entity) override;
    AIData* GetAIController() override { return m_ai; }
    float GetAIDistanceParam() override { return m_aiDistance; }
    float GetAIParamA() override { return m_aiParamA; }
    float GetAIParamB() override { return m_aiParamB; }
    int SetAIParam(int type, float value) override;
    int OnAnimationEvent(int event, const std::uint32_t data[4], std::uint32_t key) override;
    int GetHitPoints() override { return m_hitPoints; }
    void SetHitPoints(int points) override { m_hitPoints = points; }
    // Adds without a limit in either direction; a negative number takes points away.
    void AddHitPoints(int points) override { m_hitPoints += points; }
    void SetFiring(int value) override;
    int ApplyGravity(MoveState* rec) override;
    int CreateModel(GodClump* asset, int noCollision, int* sized) override;
    int DestroyModel() override;
    void Shutdown() override;

    virtual DogEntity* Self() { return this; }
    // Starting again while the timer runs puts it back to the full 60; Update counts it down by
    // dt.
    virtual void StartTimer() { m_timer = kTimerFrames; }
    virtual int IsTimerRunning() { return m_timer > 0.0f ? 1 : 0; }

    std::uint32_t m_subclassWord = 0;  // 48 for dogs
    std::uint32_t m_aiObjectHandle = 0;
    std::uint32_t m_pObjectHandle = 0;
    // Setup fills bytes 0 to 5 with 0 and 6 to 11 with 1; byte 3 is the posture that ApplyPosture
    // uses.
    std::uint8_t m_performance[12] = {};
    // The posture last asked for; the one in effect is m_appliedPosture and can differ from it.
    std::int32_t m_posture = 0;
    std::int32_t m_appliedPosture = 0;
    float m_viewCosH = 1.0f;
    float m_viewCosV = 1.0f;
    float m_visionDistance = 5000.0f;
    float m_alertVisionDistance = 5000.0f;
    float m_attackFactor = 0.5f;
    float m_aiDistance = 2000.0f;
    float m_aiParamA = 2.5f;
    float m_aiParamB = 3.5f;
    std::int16_t m_sceneValues[3] = {};
    // Null before Setup has made the controller and after Shutdown, or when the AI service is
    // absent, so test it before use.
    AIData* m_ai = nullptr;  // the AI area's controller
    // Kept as a handle and looked up on each call, not as a pointer to the other entity.
    EntityHandle m_nextAIEntity = 0;
    std::int32_t m_hitPoints = 0;
    float m_timer = 0.0f;
    // Rewritten as a whole by RecordHit, so it describes only the latest hit.
    std::uint8_t m_lastHit[12] = {};
    std::int32_t m_performancesDisabled = 0;
    // Non-zero from the start of Setup until Shutdown, which uses it to release things only once.
    std::int32_t m_initialised = 0;
    // Still needed after Setup: UsesAsset, the action messages and Shutdown read it.
    DogTriggerData m_data;

private:
    int Setup(Trigger* trigger);
    void RecordHit(std::uint8_t severity, std::uint8_t variant);
    // False means out was not written.
    bool NodeMatrix(int id, RwMatrix* out);
};
