#pragma once
// Fixed-size entries handed out from blocks that are allocated once and kept:
// after warming up, taking and giving back entries allocates nothing.

#include <cstddef>

#include "platform/rw/rw_types.h"

class RwFreeList {
public:
    RwFreeList(std::size_t entrySize, RwInt32 entriesPerBlock);
    ~RwFreeList();
    RwFreeList(const RwFreeList&) = delete;
    RwFreeList& operator=(const RwFreeList&) = delete;

    void* Alloc();
    void Free(void* entry);
    // Returns every block to the heap; entries still out become invalid.
    void Purge();

    RwInt32 EntriesInUse() const { return m_inUse; }
    RwInt32 Blocks() const { return m_blocks; }

private:
    struct Node {
        Node* next;
    };
    struct Block {
        Block* next;
    };

    bool Grow();

    std::size_t m_entrySize;
    RwInt32 m_entriesPerBlock;
    Node* m_free = nullptr;
    Block* m_blockList = nullptr;
    RwInt32 m_inUse = 0;
    RwInt32 m_blocks = 0;
};
