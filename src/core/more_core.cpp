/*
 * Reserves one private address range on first use and hands all of it out once. The size must be
 * set before then, because the reservation fixes it.
 */
#include "core/more_core.h"

#include <sys/mman.h>

namespace {

// The heap's one address range: what the heap below every object grows into.
std::size_t g_regionSize = std::size_t{256} << 20;
char* g_start = nullptr;
char* g_limit = nullptr;
bool g_given = false;

void Reserve() {
    if (g_limit) return;
    void* p = mmap(nullptr, g_regionSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        g_regionSize = 0;
        // A non-null limit stops later calls from trying the mapping again; the zero size makes
        // MoreCore refuse them.
        g_start = g_limit = reinterpret_cast<char*>(4096);
        return;
    }
    g_start = static_cast<char*>(p);
    g_limit = g_start + g_regionSize;
}

}  // namespace

void MoreCoreSetRegionSize(std::size_t bytes) {
    // Rounds up to whole 4096-byte pages: 5000 becomes 8192.
    if (!g_limit) g_regionSize = (bytes + 4095) & ~std::size_t{4095};
}

std::size_t MoreCoreRegionSize() { return g_regionSize; }

void* MoreCore(std::ptrdiff_t increment) {
    Reserve();
    if (increment == 0) return g_limit;
    if (g_given || increment < 0 || g_regionSize == 0) return kMoreCoreFailed;
    g_given = true;
    return g_start;
}
