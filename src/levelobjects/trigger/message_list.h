#pragma once
// The named-message lists that triggers post: up to five message indices of
// the loaded script image, each with one parameter; index 0xffff ends a
// list. A trigger holds its lists in a table of seven slots, one per
// situation (see Trigger). Both records come from the proximity system's
// pools.

#include "world/proximity/proximity_records.h"

#include <cstdint>

using MessageList = ProximityMessageList;
using MessageListSet = ProximityMessageTable;

constexpr int kMessageListEntries = ProximityMessageList::kMessages;
constexpr int kMessageListSlots = kProximityListCount;
constexpr std::uint16_t kMessageListEnd = ProximityMessageList::kEnd;
