#pragma once
// The small entity class of the world tests: a GameEntity that can stand
// for any class (its console size, kind word and list are chosen at
// creation), records what happens to it and can run a test's action in its
// update or its destructor.

#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

#include <functional>

struct RwFrame;

class TestEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 976;

    struct Options {
        int size = kConsoleSize;
        int mayEvict = 0;
        int triggerType = 0;
        Trigger* trigger = nullptr;
        std::uint32_t kind = 0x100;
        int list = eListAnimatedBG;
        bool withFrame = false;
        RwV3d position{0.0f, 0.0f, 0.0f};
    };

    // Allocates, constructs, sets up and links the entity as a create
    // function does; none when no record can be had.
    static TestEntity* Create(const Options& options);
    static TestEntity* Create() { return Create(Options{}); }

    ~TestEntity() override;

    int UsesAsset(GodID asset) override { return !m_asset.IsNone() && asset == m_asset ? 1 : 0; }
    PlayerEntity* AsPlayerEntity() override { return m_isPlayer ? reinterpret_cast<PlayerEntity*>(this) : nullptr; }
    AIObject* GetAIObject() override { return reinterpret_cast<AIObject*>(&m_aiObjectStandIn); }
    void Update(float dt) override;
    void Move(float dt) override;
    void HandleWorldCollision(float dt) override;
    void UpdateProximity(float dt) override;

    GodID m_asset;
    bool m_isPlayer = false;
    int m_updates = 0;
    int m_moves = 0;
    int m_worldCollisions = 0;
    int m_proximityTests = 0;
    std::function<void(TestEntity*)> m_onUpdate;
    std::function<void()> m_onDestroy;
    int m_aiObjectStandIn = 0;
};

RwFrame* TestFrameAt(const RwV3d& position);
