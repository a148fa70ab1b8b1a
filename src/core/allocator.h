#pragma once
// The allocator interface: objects that need memory are handed an
// allocator instead of calling the global heap. The base counts the blocks
// it has handed out and not yet taken back.

#include <cstddef>
#include <cstdint>

class cAllocator {
public:
    virtual ~cAllocator() = default;

    // A non-null block adds 1 to the live count.
    void* Alloc(std::size_t size);
    // Ignores none; otherwise takes 1 from the live count.
    void Free(void* block);
    virtual void Reset() = 0;

    std::uint32_t LiveBlocks() const { return m_liveBlocks; }

protected:
    virtual void* DoAlloc(std::size_t size) = 0;
    virtual void DoFree(void* block) = 0;

private:
    std::uint32_t m_liveBlocks = 0;
};

// Forwards to the heap layer; created on first use, gone at program exit.
cAllocator* DefaultAllocator();
