#pragma once
// What the message manager asks of the level's triggers: the slot of a
// trigger in the proximity trigger table (messages carry the slot), the
// trigger of a slot, and the filter list a trigger owns. The area that
// owns triggers fills them in; a service left out answers none.

#include <cstdint>

class AIObject;
class Trigger;

constexpr int kProximityTriggerSlots = 2000;

struct MessageTriggerServices {
    int (*proximitySlot)(const Trigger* trigger) = nullptr;
    Trigger* (*triggerOfSlot)(int slot) = nullptr;
    const std::uint8_t* (*filterList)(const Trigger* trigger) = nullptr;
    // The AI object the trigger owns (a message without a source names it).
    AIObject* (*aiObject)(const Trigger* trigger) = nullptr;
};

void SetMessageTriggerServices(const MessageTriggerServices& services);
const MessageTriggerServices& GetMessageTriggerServices();

// -1 for none (no trigger, no service, or a slot outside the table).
int TriggerProximitySlot(const Trigger* trigger);
// Null for a slot outside 0-1999.
Trigger* TriggerOfProximitySlot(int slot);
const std::uint8_t* TriggerFilterList(const Trigger* trigger);
// Null without trigger, service or AI object.
AIObject* TriggerAIObject(const Trigger* trigger);
