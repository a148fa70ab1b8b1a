#pragma once
// System command 1810: sends an event by name (the NUL-terminated payload)
// with data 0, to whoever has linked to that name.

#include "framework/system_commands.h"

void CmdSendEvent(const RwChunkHeaderInfo* header, RwStream* stream);
void RegisterSendEventCommand();
void UnregisterSendEventCommand();
