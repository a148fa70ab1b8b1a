/*
 * Hands out equal-sized entries from a linked list of free slots and allocates another block when
 * that list is empty. The link lives in the free entry's own first bytes, so it costs no extra
 * memory. Blocks go back to the heap only in Purge, which the destructor also runs.
 */
#include "platform/rw/rw_free_list.h"

#include "platform/rw/rw_memory.h"

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);
// Rounds up to a multiple of kAlign, a power of two. With 16, a size of 20 becomes 35 & ~15 = 32.
std::size_t AlignUp(std::size_t v) {
    return (v + kAlign - 1) & ~(kAlign - 1);
}
}  // namespace

RwFreeList::RwFreeList(std::size_t entrySize, RwInt32 entriesPerBlock)
    : m_entrySize(AlignUp(entrySize < sizeof(Node) ? sizeof(Node) : entrySize)),
      m_entriesPerBlock(entriesPerBlock < 1 ? 1 : entriesPerBlock) {}

RwFreeList::~RwFreeList() {
    Purge();
}

bool RwFreeList::Grow() {
    const std::size_t header = AlignUp(sizeof(Block));
    auto* memory = static_cast<RwUInt8*>(
        RwMalloc(header + m_entrySize * static_cast<std::size_t>(m_entriesPerBlock), rwMEMHINTDUR_GLOBAL));
    if (memory == nullptr) {
        return false;
    }
    auto* block = reinterpret_cast<Block*>(memory);
    block->next = m_blockList;
    m_blockList = block;
    ++m_blocks;
    // Pushing from last to first leaves entry 0 on top, so a new block is handed out in address
    // order.
    for (RwInt32 i = m_entriesPerBlock - 1; i >= 0; --i) {
        auto* node = reinterpret_cast<Node*>(memory + header + m_entrySize * static_cast<std::size_t>(i));
        node->next = m_free;
        m_free = node;
    }
    return true;
}

void* RwFreeList::Alloc() {
    if (m_free == nullptr && !Grow()) {
        return nullptr;
    }
    Node* node = m_free;
    m_free = node->next;
    ++m_inUse;
    return node;
}

void RwFreeList::Free(void* entry) {
    if (entry == nullptr) {
        return;
    }
    auto* node = static_cast<Node*>(entry);
    node->next = m_free;
    m_free = node;
    --m_inUse;
}

void RwFreeList::Purge() {
    while (m_blockList != nullptr) {
        Block* next = m_blockList->next;
        RwFree(m_blockList);
        m_blockList = next;
    }
    m_free = nullptr;
    m_inUse = 0;
    m_blocks = 0;
}
