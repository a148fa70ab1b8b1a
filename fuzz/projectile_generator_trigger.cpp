// A projectile generator trigger's attribute packet from level data: a
// packet the framework accepts creates the object its first section names,
// is handed to it again as a later packet would be, and the object is
// destroyed; the pools and database get back what the object took.

#include "actors/projectile_generator_trigger.h"
#include "framework/attribute_packet.h"
#include "framework/behavior.h"
#include "framework/behavior_registry.h"
#include "framework/cevent.h"
#include "framework/instance_registry.h"
#include "god/god_database.h"
#include "input_balance.h"
#include "levelobjects/level_object_catalogue.h"
#include "levelobjects/trigger_services.h"
#include "script/handle_table.h"
#include "script/script_objects.h"
#include "script/tavimessman.h"
#include "world/proximity/proximity.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool Ready() {
    static const bool ready = [] {
        if (!RegisterLevelObjectClasses() || !RegisterProjectileGeneratorClasses()) return false;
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Ready() || size > 0x10000) return 0;
    const InputBalance balance;
    const std::vector<std::uint8_t> bytes(data, data + size);
    const AttributePacket packet{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    const char* reason = nullptr;
    if (!packet.Validate(&reason)) {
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
    FreeInstanceBlocks();
    // Requests the object made wait for records that never come; the
    // trigger table hands out each slot once per start.
    GodAssetPoolsShutdown();
    GodAssetPoolsInit();
    ProximityShutdown();
    ProximityInit();
    // Event records and links live until the level ends, with their lists.
    CEventDestroyFreeLists();
    return 0;
}
