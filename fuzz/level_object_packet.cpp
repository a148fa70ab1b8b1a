/*
 * Turns arbitrary bytes into an attribute packet and runs one object through creation, a second
 * delivery of the same packet and deletion. Services start once per process, while the pools,
 * proximity data and event lists are renewed after each input that gets as far as the instance
 * block.
 */
#include "level_object_packet.h"

#include "framework/attribute_packet.h"
#include "framework/behavior.h"
#include "framework/behavior_registry.h"
#include "framework/cevent.h"
#include "framework/instance_registry.h"
#include "god/god_database.h"
#include "input_balance.h"
#include "levelobjects/trigger/level_object_catalogue.h"
#include "levelobjects/trigger/trigger_services.h"
#include "script/objects/handle_table.h"
#include "script/objects/script_objects.h"
#include "script/messaging/tavimessman.h"
#include "world/proximity/proximity.h"

#include <cstdlib>
#include <vector>

namespace {

bool Ready(bool (*registerClasses)()) {
    // The static runs the lambda on the first call only, so a later call's registerClasses is
    // ignored and a failed start stays failed.
    static const bool ready = [registerClasses] {
        if (!RegisterLevelObjectClasses()) return false;
        if (registerClasses && !registerClasses()) return false;
        HandleTableStart();
        ScriptObjectsStart();
        ScriptObjectsCreatePools();
        tavimessman::Start();
        GodAssetPoolsInit();
        ProximityInit();
        InstallTriggerServices();
        return true;
    }();
    return ready;
}

}  // namespace

int FuzzLevelObjectPacket(const std::uint8_t* data, std::size_t size, bool (*registerClasses)()) {
    if (!Ready(registerClasses) || size > 0x10000) return 0;
    const InputBalance balance;
    // A copy of exactly size bytes, kept in scope for as long as the packet points into it.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const AttributePacket packet{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    const char* reason = nullptr;
    if (!packet.Validate(&reason)) {
        // A refusal must say why; one without a reason counts as a failure.
        if (!reason) std::abort();
        return 0;
    }
    const char* className = packet.ClassName();
    if (!className) return 0;
    if (!PreallocateInstanceBlock(64 * 1024)) return 0;
    if (CBehavior* object = CreateBehaviorByName(className, packet)) {
        object->HandleAttributes(packet);
        delete object;
    }
    // Comes after the delete, so the object is gone before its instance blocks are.
    FreeInstanceBlocks();
    // Requests the object made wait for records that never come; the
    // trigger table hands out each slot once per start.
    GodAssetPoolsShutdown();
    // Ready will not run again, so the pools are started here for the next input.
    GodAssetPoolsInit();
    ProximityShutdown();
    ProximityInit();
    // Event records and links live until the level ends, with their lists.
    CEventDestroyFreeLists();
    return 0;
}
