#pragma once
// A free list of equal entries that grows by blocks and never shrinks until
// it is destroyed: entries never move, so a list of them may be walked while
// others are taken. Blocks come from the heap layer; entries are 16-byte
// aligned.

#include <cstddef>
#include <cstdint>

class BlockFreeList {
public:
    BlockFreeList() = default;
    ~BlockFreeList() { Destroy(); }
    BlockFreeList(const BlockFreeList&) = delete;
    BlockFreeList& operator=(const BlockFreeList&) = delete;

    void Create(std::size_t entrySize, int entriesPerBlock);
    // Frees every block; entries still in use are gone with them.
    void Destroy();
    bool IsCreated() const { return m_entrySize != 0; }

    // None when no block can be had.
    void* Alloc();
    void Free(void* entry);

    int InUse() const { return m_inUse; }
    int Blocks() const { return m_blocks; }

private:
    struct FreeEntry {
        FreeEntry* next;
    };
    struct Block {
        Block* next;
    };
    bool Grow();

    std::size_t m_entrySize = 0;
    int m_perBlock = 0;
    Block* m_blockList = nullptr;
    FreeEntry* m_free = nullptr;
    int m_inUse = 0;
    int m_blocks = 0;
};
