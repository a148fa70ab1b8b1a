#pragma once
// Fixtures of the AI suite: path graphs written with the path graph tool
// and loaded as the level stream's record delivers them, a wall in a
// section slot's collision world, and a small AI entity (a frame for its
// position, an AI controller, a side, an AI object, a member link).

#include "ai/ai_data.h"
#include "ai/path_graph.h"
#include "pathgraph/path_graph_writer.h"
#include "support/rw_engine_fixture.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/game_entity.h"

#include <memory>
#include <string>
#include <vector>

class AIObject;
struct RpWorld;

// Loads the block through a memory stream, as the game data command does.
bool LoadGraphBytes(const std::vector<std::uint8_t>& bytes);
bool LoadGraph(const std::string& text, pathgraph::Break b = pathgraph::Break::None);
pathgraph::GraphDesc ParsedGraph(const std::string& text);

class AIEntity : public GameEntity {
public:
    AIEntity(const RwV3d& position, int side = 0, std::uint32_t kind = 0x20);
    ~AIEntity() override;

    int UsesAsset(GodID) override { return 0; }
    AIData* GetAIController() override { return withController ? &ai : nullptr; }
    PlayerEntity* AsPlayerEntity() override { return isPlayer ? reinterpret_cast<PlayerEntity*>(this) : nullptr; }
    SoldierEntity* AsSoldierEntity() override { return isSoldier ? reinterpret_cast<SoldierEntity*>(this) : nullptr; }
    FlakVehicleEntity* AsFlakVehicleEntity() override {
        return isFlak ? reinterpret_cast<FlakVehicleEntity*>(this) : nullptr;
    }
    VehicleEntity* AsVehicleEntity() override {
        return isVehicle || isTank ? reinterpret_cast<VehicleEntity*>(this) : nullptr;
    }
    TankEntity* AsTankEntity() override { return isTank ? reinterpret_cast<TankEntity*>(this) : nullptr; }
    AIObject* GetAIObject() override { return aiObject; }
    GameEntity* GetNextAIEntity() override { return nextMember; }
    void SetNextAIEntity(GameEntity* e) override { nextMember = e; }
    float GetWeaponTooCloseRange() override { return tooClose; }
    RwV3d* GetVelocity() override { return &velocity; }
    ContactRecord* GetContactRecord() override { return withRecord ? &record : nullptr; }
    GameEntity* GetVehicle() override { return vehicle; }
    float GetPreferredAttackRange() override { return preferredRange; }
    int GetWeaponGroup() override { return weaponGroup; }
    int AreCoverPointsEnabled() override { return offersCover ? 1 : 0; }
    float GetWeaponMinMediumRange() override { return mediumRange; }

    void MoveTo(const RwV3d& position);

    AIData ai;
    bool withController = true;
    bool isPlayer = false;
    bool isSoldier = true;
    bool isFlak = false;
    // A vehicle or a tank only by its type queries: what it does is the
    // test's vehicle services.
    bool isVehicle = false;
    bool isTank = false;
    AIObject* aiObject = nullptr;
    GameEntity* nextMember = nullptr;
    float tooClose = 0.0f;
    RwV3d velocity{0.0f, 0.0f, 0.0f};
    bool withRecord = false;
    ContactRecord record;
    GameEntity* vehicle = nullptr;
    float preferredRange = 1000.0f;
    float mediumRange = 1000.0f;
    int weaponGroup = 0;
    bool offersCover = false;
};

// The engine running, the entity handles cleared, the path graph module
// and the AI controller module started.
class AITest : public RwEngineTest {
protected:
    void AttachPlugins() override;
    void SetUp() override;
    void TearDown() override;

    // Constructed, given a handle and attached.
    AIEntity* NewEntity(const RwV3d& position, int side = 0, bool attach = true);
    // A wall (an axis-aligned box) in section slot 0's collision world.
    void AddWall(const RwV3d& min, const RwV3d& max);

    std::vector<std::unique_ptr<AIEntity>> m_entities;

private:
    RpWorld* m_world = nullptr;
};
