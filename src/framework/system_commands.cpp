/*
 * Replays a stream of command chunks by looking up a handler for each chunk id in a sorted table.
 * Registration keeps the table ordered, so that the binary search in Lower serves adding, removing
 * and finding alike. The dispatcher measures how far a handler moved the stream and puts it at the
 * next chunk, or stops when it can't. The table, the current header and the read-past flag are
 * shared globals without locking, so one stream has to be finished before another is started.
 */
#include "framework/system_commands.h"

#include "core/heap_layer.h"
#include "core/host_log.h"

#include <algorithm>

namespace {

constexpr int kMaxCommands = 64;
constexpr std::uint32_t kPayloadTag = 2;

struct CommandEntry {
    std::uint32_t id;
    SystemCommandHandler handler;
};

// A command table filled once at start-up, and the header of the chunk being handled.
// Sorted by id; created with the program and never grown.
CommandEntry g_commands[kMaxCommands];
int g_commandCount = 0;
RwChunkHeaderInfo g_header{};

// Gives the first entry whose id is not below the key. That may be the end of the used part, so
// callers compare with the end before they read the entry.
CommandEntry* Lower(std::uint32_t id) {
    return std::lower_bound(g_commands, g_commands + g_commandCount, id,
                            [](const CommandEntry& e, std::uint32_t key) { return e.id < key; });
}

}  // namespace

bool SystemCommandRegister(std::uint32_t id, SystemCommandHandler handler) {
    if (!handler) return false;
    CommandEntry* at = Lower(id);
    // Tested before the room check, so a duplicate is refused without a log line even when the
    // table is full.
    if (at != g_commands + g_commandCount && at->id == id) return false;
    if (g_commandCount == kMaxCommands) {
        HostLog("system commands: no room to register command %u\n", static_cast<unsigned>(id));
        return false;
    }
    // Opens a gap at the sorted place. With 1792 and 1803 registered, adding 1796 moves 1803 from
    // slot 1 to slot 2 and writes slot 1. The move runs backward because the ranges overlap.
    std::move_backward(at, g_commands + g_commandCount, g_commands + g_commandCount + 1);
    *at = CommandEntry{id, handler};
    ++g_commandCount;
    return true;
}

void SystemCommandUnregister(std::uint32_t id) {
    CommandEntry* at = Lower(id);
    if (at == g_commands + g_commandCount || at->id != id) return;
    // Closes the gap by moving the later entries down one slot, which keeps the order; the old
    // last slot is no longer counted.
    std::move(at + 1, g_commands + g_commandCount, at);
    --g_commandCount;
}

SystemCommandHandler SystemCommandFind(std::uint32_t id) {
    CommandEntry* at = Lower(id);
    return at != g_commands + g_commandCount && at->id == id ? at->handler : nullptr;
}

const RwChunkHeaderInfo& CurrentSystemCommandHeader() { return g_header; }

namespace {
// Set by the running handler for its own chunk; one stream is dispatched at a time.
bool g_pastPayloadAllowed = false;
}  // namespace

void SystemCommandReadPastPayload() { g_pastPayloadAllowed = true; }

void DispatchSystemCommands(RwStream* stream) {
    if (!stream) return;
    while (!RwStreamIsAtEnd(stream)) {
        // Kept from before the header, so that log lines point at the start of the chunk.
        std::uint32_t at = RwStreamGetPosition(stream);
        RwChunkHeaderInfo header{};
        if (!RwStreamReadChunkHeaderInfo(stream, &header)) {
            HostLog("command stream: truncated chunk header at offset %u; the rest is ignored\n", at);
            return;
        }
        // A copy that outlives this loop pass: after the replay it still holds the last header
        // read.
        g_header = header;
        std::uint32_t start = RwStreamGetPosition(stream);
        // Cleared for each chunk, so that leave given to one handler does not carry over to the
        // next.
        g_pastPayloadAllowed = false;
        if (SystemCommandHandler handler = SystemCommandFind(header.type)) {
            handler(&header, stream);
        } else if (!RwStreamSkip(stream, header.length)) {
            HostLog("command stream: command %u at offset %u runs past the end of the stream\n",
                    static_cast<unsigned>(header.type), at);
            return;
        }
        // Counted from the start of the payload. With a length of 16, a handler that read 10 bytes
        // is followed by a skip of 6, and one that read 20 is 4 bytes over. A chunk skipped above
        // has consumed exactly its length and passes both tests.
        std::uint32_t consumed = RwStreamGetPosition(stream) - start;
        // The stream already stands after the extra data, so the next header is read from there
        // without any skip.
        if (consumed > header.length && g_pastPayloadAllowed) continue;
        if (consumed > header.length) {
            HostLog("command stream: command %u at offset %u read %u bytes past its payload; the rest is ignored\n",
                    static_cast<unsigned>(header.type), at, consumed - header.length);
            return;
        }
        if (consumed < header.length && !RwStreamSkip(stream, header.length - consumed)) {
            HostLog("command stream: command %u at offset %u runs past the end of the stream\n",
                    static_cast<unsigned>(header.type), at);
            return;
        }
    }
}

unsigned char* ReadCommandPayload(const RwChunkHeaderInfo* header, RwStream* stream) {
    std::uint32_t size = header->length;
    // An empty payload still gets one byte, so null is left to mean failure. Such a buffer holds
    // no terminator, and callers must go by header->length.
    auto* buffer = static_cast<unsigned char*>(MemAllocTagged(size ? size : 1, kPayloadTag));
    if (!buffer) {
        HostLog("command stream: no memory for the %u-byte payload of command %u; skipped\n", size,
                static_cast<unsigned>(header->type));
        // Moves past the payload so that the next chunk can still be read.
        RwStreamSkip(stream, size);
        return nullptr;
    }
    if (RwStreamRead(stream, buffer, size) != size) {
        HostLog("command stream: the payload of command %u is cut short\n", static_cast<unsigned>(header->type));
        MemFree(buffer);
        return nullptr;
    }
    return buffer;
}
