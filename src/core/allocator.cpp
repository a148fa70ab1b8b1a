#include "core/allocator.h"

#include "core/heap_layer.h"

void* cAllocator::Alloc(std::size_t size) {
    void* block = DoAlloc(size);
    if (block) ++m_liveBlocks;
    return block;
}

void cAllocator::Free(void* block) {
    if (!block) return;
    --m_liveBlocks;
    DoFree(block);
}

namespace {

class cDefaultAllocator final : public cAllocator {
public:
    void Reset() override {}

protected:
    void* DoAlloc(std::size_t size) override { return MemAlloc(size); }
    void DoFree(void* block) override { MemFree(block); }
};

}  // namespace

cAllocator* DefaultAllocator() {
    // One for the program: every caller that names no allocator shares it.
    static cDefaultAllocator instance;
    return &instance;
}
