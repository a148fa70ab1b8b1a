/*
 * Forwards questions about triggers to installed function pointers, answering -1 or null itself
 * when the trigger or the hook is missing. Until SetMessageTriggerServices is called, every hook
 * is null and so every query answers none.
 */
#include "script/messaging/message_trigger_services.h"

namespace {
// A hook table the game installs once at start-up.
MessageTriggerServices g_services;
}  // namespace

void SetMessageTriggerServices(const MessageTriggerServices& services) { g_services = services; }
const MessageTriggerServices& GetMessageTriggerServices() { return g_services; }

int TriggerProximitySlot(const Trigger* trigger) {
    if (!trigger || !g_services.proximitySlot) return -1;
    int slot = g_services.proximitySlot(trigger);
    // Slot 1999 passes; 2000 or a negative answer becomes -1, so callers have a single value to
    // test.
    return slot >= 0 && slot < kProximityTriggerSlots ? slot : -1;
}

Trigger* TriggerOfProximitySlot(int slot) {
    if (slot < 0 || slot >= kProximityTriggerSlots || !g_services.triggerOfSlot) return nullptr;
    return g_services.triggerOfSlot(slot);
}

const std::uint8_t* TriggerFilterList(const Trigger* trigger) {
    if (!trigger || !g_services.filterList) return nullptr;
    return g_services.filterList(trigger);
}

AIObject* TriggerAIObject(const Trigger* trigger) {
    if (!trigger || !g_services.aiObject) return nullptr;
    return g_services.aiObject(trigger);
}
