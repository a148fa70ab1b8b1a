#pragma once
// The named-message lists that triggers post: up to five message indices of
// the loaded script image, each with one parameter; index 0xffff ends a
// list. A trigger holds its lists in a set of seven slots, one per
// situation (see Trigger). Both are host records from fixed pools.

#include <cstdint>

constexpr int kMessageListEntries = 5;
constexpr int kMessageListSlots = 7;
constexpr std::uint16_t kMessageListEnd = 0xFFFF;

enum MessageListSlot : int {
    eListPlayerEnters = 0,
    eListPlayerLeaves = 1,
    eListAIEnters = 2,
    eListAILeaves = 3,
    eListOtherEnters = 4,
    eListEntityEvent = 5,
    eListPlayerUses = 6,
};

struct MessageList {
    std::int32_t parameters[kMessageListEntries];
    std::uint16_t indices[kMessageListEntries];
};

struct MessageListSet {
    MessageList* lists[kMessageListSlots];
};
