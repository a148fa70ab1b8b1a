#pragma once
// An allocator that takes one block from its parent and serves every
// request from inside it, through the private heap on its own arena.

#include "core/allocator.h"
#include "core/private_heap.h"

class cArenaAllocator : public cAllocator {
public:
    cArenaAllocator(cAllocator* parent, std::size_t size);
    ~cArenaAllocator() override;
    cArenaAllocator(const cArenaAllocator&) = delete;
    cArenaAllocator& operator=(const cArenaAllocator&) = delete;

    // Discards everything allocated from the arena.
    void Reset() override;

    HeapArena* Arena() const { return m_arena.block; }
    std::size_t BlockSize() const { return m_arena.size; }
    std::uint32_t ArenaBlocks() const { return m_arena.count; }

protected:
    void* DoAlloc(std::size_t size) override;
    void DoFree(void* block) override;

private:
    struct Record {
        HeapArena* block;
        HeapArena** current;
        std::size_t size;
        std::uint32_t count;
    };

    void Select() { *m_arena.current = m_arena.block; }

    Record m_arena;
    cAllocator* m_parent;
    void* m_storage;
};
