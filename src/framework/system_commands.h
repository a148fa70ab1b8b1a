#pragma once
// The system command stream: the level's command files are plain sequences
// of engine chunks {command id, payload size, version stamp, payload}, and
// each chunk id selects a handler. A handler is called with the decoded
// chunk header and the stream standing at the payload, and reads exactly
// its payload.

#include "platform/rw/rw_stream.h"

#include <cstdint>

using SystemCommandHandler = void (*)(const RwChunkHeaderInfo* header, RwStream* stream);

enum SystemCommandId : std::uint32_t {
    eCmdReset = 1792,
    eCmdCreateInstance = 1796,
    eCmdSetAttributes = 1797,
    eCmdFrozenMode = 1798,
    eCmdRunningMode = 1799,
    eCmdStartSystem = 1803,
    eCmdStopSystem = 1804,
    eCmdDeleteInstance = 1805,
    eCmdDeleteAllInstances = 1806,
    eCmdUnloadResource = 1807,
    eCmdSendEvent = 1810,
    eCmdLoadResource = 1813,
    eCmdLoadResourceStreamed = 1814,
    eCmdGameData = 1817,
    eCmdIgnoredPair = 1818,
    eCmdCreateInstanceB = 1819,
    eCmdPreallocateInstances = 1820,
    eCmdClearLevel = 1821,
    eCmdDiscard = 2047,
};

// Adds the handler unless the id already has one (the first one stays).
bool SystemCommandRegister(std::uint32_t id, SystemCommandHandler handler);
void SystemCommandUnregister(std::uint32_t id);
SystemCommandHandler SystemCommandFind(std::uint32_t id);

// Replays a whole stream. Chunks without a handler are skipped by their
// size. A truncated header, a payload that runs past the end, or a handler
// that read past its payload ends the replay with a log line; a handler
// that left part of its payload unread is followed by a skip of the rest.
void DispatchSystemCommands(RwStream* stream);
// Called by a handler whose data legitimately goes on after its chunk (the
// records nested after a game data record): the replay goes on after them.
void SystemCommandReadPastPayload();

// The header of the chunk being dispatched.
const RwChunkHeaderInfo& CurrentSystemCommandHeader();

// Reads a command's whole payload into a temporary block (heap layer, tag 2)
// that the caller frees with MemFree. None, with a log line, when the block
// cannot be had (the payload is then skipped) or the stream ends early.
unsigned char* ReadCommandPayload(const RwChunkHeaderInfo* header, RwStream* stream);
