/*
 * Serves allocations from one parent block by pointing the heap's shared current-arena pointer at
 * its own arena before each heap call. If the arena could not be made, allocations return null.
 */
#include "core/arena_allocator.h"

#include "core/host_log.h"

#include <cerrno>

cArenaAllocator::cArenaAllocator(cAllocator* parent, std::size_t size)
    : m_arena{nullptr, HeapCurrentArena(), size, 0}, m_parent(parent), m_storage(nullptr) {
    m_storage = parent ? parent->Alloc(size) : nullptr;
    m_arena.block = HeapArenaCreate(m_storage, size);
    if (!m_arena.block) HostLog("arena: no arena of %zu bytes; it serves nothing\n", size);
}

cArenaAllocator::~cArenaAllocator() {
    // The heap must not go on working in a block that is gone.
    if (m_arena.block && *m_arena.current == m_arena.block) *m_arena.current = nullptr;
    if (m_parent) m_parent->Free(m_storage);
}

void* cArenaAllocator::DoAlloc(std::size_t size) {
    if (!m_arena.block) {
        errno = ENOMEM;
        return nullptr;
    }
    // Another arena may have been selected since the last call, and HeapMalloc takes no arena
    // argument.
    Select();
    void* p = HeapMalloc(size);
    if (p) ++m_arena.count;
    return p;
}

void cArenaAllocator::DoFree(void* block) {
    if (!block || !m_arena.block) return;
    Select();
    --m_arena.count;
    HeapFree(block);
}

void cArenaAllocator::Reset() {
    if (!m_arena.block) return;
    // The heap is rebuilt over the same storage, so pointers handed out earlier become invalid.
    m_arena.block = HeapArenaCreate(m_storage, m_arena.size);
    m_arena.count = 0;
}
