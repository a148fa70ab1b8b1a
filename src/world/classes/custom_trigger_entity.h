#pragma once
// The scripted prop a custom trigger places: its script picks the model at
// run time from the trigger's two static and four animated models, and it
// tells the script when the player shoots it. Class bits 0x10000.

#include "god/god_id.h"
#include "world/entity/clump_ref.h"
#include "world/entity/frame_ref.h"
#include "world/entity/game_entity.h"

#include <cstdint>

// What the custom trigger gives its entity.
struct CustomTriggerData {
    GodID staticModels[2];
    GodID animatedModels[4];
    GodID stateMachine;
    GodID taskList;
    std::int16_t sceneValues[3] = {};
};

class CustomTriggerEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 976;
    static constexpr int kTriggerType = 11;

    // None when no record can be had.
    static CustomTriggerEntity* Create(Trigger* trigger, const CustomTriggerData& data);
    ~CustomTriggerEntity() override;

    int UsesAsset(GodID asset) override;
    int OnEntityImpact(GameEntity*) override { return 0; }
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord*) override { return 0; }
    PObject* GetPObject() override;
    void SetPObjectHandle(std::uint32_t handle) override { m_pObjectHandle = handle; }
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObjectHandle; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObjectHandle = handle; }
    const void* GetSceneMapData() override { return m_sceneValues; }
    void SetSceneValue(int index, int value) override;
    void Shutdown() override;
    virtual int Setup(Trigger* trigger);

    // The natives Custom_SetObject and Custom_SetAnimatedObject pass the
    // script's number minus 1; a negative index leaves no model, one beyond
    // the trigger's models is ignored.
    void SetObject(int index);
    void SetAnimatedObject(int index);

    FrameRef m_spareFrame;
    ClumpRef m_spareClump;
    std::int16_t m_sceneValues[3] = {};
    std::uint32_t m_pObjectHandle = 0;
    std::uint32_t m_aiObjectHandle = 0;
    std::int32_t m_initialised = 0;
    CustomTriggerData m_data;

private:
    bool ClearModelForChoice();
};
