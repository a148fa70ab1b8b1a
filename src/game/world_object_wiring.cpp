/*
 * Passes two requests from entities on to the trigger and AI code through the entity services.
 */
#include "game/world_object_wiring.h"

#include "ai/controller/ai_data.h"
#include "levelobjects/spawning/dog_trigger.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "world/entity/entity_services.h"

namespace {

void SendCreationMessages(Trigger* trigger, AIObject* object) {
    if (!trigger) return;
    // The type number stands in for a checked cast, so it must match the class cast to. Triggers
    // of other types send nothing.
    if (trigger->GetTriggerType() == 6)
        static_cast<DogTrigger*>(trigger)->SendCreationMessages(object);
    else if (trigger->GetTriggerType() == SoldierTrigger::kType)
        static_cast<SoldierTrigger*>(trigger)->SendCreationMessages(object);
}

void SetFiring(AIData* controller, int value) {
    if (controller) controller->m_fireWord = value;
}

}  // namespace

void InstallWorldObjectWiring() {
    // Copied first, because the sound wiring keeps its voice functions in the same services.
    EntityServices entities = GetEntityServices();
    entities.sendCreationMessages = SendCreationMessages;
    entities.aiSetFiring = SetFiring;
    SetEntityServices(entities);
}
