#pragma once
// The framework's own system commands: reset (1792), frozen and running
// mode (1798, 1799), start and stop the system (1803, 1804), clear the
// level (1821) and discard (2047); and the hook the create command runs
// after each creation.

#include "framework/system_commands.h"

class CBehavior;

void CmdReset(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdFrozenMode(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdRunningMode(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdStartSystem(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdStopSystem(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdClearLevel(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdDiscard(const RwChunkHeaderInfo* header, RwStream* stream);
void InstanceCreatedHook(CBehavior* instance);

// The load sequence calls these directly.
void FrameworkStartSystem();
void FrameworkStopSystem();
void FrameworkClearLevel();
