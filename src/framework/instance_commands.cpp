/*
 * Handlers that turn system commands into changes to the level's instances. Those that carry a
 * packet take the payload into a buffer, have PacketOf check it and find the instance id, act
 * through the instance registry, then free the buffer. A malformed packet is logged and skipped,
 * while setting or deleting an id that nobody holds passes silently. The pre-allocation command
 * instead adds up class sizes and asks the registry for one block to hold them all.
 */
#include "framework/instance_commands.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/attribute_packet.h"
#include "framework/behavior.h"
#include "framework/behavior_registry.h"
#include "framework/cevent.h"
#include "framework/delete_events.h"
#include "framework/instance_registry.h"

#include <cstring>
#include <initializer_list>

namespace {

// The path graph arrives whole as game data; its nodes are never created.
constexpr const char* kPathNodeClass = "PathNode";

// The packet of a payload, or false with a log line when it is malformed
// or carries no id.
bool PacketOf(const unsigned char* bytes, std::uint32_t size, std::uint32_t command, AttributePacket* packet,
              InstanceId* id) {
    *packet = AttributePacket{bytes, size};
    const char* reason = nullptr;
    if (!packet->Validate(&reason)) {
        HostLog("command stream: command %u skipped: %s\n", static_cast<unsigned>(command), reason);
        return false;
    }
    if (!packet->FindInstanceId(id)) {
        HostLog("command stream: command %u skipped: its packet carries no instance id\n",
                static_cast<unsigned>(command));
        return false;
    }
    return true;
}

}  // namespace

void CmdCreateInstance(const RwChunkHeaderInfo* header, RwStream* stream) {
    HeapLevelMemoryChanged();
    unsigned char* payload = ReadCommandPayload(header, stream);
    if (!payload) return;
    AttributePacket packet;
    InstanceId id;
    // Tested first because the length is unsigned: with 3 bytes, length - 4 would wrap to
    // 4294967295 and pass for a huge packet.
    if (header->length < 4) {
        HostLog("command stream: command %u skipped: no room for its persistent flag\n",
                static_cast<unsigned>(header->type));
    } else if (PacketOf(payload + 4, header->length - 4, header->type, &packet, &id)) {
        std::uint32_t persistent;
        std::memcpy(&persistent, payload, 4);
        const char* className = packet.ClassName();
        if (!className) {
            HostLog("command stream: command %u skipped: its packet does not begin with its class name\n",
                    static_cast<unsigned>(header->type));
        } else {
            // The old holder of the id goes before the new object is built, so the two do not
            // overlap. It goes even when the packet is a path node or the class cannot be created,
            // and the id is then left unused.
            if (CBehavior* old = InstanceRegistryFind(id)) delete old;
            if (std::strcmp(className, kPathNodeClass) != 0) {
                CBehavior* instance = CreateBehaviorByName(className, packet);
                // A failed insert has already destroyed the instance, so nothing may touch it
                // afterwards and there is nothing to free here.
                if (instance && InstanceRegistryInsert(instance, id)) {
                    if (InstanceCreationHook hook = GetInstanceCreationHook()) hook(instance);
                    // Set after the hook has run, so the hook cannot rely on this bit to tell
                    // whether the instance will persist.
                    if (persistent) instance->m_flags |= kBehaviorPersistent;
                }
            }
        }
    }
    MemFree(payload);
}

void CmdSetAttributes(const RwChunkHeaderInfo* header, RwStream* stream) {
    unsigned char* payload = ReadCommandPayload(header, stream);
    if (!payload) return;
    AttributePacket packet;
    InstanceId id;
    if (PacketOf(payload, header->length, header->type, &packet, &id))
        if (CBehavior* instance = InstanceRegistryFind(id)) instance->HandleAttributes(packet);
    MemFree(payload);
}

void CmdDeleteInstance(const RwChunkHeaderInfo* header, RwStream* stream) {
    HeapLevelMemoryChanged();
    unsigned char* payload = ReadCommandPayload(header, stream);
    if (!payload) return;
    AttributePacket packet;
    InstanceId id;
    if (PacketOf(payload, header->length, header->type, &packet, &id))
        if (CBehavior* instance = InstanceRegistryFind(id)) delete instance;
    MemFree(payload);
}

// Reads no payload. Handlers linked to the delete event go first; the sweep then starts on the
// registry as they left it, and persistent instances stay.
void CmdDeleteAllInstances(const RwChunkHeaderInfo*, RwStream*) {
    HeapLevelMemoryChanged();
    DeleteEventHandlerEvent().DestroyLinkedHandlers();
    DeleteNonPersistentInstances();
}

void CmdIgnoredPair(const RwChunkHeaderInfo* header, RwStream* stream) {
    std::uint32_t words[2];
    if (header->length < sizeof words) {
        HostLog("command stream: command 1818 holds %u bytes, not 8; skipped\n", header->length);
        return;
    }
    RwStreamRead(stream, words, sizeof words);
}

// The payload is an entry count, then for each entry a nul-terminated class name padded to 4 bytes
// and an instance count.
void CmdPreallocateInstances(const RwChunkHeaderInfo* header, RwStream* stream) {
    unsigned char* payload = ReadCommandPayload(header, stream);
    if (!payload) return;
    const std::uint32_t size = header->length;
    auto fail = [&](const char* why) {
        HostLog("command stream: pre-allocation skipped: %s\n", why);
        MemFree(payload);
    };
    if (size < 4) return fail("no room for its entry count");
    std::uint32_t count;
    std::memcpy(&count, payload, 4);
    // Summed in 64 bits: 65536 instances of a 65536-byte class already make 4294967296, which
    // would be 0 in 32 bits.
    std::uint64_t sum = 0;
    std::uint32_t at = 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        const void* nul = at < size ? std::memchr(payload + at, 0, size - at) : nullptr;
        if (!nul) return fail("a class name is not terminated inside the payload");
        auto nameBytes = static_cast<std::uint32_t>(static_cast<const unsigned char*>(nul) - (payload + at)) + 1;
        // The name with its nul rounds up to a multiple of 4: 5 bytes take 8, and 8 stay 8.
        std::uint32_t padded = (nameBytes + 3u) & ~3u;
        // The first test must come first, or the subtraction in the second could wrap. With size
        // 16 and at 4, a padded name of 8 leaves exactly the 4 bytes of the instance count.
        if (padded > size - at || size - at - padded < 4) return fail("an entry runs past the end of the payload");
        const char* name = reinterpret_cast<const char*>(payload + at);
        std::uint32_t instances;
        std::memcpy(&instances, payload + at + padded, 4);
        sum += static_cast<std::uint64_t>(instances) * BehaviorClassSize(name);
        at += padded + 4;
    }
    // A count of 0 still asks for a block, one of 0 usable bytes, which becomes the current one.
    if (!PreallocateInstanceBlock(sum)) {
        HostLog("command stream: no memory for a %llu-byte block of level objects; pre-allocation skipped\n",
                static_cast<unsigned long long>(sum));
    }
    MemFree(payload);
}

void RegisterInstanceCommands() {
    SystemCommandRegister(eCmdCreateInstance, CmdCreateInstance);
    SystemCommandRegister(eCmdSetAttributes, CmdSetAttributes);
    SystemCommandRegister(eCmdDeleteInstance, CmdDeleteInstance);
    SystemCommandRegister(eCmdDeleteAllInstances, CmdDeleteAllInstances);
    SystemCommandRegister(eCmdIgnoredPair, CmdIgnoredPair);
    SystemCommandRegister(eCmdCreateInstanceB, CmdCreateInstance);
}

void UnregisterInstanceCommands() {
    for (std::uint32_t id : {eCmdCreateInstance, eCmdSetAttributes, eCmdDeleteInstance, eCmdDeleteAllInstances,
                             eCmdIgnoredPair, eCmdCreateInstanceB})
        SystemCommandUnregister(id);
}

void RegisterPreallocateCommand() { SystemCommandRegister(eCmdPreallocateInstances, CmdPreallocateInstances); }
void UnregisterPreallocateCommand() { SystemCommandUnregister(eCmdPreallocateInstances); }
