#include "framework/game_data_command.h"

#include "framework/system_commands.h"

namespace {
void CmdGameData(const RwChunkHeaderInfo* header, RwStream* stream) { RwStreamSkip(stream, header->length); }
}  // namespace

void RegisterGameDataCommand() { SystemCommandRegister(eCmdGameData, CmdGameData); }

void UnregisterGameDataCommand() { SystemCommandUnregister(eCmdGameData); }
