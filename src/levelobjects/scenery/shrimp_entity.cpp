/*
 * Builds the shared shrimp entity in memory from the entity allocator, binds it to its trigger and
 * sets its kind word, returning null rather than a half-made entity.
 */
#include "levelobjects/scenery/shrimp_entity.h"

#include "levelobjects/trigger/trigger.h"
#include "world/entity/entity_class_sizes.h"

#include <new>

namespace {

const EntityClassSizeRegistrar g_size("ShrimpEntity", ShrimpEntity::kConsoleSize, sizeof(ShrimpEntity));

}  // namespace

ShrimpEntity* ShrimpEntity::Create(Trigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = Allocate(kConsoleSize, trigger->HasFlag(Trigger::eFlagMayEvict) ? 1 : 0, trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* entity = new (memory) ShrimpEntity();
    entity->BindToTrigger(trigger);
    entity->SetKindWord(eKindShrimp | static_cast<std::uint32_t>(trigger->GetPoolBank()));
    // A constructed entity can still be marked as failed, so the state is checked and the entity
    // destroyed here, where the caller would only see null.
    if (entity->HasState(eEntityCreationFailed)) {
        Destroy(entity, 0);
        return nullptr;
    }
    return entity;
}
