#pragma once
// The instance commands of the system command stream: create (1796 and
// 1819), set attributes (1797), delete (1805), delete all non-persistent
// (1806), the ignored pair (1818) and the pre-allocation (1820).

#include "framework/system_commands.h"

void CmdCreateInstance(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdSetAttributes(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdDeleteInstance(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdDeleteAllInstances(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdIgnoredPair(const RwChunkHeaderInfo* header, RwStream* stream);
void CmdPreallocateInstances(const RwChunkHeaderInfo* header, RwStream* stream);

// 1796, 1797, 1805, 1806, 1818 and 1819.
void RegisterInstanceCommands();
void UnregisterInstanceCommands();
void RegisterPreallocateCommand();
void UnregisterPreallocateCommand();
