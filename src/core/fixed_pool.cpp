/*
 * Serves equal entries from one aligned heap block, chained by index instead of by pointer. Create
 * works out the padding, aligns the block and has BuildFreeList link every entry. Alloc takes the
 * head of the chain and Free puts an entry back there, so the entry released last is reused first.
 * Stride and LinkOffset depend on the marker flag, so the flag has to be set before Init runs.
 */
#include "core/fixed_pool.h"

#include "core/heap_layer.h"
#include "core/host_log.h"

#include <cstring>

namespace {

constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
// Indices must never be mistaken for the marker.
constexpr int kMaxEntries = 0x01000000;

int NormalisedAlignment(int alignment) {
    switch (alignment) {
        case 4:
        case 8:
        case 16:
        case 32:
            return alignment;
        default:
            return 4;
    }
}

}  // namespace

// Only forgets the block; Destroy frees it before calling this.
void FixedPool::Clear() {
    m_flags = 0;
    m_block = nullptr;
    m_allocation = nullptr;
    m_freeHead = nullptr;
    m_capacity = 0;
    m_size = 0;
    m_highWater = 0;
    m_freeCount = 0;
}

void FixedPool::Create(int count, int entrySize, const char* name, int alignment, bool withMarker) {
    // Releases any earlier block and resets the flags, so a marker choice from a previous Create
    // does not linger.
    Destroy(false);
    if (!withMarker) m_flags |= kFlagNoMarker;
    int a = NormalisedAlignment(alignment);
    if (count <= 0 || entrySize <= 0 || count > kMaxEntries) {
        HostLog("pool %s: cannot hold %d entries of %d bytes\n", name ? name : "?", count, entrySize);
        return;
    }
    // Pads each entry so that the next one is aligned too. With a marker, 10 bytes at alignment 8
    // need 14 with the link, so padding is 2, the stride 16 and the link offset 12. Without one
    // the link lies inside the entry: 12 bytes at alignment 8 get padding 4, stride 16 and again
    // link offset 12.
    int base = withMarker ? entrySize : entrySize - 4;
    int rem = (base + 4) % a;
    int padding = rem == 0 ? 0 : a - rem;
    std::size_t stride = static_cast<std::size_t>(base + 4 + padding);
    // Room to start the block on the alignment, whatever the heap hands out.
    void* raw = MemAllocRaw(stride * static_cast<std::size_t>(count) + static_cast<std::size_t>(a));
    if (!raw) {
        HostLog("pool %s: no memory for %d entries of %d bytes\n", name ? name : "?", count, entrySize);
        return;
    }
    auto address = reinterpret_cast<std::uintptr_t>(raw);
    // Rounds up to the alignment: 0x1004 at 16 becomes 0x1010. The extra bytes requested above
    // cover the shift.
    address = (address + static_cast<std::uintptr_t>(a) - 1) & ~static_cast<std::uintptr_t>(a - 1);
    m_allocation = raw;
    Init(count, entrySize + padding, reinterpret_cast<unsigned char*>(address));
}

void FixedPool::Init(int count, int size, unsigned char* block) {
    m_block = block;
    m_size = size;
    m_capacity = count;
    m_freeCount = count;
    m_highWater = 0;
    BuildFreeList();
}

void FixedPool::BuildFreeList() {
    for (int i = 0; i < m_capacity; ++i) {
        // Three entries get the links 1, 2 and kNoEntry.
        std::uint32_t next = i + 1 < m_capacity ? static_cast<std::uint32_t>(i + 1) : kNoEntry;
        WriteLink(static_cast<unsigned char*>(At(i)), next);
    }
    m_freeHead = m_capacity > 0 ? m_block : nullptr;
}

void FixedPool::Destroy(bool) {
    if (m_allocation) MemFreeRaw(m_allocation);
    Clear();
}

// Tests the range only; a pointer into the middle of an entry passes too.
bool FixedPool::Contains(const void* p) const {
    auto* b = static_cast<const unsigned char*>(p);
    if (!m_block || b < m_block) return false;
    return static_cast<std::size_t>(b - m_block) < static_cast<std::size_t>(m_capacity) * Stride();
}

std::uint32_t FixedPool::ReadLink(const unsigned char* entry) const {
    std::uint32_t v;
    std::memcpy(&v, entry + LinkOffset(), sizeof v);
    return v;
}

void FixedPool::WriteLink(unsigned char* entry, std::uint32_t value) const {
    std::memcpy(entry + LinkOffset(), &value, sizeof value);
}

void* FixedPool::Alloc() {
    if (!m_freeHead) return nullptr;
    unsigned char* entry = m_freeHead;
    // Must be read first, since the marker overwrites the same word.
    std::uint32_t next = ReadLink(entry);
    --m_freeCount;
    m_freeHead = next == kNoEntry ? nullptr : static_cast<unsigned char*>(At(static_cast<int>(next)));
    if (HasMarker()) WriteLink(entry, kInUseMarker);
    int inUse = m_capacity - m_freeCount;
    if (inUse > m_highWater) m_highWater = inUse;
    return entry;
}

void FixedPool::Free(void* entry) {
    auto* e = static_cast<unsigned char*>(entry);
#ifndef NDEBUG
    // A stray or repeated release would corrupt the chain: refuse it.
    bool foreign = !Contains(e) || static_cast<std::size_t>(e - m_block) % static_cast<std::size_t>(Stride()) != 0;
    if (foreign || (HasMarker() && ReadLink(e) != kInUseMarker)) {
        HostLog("pool: refused to free %p (%s)\n", entry, foreign ? "not an entry of this pool" : "not in use");
        return;
    }
#endif
    // An exhausted pool has no head, so the returned entry becomes the end of the chain.
    std::uint32_t next = m_freeHead ? IndexOf(m_freeHead) : kNoEntry;
    WriteLink(e, next);
    m_freeHead = e;
    ++m_freeCount;
}
