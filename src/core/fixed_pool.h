#pragma once
// A named pool of equal entries in one block, created once by the owning
// module's start hook. Allocation and release are constant time and never
// touch the heap. Free entries are chained through a 32-bit link word that
// holds the index of the next free entry; pools created with a marker keep
// that word outside the object and stamp it 0x2F2F2F2F while the entry is in use.

#include <cstddef>
#include <cstdint>

class FixedPool {
public:
    static constexpr std::uint32_t kInUseMarker = 0x2F2F2F2F;
    static constexpr std::uint32_t kFlagNoMarker = 1u << 1;

    FixedPool() { Clear(); }
    ~FixedPool() { Destroy(true); }
    FixedPool(const FixedPool&) = delete;
    FixedPool& operator=(const FixedPool&) = delete;

    // Allocates the block and chains every entry. Alignment is 4, 8, 16 or
    // 32 (anything else counts as 4). When the block cannot be had the pool
    // stays empty and hands out nothing. The name is only used in log lines.
    void Create(int count, int entrySize, const char* name, int alignment, bool withMarker);
    // Frees the block and clears every field; the pool can be created again.
    void Destroy(bool checkLeaks);
    void Clear();

    void* Alloc();
    void Free(void* entry);
    void FreeAt(int index) { Free(At(index)); }

    void* At(int index) const { return m_block + static_cast<std::size_t>(index) * Stride(); }
    std::uint32_t IndexOf(const void* entry) const {
        return static_cast<std::uint32_t>(static_cast<std::size_t>(static_cast<const unsigned char*>(entry) - m_block) /
                                          Stride());
    }
    bool Contains(const void* p) const;
    bool IsExhausted() const { return m_freeHead == nullptr; }

    int Capacity() const { return m_capacity; }
    // Entry size plus alignment padding (the object's room).
    int Size() const { return m_size; }
    // Distance between entries.
    int Stride() const { return HasMarker() ? m_size + 4 : m_size; }
    // Where the link word lies in each entry.
    int LinkOffset() const { return HasMarker() ? (m_size & ~3) : (m_size & ~3) - 4; }
    int FreeCount() const { return m_freeCount; }
    int InUseCount() const { return m_capacity - m_freeCount; }
    int HighWaterMark() const { return m_highWater; }
    bool HasMarker() const { return (m_flags & kFlagNoMarker) == 0; }
    const void* Block() const { return m_block; }

private:
    void Init(int count, int size, unsigned char* block);
    void BuildFreeList();
    std::uint32_t ReadLink(const unsigned char* entry) const;
    void WriteLink(unsigned char* entry, std::uint32_t value) const;

    std::uint32_t m_flags;
    unsigned char* m_block;
    void* m_allocation;  // what the heap gave; the block is its aligned start
    unsigned char* m_freeHead;
    int m_capacity;
    int m_size;
    int m_highWater;
    int m_freeCount;
};
