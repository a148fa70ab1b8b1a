/*
 * Keeps AIData objects in a static array of slots and takes each through creation, activation,
 * stepping and destruction. Creation stores the entity in the slot, because a later activation
 * step receives only the controller and must find whom to attach. Activation attaches first and
 * then registers the checks under the owner's state machine; destruction undoes this in reverse
 * and frees the slot.
 */
#include "ai/controller/ai_controllers.h"

#include "ai/paths/ai_astar_checks.h"
#include "ai/cover/ai_cover_search.h"
#include "ai/controller/ai_data.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/perception/ai_vision.h"
#include "ai/squads/squad.h"
#include "core/host_log.h"
#include "script/objects/ai_object.h"
#include "script/objects/state_machine_object.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"

#include <new>

namespace {

constexpr int kVisionEveryOtherSide = 2;
constexpr int kDistanceCheckType = 6;
constexpr int kAStarCheckType = 0;
constexpr float kAStarCheckValue = 100.0f;

struct Slot {
    // Raw bytes, so no AIData is constructed until Create builds one in place.
    alignas(AIData) unsigned char storage[sizeof(AIData)];
    GameEntity* owner = nullptr;  // made for it, attached once activated
    bool used = false;
};
// The console's fixed pool of AI controllers, handed to entities of every kind.
Slot g_slots[AIControllers::kCapacity];

// Matches by address among used slots, so a null, foreign or already destroyed controller finds
// nothing.
Slot* SlotOf(AIData* controller) {
    for (Slot& s : g_slots)
        if (s.used && reinterpret_cast<AIData*>(s.storage) == controller) return &s;
    return nullptr;
}

// The checks are kept for the state machine of the owner's AI object.
ScriptObject* MachineOf(GameEntity* owner) {
    AIObject* object = owner ? owner->GetAIObject() : nullptr;
    return object ? object->GetStateMachine() : nullptr;
}

}  // namespace

AIData* AIControllers::Create(GameEntity* owner) {
    if (!owner) return nullptr;
    for (Slot& s : g_slots) {
        if (s.used) continue;
        s.used = true;
        s.owner = owner;
        return new (s.storage) AIData();
    }
    HostLog("AI: all %d controllers are in use; the entity goes without one\n", kCapacity);
    return nullptr;
}

void AIControllers::Activate(AIData* controller, GameEntity* owner) {
    // An attached controller is left alone, so a repeated activation does not register its checks
    // twice.
    if (!controller || !owner || controller->GetOwner()) return;
    controller->Attach(owner);
    Squad::AssignEntity(owner);
    // Without a state machine the controller stays attached and in its squad, but gets no checks.
    if (ScriptObject* machine = MachineOf(owner)) {
        AIVision::Register(machine, kVisionEveryOtherSide, nullptr);
        AIDistanceChecks::Register(machine, kDistanceCheckType, 0, 0, nullptr, -1, -1, 0.0f, 1e37f);
        AICoverSearch::Register(machine);
        AIAStarChecks::Register(machine, kAStarCheckType, 0, kAStarCheckValue);
    }
}

void AIControllers::Step(AIData* controller, int step, float dt) {
    if (!controller) return;
    switch (step) {
        case eAISelectModeDistance: controller->SelectModeDistance(); break;
        case eAIUpdate: controller->Update(dt); break;
        case eAILatchTarget: controller->LatchTarget(); break;
        case eAIActivate:
            if (Slot* slot = SlotOf(controller)) Activate(controller, slot->owner);
            break;
        default: break;
    }
}

void AIControllers::Destroy(AIData* controller) {
    Slot* slot = SlotOf(controller);
    if (!slot) return;
    // No owner means it was never activated, so there is nothing to unregister or detach.
    if (GameEntity* owner = controller->GetOwner()) {
        // The checks are keyed by the machine, so the owner's AI object must still exist here.
        if (ScriptObject* machine = MachineOf(owner)) {
            AIAStarChecks::Unregister(machine, kAStarCheckType);
            AICoverSearch::Unregister(machine);
            AIDistanceChecks::Unregister(machine);
            AIVision::Unregister(machine);
        }
        controller->Detach();
    }
    // Placement new needs this explicit destructor call before the slot can be reused.
    controller->~AIData();
    slot->owner = nullptr;
    slot->used = false;
}

int AIControllers::InUseCount() {
    int n = 0;
    // Counts controllers still waiting for activation too.
    for (const Slot& s : g_slots) n += s.used ? 1 : 0;
    return n;
}
