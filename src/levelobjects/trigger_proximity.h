#pragma once
// What triggers need of the proximity system: their slot in the 2000-slot
// trigger table, re-gridding after a change of volume, and the fixed pools
// of message list sets (400), message lists (400) and moved-trigger
// records (64). Each answers none when its pool is empty.

#include "levelobjects/message_list.h"

#include <cstdint>

class Trigger;

constexpr int kTriggerSlots = 2000;
constexpr int kMessageListSetPoolSize = 400;
constexpr int kMessageListPoolSize = 400;
constexpr int kMovedTriggerPoolSize = 64;

// A moved trigger's saved position; a free record holds slot -1.
struct MovedTriggerRecord {
    std::int32_t slot;
    float position[3];
};

namespace TriggerProximity {

// Module hooks: the pools and the slot table.
void Start();
void Stop();

// The trigger's slot, -1 when the table is full.
std::int16_t Register(Trigger* trigger);
void Unregister(Trigger* trigger);
// The trigger's volume or lists changed: it is placed in the grid again.
void Activate(Trigger* trigger);
// The trigger gained its first message list: it joins the grid.
void Moved(Trigger* trigger);
Trigger* TriggerAt(int slot);

// A cleared set (every slot none), or none.
MessageListSet* AllocListSet();
void FreeListSet(MessageListSet* set);
MessageList* AllocList();
void FreeList(MessageList* list);
// A cleared record with slot -1, or none when all 64 are in use.
MovedTriggerRecord* AllocMoved();
void FreeMoved(MovedTriggerRecord* record);
MovedTriggerRecord* MovedAt(int index);

}  // namespace TriggerProximity
