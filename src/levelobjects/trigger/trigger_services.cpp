/*
 * Connects triggers with the code around them through tables of function pointers, so that neither
 * side calls the other directly. One table holds what triggers ask of others and is kept here; the
 * installer fills three more with small forwarders to Trigger's methods. Each of those three is
 * fetched, changed and set back, which keeps the entries that other code put there.
 */
#include "levelobjects/trigger/trigger_services.h"

#include "levelobjects/level/section_info.h"
#include "levelobjects/trigger/trigger.h"
#include "world/proximity/proximity.h"
#include "world/proximity/proximity_trigger_services.h"
#include "script/messaging/message_trigger_services.h"
#include "world/entity/entity_services.h"

namespace {
// A hook table the game installs once at start-up.
TriggerServices g_services;
}  // namespace

// Replaces the whole table: a hook left null in the new one is gone, even if an earlier call had
// set it.
void SetTriggerServices(const TriggerServices& services) { g_services = services; }
// Refers to the live table, so a later install shows through a reference already taken.
const TriggerServices& GetTriggerServices() { return g_services; }

void InstallTriggerServices() {
    EntityServices entities = GetEntityServices();
    entities.triggerUpdateKind = [](const Trigger* t) {
        // The byte is read as signed: 3 gives 3, 200 gives -56, and 255 gives -1, meaning no kind.
        return t->ClassByte() == 255 ? -1 : static_cast<int>(static_cast<std::int8_t>(t->ClassByte()));
    };
    entities.triggerFlags = [](const Trigger* t) { return t->Flags(); };
    entities.triggerType = [](const Trigger* t) { return t->GetTriggerType(); };
    // The entity is dropped here; the trigger learns that an entity ended, but not which one.
    entities.triggerEntityEnds = [](Trigger* t, GameEntity*) { t->OnEntityEvent(); };
    entities.triggerLinkRef = [](Trigger* t, TriggerRef* ref) { t->LinkRef(ref); };
    entities.triggerUnlinkRef = [](Trigger* t, TriggerRef* ref) { t->UnlinkRef(ref); };
    // The changes were made to a local copy and take effect with this call.
    SetEntityServices(entities);

    MessageTriggerServices messages = GetMessageTriggerServices();
    messages.proximitySlot = [](const Trigger* t) { return static_cast<int>(t->ProximitySlot()); };
    messages.triggerOfSlot = ProximityTriggerAt;
    messages.filterList = [](const Trigger* t) -> const std::uint8_t* { return t->FilterList(); };
    messages.aiObject = [](const Trigger* t) { return t->GetAIObject(); };
    SetMessageTriggerServices(messages);

    ProximityTriggerServices proximity = GetProximityTriggerServices();
    proximity.triggerType = [](const Trigger* t) { return t->GetTriggerType(); };
    proximity.flags = [](const Trigger* t) { return t->Flags(); };
    proximity.messageTable = [](const Trigger* t) { return t->MessageLists(); };
    proximity.proximitySlot = [](const Trigger* t) { return static_cast<int>(t->ProximitySlot()); };
    // Hands out a pointer instead of a copy, so it must not be kept beyond the trigger's life.
    proximity.volume = [](const Trigger* t) { return &t->Volume(); };
    proximity.typeWord = [](const Trigger* t, int index) { return t->TypeWord(index); };
    proximity.onEnter = [](Trigger* t, GameEntity* e) { t->OnEnter(e); };
    proximity.onLeave = [](Trigger* t, GameEntity* e) { t->OnLeave(e); };
    proximity.onProximityEvent = [](Trigger* t, GameEntity* e) { t->OnProximityEvent(e); };
    proximity.testCameraFacing = [](Trigger* t, const RwMatrix* camera) { return t->IsViewAlongFacing(camera); };
    proximity.testCameraPosition = [](Trigger* t, const RwMatrix* camera) { return t->IsInViewCone(camera); };
    // No entity comes with this call, so OnEnterReaction has to accept null.
    proximity.onTriggered = [](Trigger* t) { t->OnEnterReaction(nullptr); };
    proximity.classEnter = [](Trigger* t, GameEntity* e) { t->OnClassEnter(e); };
    proximity.classLeave = [](Trigger* t, GameEntity* e) { t->OnClassLeave(e); };
    proximity.sectionFlag = SectionInfo::GetSectionFlag;
    SetProximityTriggerServices(proximity);
}
