#pragma once
// A posted named message, from its post to the end of its delivery: the
// definition in the image's message table, who it is for, who sent it,
// what it is about, the trigger volume it came from and its argument cells.

#include "script/objects/handle_table.h"
#include "script/vm/script_cell.h"

#include <cstdint>

struct ScriptMessageDef;

struct ScriptMessage {
    // Looked up again before delivery: a later image replaces the table.
    const ScriptMessageDef* definition;
    ObjectHandle target;   // the AI object it is addressed to; 0 = none
    ObjectHandle source;   // the AI object of the posting script; 0 = none
    ObjectHandle subject;  // the object it is about; 0 = none
    std::int16_t triggerSlot;  // in the proximity trigger table; -1 = none
    std::int16_t broadcast;    // nonzero: to the registrations of its index
    ScriptCell* args;          // the definition's argument count of cells; null for none
    std::int32_t index;        // the message index it was posted with
    std::int32_t argCount;     // the cells of args
    std::uint32_t poolLink;    // room for the pool's free link
};
