/*
 * Collects the sizes of the entity classes and works out from them how wide each pool's records
 * must be. Registrars fill one shared table; EntityPoolStride and CheckEntityClassSizes then read
 * it, both using MayLand to pair classes with pools. Registration has to be finished before a
 * stride is used, because a later, larger class could widen it.
 */
#include "world/entity/entity_class_sizes.h"

#include "core/host_log.h"

#include <cstdlib>

namespace {

struct EntityClassSize {
    const char* name;
    int consoleSize;
    std::size_t hostSize;
};

constexpr int kMaxEntityClasses = 64;

struct Registry {
    EntityClassSize classes[kMaxEntityClasses];
    int count;
};

// The table is a function-local static, built on first use, so registrars in other source files
// can run in any order.
Registry& GetRegistry() {
    // A registry filled by static registration of the entity classes.
    static Registry registry{};
    return registry;
}

[[noreturn]] void Fail() {
    HostLog("entity classes: the entity pools cannot hold the registered classes; stopping\n");
    std::abort();
}

// The console size alone picks the pools; the host size only affects the stride.
bool MayLand(const EntityClassSize& c, int pool) {
    const EntityPoolRange range = EntityPoolRangeFor(c.consoleSize);
    return pool >= range.first && pool <= range.last && kEntityPoolRecordSizes[pool] >= c.consoleSize;
}

}  // namespace

// Size 1000 gives pools 1 to 5, size 976 gives 0 to 5. Size 5000 exceeds the 2464 bytes of pool 5,
// so its range becomes 1 to 8.
EntityPoolRange EntityPoolRangeFor(int size) {
    const int first = size == kEntityPoolRecordSizes[0] ? 0 : 1;
    int last = 5;
    bool fits = false;
    for (int i = first; i <= 5; ++i) fits = fits || kEntityPoolRecordSizes[i] >= size;
    if (size >= 8656 || !fits) last = kEntityPoolCount - 1;
    return EntityPoolRange{first, last};
}

EntityClassSizeRegistrar::EntityClassSizeRegistrar(const char* name, int consoleSize, std::size_t hostSize) {
    Registry& r = GetRegistry();
    if (r.count == kMaxEntityClasses) {
        HostLog("entity classes: no room to register %s\n", name ? name : "?");
        Fail();
    }
    // The name pointer is stored without a copy, so the string must outlive the table.
    r.classes[r.count++] = EntityClassSize{name ? name : "?", consoleSize, hostSize};
}

int EntityPoolStride(int index) {
    if (index < 0 || index >= kEntityPoolCount) return 0;
    std::size_t stride = static_cast<std::size_t>(kEntityPoolRecordSizes[index]);
    const Registry& r = GetRegistry();
    for (int i = 0; i < r.count; ++i) {
        if (MayLand(r.classes[i], index) && r.classes[i].hostSize > stride) stride = r.classes[i].hostSize;
    }
    // Rounds up to a multiple of 16: 1050 becomes 1056, and 1040 stays as it is.
    return static_cast<int>((stride + 15) & ~static_cast<std::size_t>(15));
}

void CheckEntityClassSizes() {
    const Registry& r = GetRegistry();
    // Failures are gathered so that each one is logged before the program stops.
    bool ok = true;
    for (int i = 0; i < r.count; ++i) {
        const EntityClassSize& c = r.classes[i];
        bool anyPool = false;
        for (int pool = 0; pool < kEntityPoolCount; ++pool) {
            if (!MayLand(c, pool)) continue;
            anyPool = true;
            if (c.hostSize > static_cast<std::size_t>(EntityPoolStride(pool))) {
                HostLog("entity classes: %s (%zu bytes) does not fit the %d-byte records of pool %d\n", c.name,
                        c.hostSize, EntityPoolStride(pool), pool);
                ok = false;
            }
        }
        if (!anyPool) {
            HostLog("entity classes: no entity pool takes %s of %d bytes\n", c.name, c.consoleSize);
            ok = false;
        }
    }
    if (!ok) Fail();
}
