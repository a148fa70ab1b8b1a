#include "tnet/net_pools.h"

#include "core/arena_allocator.h"

#include <new>

namespace {

constexpr std::size_t kConsoleBytes[kNetPoolCount] = {65536, 49152, 65536, 102400, 32768};

// Hands out its one static block once. The pools' blocks are static storage
// rather than the general heap: the heap's region is sized by a host option
// that is read only after the static initialisers have run.
class cStaticBlock final : public cAllocator {
public:
    cStaticBlock(void* block, std::size_t size) : m_block(block), m_size(size) {}
    void Reset() override { m_given = false; }

protected:
    void* DoAlloc(std::size_t size) override {
        if (m_given || size > m_size) return nullptr;
        m_given = true;
        return m_block;
    }
    void DoFree(void*) override { m_given = false; }

private:
    void* m_block;
    std::size_t m_size;
    bool m_given = false;
};

template <int N>
cAllocator* Pool() {
    constexpr std::size_t bytes = kConsoleBytes[N] * kNetPoolHostFactor;
    // File scope: the library's fixed pools, made while the static initialisers run.
    alignas(16) static unsigned char block[bytes];
    alignas(cStaticBlock) static unsigned char sourceStorage[sizeof(cStaticBlock)];
    alignas(cArenaAllocator) static unsigned char poolStorage[sizeof(cArenaAllocator)];
    // Never destroyed: objects of the library may outlive any order of
    // static destruction.
    static cArenaAllocator* pool = [] {
        auto* source = new (sourceStorage) cStaticBlock(block, bytes);
        return new (poolStorage) cArenaAllocator(source, bytes);
    }();
    return pool;
}

// Made while the static initialisers run, as the library expects; a user
// in another file's initialiser that comes first makes its pool on the spot.
[[maybe_unused]] const bool g_poolsMade = (Pool<0>(), Pool<1>(), Pool<2>(), Pool<3>(), Pool<4>(), true);

}  // namespace

std::size_t NetPoolBytes(int pool) {
    if (pool < 0 || pool >= kNetPoolCount) return 0;
    return kConsoleBytes[pool] * kNetPoolHostFactor;
}

cAllocator* GetNetPool0() { return Pool<0>(); }
cAllocator* GetNetPool1() { return Pool<1>(); }
cAllocator* GetNetPool2() { return Pool<2>(); }
cAllocator* GetNetPool3() { return Pool<3>(); }
cAllocator* GetNetPool4() { return Pool<4>(); }

cAllocator* GetNetPool(int pool) {
    switch (pool) {
        case 0:
            return GetNetPool0();
        case 1:
            return GetNetPool1();
        case 2:
            return GetNetPool2();
        case 3:
            return GetNetPool3();
        case 4:
            return GetNetPool4();
        default:
            return nullptr;
    }
}
