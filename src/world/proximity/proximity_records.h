#pragma once
// The records the proximity system lends to triggers from its pools: the
// table of a trigger's message lists, one message list, and the saved
// position of a trigger moved for a while.

#include <cstdint>

struct ProximityMessageList;

// Which list fires for what (the trigger classes decide by entity class).
enum ProximityListIndex : int {
    eListPlayerEnter = 0,
    eListPlayerLeave = 1,
    eListCharacterEnter = 2,  // soldiers, dogs, vehicles not driven by the player
    eListCharacterLeave = 3,
    eListSceneryEnter = 4,  // animated background, simple mechanics (no leave list)
    eListEntityEvent = 5,  // raised by entity code, not by proximity
    eListUse = 6,          // the player's use notification
    kProximityListCount = 7,
};

struct ProximityMessageTable {
    ProximityMessageList* lists[kProximityListCount];
};

// Five parameters and five message indices into the script image's message
// table; the first 0xFFFF ends the list.
struct ProximityMessageList {
    static constexpr int kMessages = 5;
    static constexpr std::uint16_t kEnd = 0xFFFF;
    std::int32_t params[kMessages];
    std::uint16_t messages[kMessages];
};
static_assert(sizeof(ProximityMessageList) == 32, "a message list is a 32-byte pool entry");

// Slot -1 while the record is free, so a scan never matches a free one.
struct MovedTriggerRecord {
    std::int32_t slot;
    float x, y, z;
};
static_assert(sizeof(MovedTriggerRecord) == 16, "a moved-trigger record is a 16-byte pool entry");
