#pragma once
// The animation pack lists of the pack selector and the pack trigger: six
// entries, each the id of a text record and the bank file name that record
// holds (empty until it arrives).

#include "framework/behavior.h"
#include "god/god_id.h"

#include <cstdint>

constexpr int kAnimPackSlots = 6;

struct AnimPackEntry {
    GodID id;
    char name[32];
};

// The entry takes the id and asks for its name record (none for no id).
void RequestAnimPackName(AnimPackEntry& entry, GodID id);
// Attribute payload of six ids into the list; false, with a log line and
// the list as it was, for a payload too short.
bool ReadAnimPackList(const AttributeIterator& it, AnimPackEntry (&list)[kAnimPackSlots]);
