/*
 * Hands out equal-sized entries from heap blocks, using the free entries themselves as the links
 * of the free list. Create sets the sizes without allocating; the first Alloc, and each later one
 * that finds the list empty, grows it by one block. Blocks are chained through their headers so
 * that Destroy can release them.
 */
#include "framework/block_free_list.h"

#include "core/heap_layer.h"

namespace {
constexpr std::size_t kAlign = 16;
constexpr std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }
}  // namespace

void BlockFreeList::Create(std::size_t entrySize, int entriesPerBlock) {
    Destroy();
    // A free entry holds the next pointer in its own bytes, so it can't be smaller than one. A
    // size of 20 then rounds up to 32.
    std::size_t size = entrySize < sizeof(FreeEntry) ? sizeof(FreeEntry) : entrySize;
    m_entrySize = RoundUp(size);
    m_perBlock = entriesPerBlock > 0 ? entriesPerBlock : 1;
}

void BlockFreeList::Destroy() {
    while (m_blockList) {
        Block* next = m_blockList->next;
        MemFree(m_blockList);
        m_blockList = next;
    }
    m_free = nullptr;
    m_entrySize = 0;
    m_perBlock = 0;
    m_inUse = 0;
    m_blocks = 0;
}

bool BlockFreeList::Grow() {
    // The block header takes one aligned slot, so the entries stay aligned
    // on whatever alignment the heap gives (at least 16).
    std::size_t header = RoundUp(sizeof(Block));
    auto* raw = static_cast<unsigned char*>(MemAlloc(header + m_entrySize * static_cast<std::size_t>(m_perBlock)));
    if (!raw) return false;
    auto* block = reinterpret_cast<Block*>(raw);
    block->next = m_blockList;
    m_blockList = block;
    ++m_blocks;
    // Pushing from last to first leaves the lowest address at the head, so a new block is handed
    // out in ascending order.
    for (int i = m_perBlock - 1; i >= 0; --i) {
        auto* e = reinterpret_cast<FreeEntry*>(raw + header + m_entrySize * static_cast<std::size_t>(i));
        e->next = m_free;
        m_free = e;
    }
    return true;
}

void* BlockFreeList::Alloc() {
    if (!m_entrySize) return nullptr;
    if (!m_free && !Grow()) return nullptr;
    FreeEntry* e = m_free;
    m_free = e->next;
    ++m_inUse;
    return e;
}

// The entry must have come from this list and be freed once. Its first bytes are overwritten by
// the link, and it is the next one Alloc returns.
void BlockFreeList::Free(void* entry) {
    if (!entry) return;
    auto* e = static_cast<FreeEntry*>(entry);
    e->next = m_free;
    m_free = e;
    --m_inUse;
}
