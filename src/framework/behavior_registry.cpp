/*
 * Keeps a name-sorted table of class entries and creates instances from it. Registering,
 * unregistering and finding all locate a name by the same binary search, so each change shifts
 * entries to keep the order. Creation looks the name up, calls the stored create function and then
 * passes the packet to the new instance. Instance memory comes from the pre-allocated block first
 * and from the heap after that.
 */
#include "framework/behavior_registry.h"

#include "core/host_log.h"
#include "framework/instance_registry.h"

#include <algorithm>
#include <cstring>

namespace {

// The game registers 75 classes; the table is fixed so that static
// initialisers, which run before the heap exists, never allocate.
constexpr int kMaxClasses = 128;

struct ClassEntry {
    const char* name;
    BehaviorClassInfo info;
};

// The first count entries are in use, in strictly ascending strcmp order with no duplicates; Lower
// depends on this.
struct ClassTable {
    ClassEntry entries[kMaxClasses];
    int count = 0;
};

// Built on first use: static initialisers may run in any order.
ClassTable& Classes() {
    // A registry filled by static registration of the behaviour classes.
    static ClassTable table;
    return table;
}

ClassEntry* Lower(ClassTable& t, const char* name) {
    return std::lower_bound(t.entries, t.entries + t.count, name,
                            [](const ClassEntry& e, const char* key) { return std::strcmp(e.name, key) < 0; });
}

}  // namespace

bool RegisterBehaviorClass(const char* name, BehaviorCreateFunction create, std::uint32_t size, bool sizeGiven) {
    if (!name || !create) return false;
    ClassTable& t = Classes();
    ClassEntry* at = Lower(t, name);
    // Lower returns the first entry not less than the name, possibly one past the last, so the
    // bound is tested before the name is read.
    if (at != t.entries + t.count && std::strcmp(at->name, name) == 0) return false;
    if (t.count == kMaxClasses) {
        HostLog("behaviour classes: no room to register %s\n", name);
        return false;
    }
    std::move_backward(at, t.entries + t.count, t.entries + t.count + 1);
    at->name = name;
    at->info.create = create;
    // A given size of 100 is stored as 128.
    at->info.size = sizeGiven ? RoundUpTo64(size) : 0;
    ++t.count;
    return true;
}

void UnregisterBehaviorClass(const char* name) {
    if (!name) return;
    ClassTable& t = Classes();
    ClassEntry* at = Lower(t, name);
    if (at == t.entries + t.count || std::strcmp(at->name, name) != 0) return;
    std::move(at + 1, t.entries + t.count, at);
    --t.count;
}

// The result points into the table, and a later registration or removal can shift another class
// into that slot, so don't keep it.
const BehaviorClassInfo* FindBehaviorClass(const char* name) {
    if (!name) return nullptr;
    ClassTable& t = Classes();
    ClassEntry* at = Lower(t, name);
    if (at == t.entries + t.count || std::strcmp(at->name, name) != 0) return nullptr;
    return &at->info;
}

int BehaviorClassCount() { return Classes().count; }

CBehavior* CreateBehaviorByName(const char* name, const AttributePacket& packet) {
    const BehaviorClassInfo* info = FindBehaviorClass(name);
    if (!info) return nullptr;
    CBehavior* instance = info->create(packet);
    if (!instance) return nullptr;
    // Runs after construction is complete, so the virtual call reaches the derived class's
    // override.
    instance->HandleAttributes(packet);
    return instance;
}

std::uint32_t BehaviorClassSize(const char* name) {
    const BehaviorClassInfo* info = FindBehaviorClass(name);
    return info ? info->size : 0;
}

void* TakeInstanceMemory(std::uint32_t size, const char* className) {
    if (void* memory = AllocateInstanceMemory(size)) return memory;
    HostLog("level objects: no pre-allocated room for a %s; it takes %u bytes of heap\n",
            className ? className : "(unnamed)", size);
    return MemAlloc(size);
}
