#pragma once
// One size-class pool of entity records: a fixed pool of equal records,
// 16-byte aligned, named "GameEntity Pool <index>". The pool knows which of
// its records hold an entity, so the eviction search can visit them.

#include "core/fixed_pool.h"

#include <cstdint>

class GameEntity;

class GameEntityPool {
public:
    GameEntityPool() = default;
    ~GameEntityPool() { Destroy(); }
    GameEntityPool(const GameEntityPool&) = delete;
    GameEntityPool& operator=(const GameEntityPool&) = delete;

    // `count` records of `recordSize` console bytes, each as wide as the
    // pool's stride; a count of 0 holds no records.
    void Create(int index, int recordSize, int count);
    // A record, or none when the pool is exhausted (live count + 1).
    void* Alloc();
    // Gives the record back (live count - 1); none or a foreign record does nothing.
    void Free(void* record);
    // Releases the pool's memory; the record is as before its creation.
    void Destroy();

    bool IsExhausted() const { return m_pool.IsExhausted(); }
    int FreeCount() const { return m_pool.FreeCount(); }
    // The entity in record i, none when the record is free.
    GameEntity* EntityAt(int i) const;

    std::uint32_t m_recordSize = 0;
    std::uint32_t m_recordCount = 0;
    std::uint32_t m_active = 0;
    std::uint32_t m_index = 10;
    std::int32_t m_liveCount = 0;
    FixedPool m_pool;

private:
    unsigned char* m_inUse = nullptr;
};
