#pragma once
// Fixtures of the native tests: the script run-time started over an image
// that lists the natives, with the engine's object plug-ins for entities
// with frames; entities, named records and level triggers standing in for
// the areas the natives reach, and recording fakes of the neighbouring
// services.

#include "script/objects/ai_object.h"
#include "script/image/script_blobs.h"
#include "script/messaging/script_message.h"
#include "script_fixture.h"
#include "support/rw_engine_fixture.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GodNamedObject;
class GodNamedPoint;

using Cells = std::vector<ScriptCell>;
inline ScriptCell I(std::int32_t v) { return IntToCell(v); }
inline ScriptCell F(float v) { return FloatToCell(v); }

// Message indices of the image.
enum NativesMessage : int {
    kMsgTick = 0,
    kMsgInitialize = 1,
    kMsgTaskCompleted = 2,     // 1 cell
    kMsgGoToPoint = 3,         // 4 cells
    kMsgTurnToPoint = 4,       // 4 cells
    kMsgTeleportToPoint = 5,   // 3 cells
    kMsgTargetDestroyed = 6,
    kMsgTimerUp = 7,           // 1 cell
    kMsgRun = 8,
    kMsgCustom = 9,            // 1 cell
};

// An entity whose class is chosen by flags; it records what reaches it.
class NativeEntity : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
    SoldierEntity* AsSoldierEntity() override { return soldier ? reinterpret_cast<SoldierEntity*>(this) : nullptr; }
    GimpEntity* AsGimpEntity() override { return gimp ? reinterpret_cast<GimpEntity*>(this) : nullptr; }
    GimpVehicleEntity* AsGimpVehicleEntity() override {
        return gimpVehicle ? reinterpret_cast<GimpVehicleEntity*>(this) : nullptr;
    }
    MeshSwapDestructableEntity* AsMeshSwapDestructableEntity() override {
        return meshSwap ? reinterpret_cast<MeshSwapDestructableEntity*>(this) : nullptr;
    }
    AIObject* GetAIObject() override { return AIObject::Resolve(ai); }
    std::uint32_t GetAIObjectHandle() override { return ai; }
    int GetHitPoints() override { return hitPoints; }
    void SetHitPoints(int v) override { hitPoints = v; }
    void AddHitPoints(int d) override { hitPoints += d; }
    int GetDestructionId() override { return destructionId; }
    const void* GetSceneMapData() override { return sceneSelector[4] ? sceneSelector : nullptr; }
    int GetPosture() override { return posture; }
    int SetUpdateHook(int mode, void* a, std::uint32_t b) override {
        updateHook = {I(mode), a ? 1u : 0u, b};
        return 1;
    }
    // With a controller the entity counts as AI-driven; its target is read
    // through the entity services.
    AIData* GetAIController() override { return hasController ? reinterpret_cast<AIData*>(this) : nullptr; }
    PObject* GetPObject() override { return performer; }
    const void* GetPerformanceData() override { return hasPerformance ? performance : nullptr; }

    bool hasController = false;
    PObject* performer = nullptr;
    bool hasPerformance = false;
    std::uint8_t performance[12] = {};
    EntityHandle targetHandle = 0;

    bool soldier = false, gimp = false, gimpVehicle = false, meshSwap = false;
    ObjectHandle ai = 0;
    int hitPoints = 0;
    int destructionId = 0;
    int posture = 0;
    // A scene-map record: two 16-bit keys, then the selector bytes 4 and 5.
    std::uint8_t sceneSelector[6] = {};
    Cells updateHook;
};

// A level trigger as the trigger services see it.
struct FakeTrigger {
    int slot = -1;
    int type = 0;
    float box[3] = {100.0f, 100.0f, 100.0f};
    RwMatrix matrix{};
    std::uint8_t icon = 0;
    bool moved = false;
    RwV3d saved{0.0f, 0.0f, 0.0f};
    bool checksOff = false;
    bool alive = true;
    int endLevel = -1;
    GodID name;
    ObjectHandle ai = 0;
    NativeEntity* spawns = nullptr;
    Trigger* AsTrigger() { return reinterpret_cast<Trigger*>(this); }
};

// An AI object outside the pool that keeps the messages addressed to it.
class RecordingAIObject : public AIObject {
public:
    explicit RecordingAIObject(std::string label = "");
    void DeliverMessage(ScriptMessage* message, MessageRegistration* scratch) override;
    struct Received {
        std::string name;
        Cells args;
        bool operator==(const Received&) const = default;
    };
    std::vector<Received> received;
    std::string label;
};

// Labels of the recording AI objects in the order messages reached them.
std::vector<std::string>& DeliveryOrder();

// What the neighbouring services were asked, one line a call.
std::vector<std::string>& ServiceLog();

class NativesTest : public RwEngineTest {
protected:
    void AttachPlugins() override;
    void SetUp() override;
    void TearDown() override;

    // Runs "push args; call native; stop" as a script object acting for the
    // AI object (none: an object without one); the cells it leaves.
    Cells Call(const std::string& native, const Cells& args, AIObject* owner = nullptr);
    // Runs code that may name the image's natives and messages, the same way.
    Cells Run(const std::string& code, AIObject* owner = nullptr);

    NativeEntity* NewEntity(std::uint32_t kind = 0x100, int list = -1, bool withFrame = false,
                            RwV3d position = {0.0f, 0.0f, 0.0f});
    // The entity gets a recording AI object that it owns.
    RecordingAIObject* GiveAIObject(NativeEntity* entity, const std::string& label = "");
    FakeTrigger* NewTrigger(int slot, RwV3d position = {0.0f, 0.0f, 0.0f});
    RecordingAIObject* GiveAIObject(FakeTrigger* trigger);
    RecordingAIObject* NewRecordingAIObject(const std::string& label = "");
    GodNamedObject* NameEntity(GodID name, NativeEntity* entity);
    GodNamedObject* NameTrigger(GodID name, FakeTrigger* trigger);
    GodNamedPoint* NamePoint(GodID name, RwV3d position, RwV3d at);
    // A registered blob of the given source (the image's defines added).
    const ScriptBlob* Register(const std::string& source);
    // Drains the queue once (delivers what was posted).
    void Drain();

private:
    std::vector<RegisteredBlob> m_blobs;
    std::vector<NativeEntity*> m_entities;
    std::vector<std::unique_ptr<TestScriptObject>> m_scripts;
    std::vector<std::unique_ptr<FakeTrigger>> m_triggers;
    std::vector<std::unique_ptr<RecordingAIObject>> m_aiObjects;
};

// The level triggers of the running test.
std::vector<FakeTrigger*>& LiveTriggers();
