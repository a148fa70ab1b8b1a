/*
 * Installs forwarders to Trigger's methods, and the slot lookup, in the entity and message tables,
 * and keeps the table of hooks that triggers themselves call. The entity table is fetched, changed
 * and set back, so its other entries survive.
 */
#include "levelobjects/trigger_services.h"

#include "levelobjects/trigger.h"
#include "levelobjects/trigger_proximity.h"
#include "script/message_trigger_services.h"
#include "world/entity_services.h"

namespace {
TriggerServices g_services;
}  // namespace

void SetTriggerServices(const TriggerServices& services) { g_services = services; }
const TriggerServices& GetTriggerServices() { return g_services; }

void InstallTriggerServices() {
    EntityServices entities = GetEntityServices();
    entities.triggerUpdateKind = [](const Trigger* t) {
        // Signed reading of the byte: 5 gives 5, 254 gives -2, and 255 gives -1.
        return t->ClassByte() == 255 ? -1 : static_cast<int>(static_cast<std::int8_t>(t->ClassByte()));
    };
    entities.triggerFlags = [](const Trigger* t) { return t->Flags(); };
    entities.triggerType = [](const Trigger* t) { return t->GetTriggerType(); };
    entities.triggerEntityEnds = [](Trigger* t, GameEntity*) { t->OnEntityEvent(); };
    entities.triggerLinkRef = [](Trigger* t, TriggerRef* ref) { t->LinkRef(ref); };
    entities.triggerUnlinkRef = [](Trigger* t, TriggerRef* ref) { t->UnlinkRef(ref); };
    SetEntityServices(entities);

    // Starts from a fresh table, not the installed one, so an entry not set below gets its
    // default.
    MessageTriggerServices messages;
    messages.proximitySlot = [](const Trigger* t) { return static_cast<int>(t->ProximitySlot()); };
    // Gives null for a slot outside the range handed out, or one whose trigger has unregistered.
    messages.triggerOfSlot = [](int slot) { return TriggerProximity::TriggerAt(slot); };
    messages.filterList = [](const Trigger* t) -> const std::uint8_t* { return t->FilterList(); };
    messages.aiObject = [](const Trigger* t) { return t->GetAIObject(); };
    SetMessageTriggerServices(messages);
}
