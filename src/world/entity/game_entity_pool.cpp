/*
 * Hands out equal records for entities and keeps, beside the pool itself, one byte per record that
 * tells whether it is out. Create sizes both together, Alloc and Free change the byte and the live
 * count in step, and EntityAt reads the byte before it treats the memory as an entity. Destroy
 * puts every field back to its starting value, so the pool can be created again.
 */
#include "world/entity/game_entity_pool.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/game_entity.h"

#include <cstdio>
#include <new>

void GameEntityPool::Create(int index, int recordSize, int count) {
    Destroy();
    m_index = static_cast<std::uint32_t>(index);
    m_recordSize = static_cast<std::uint32_t>(recordSize);
    m_recordCount = static_cast<std::uint32_t>(count > 0 ? count : 0);
    m_active = 1;
    // A count of 0 or less still leaves the pool marked active, with no records and no byte table.
    if (count <= 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "GameEntity Pool %d", index);
    m_pool.Create(count, EntityPoolStride(index), name, 16, false);
    m_inUse = static_cast<unsigned char*>(MemCallocRaw(static_cast<std::size_t>(count), 1));
    if (!m_inUse) {
        HostLog("%s: no memory for its record table\n", name);
        m_pool.Destroy(false);
        m_recordCount = 0;
    }
}

void* GameEntityPool::Alloc() {
    void* record = m_pool.Alloc();
    if (!record) return nullptr;
    m_inUse[m_pool.IndexOf(record)] = 1;
    ++m_liveCount;
    return record;
}

void GameEntityPool::Free(void* record) {
    if (!record || !m_inUse || !m_pool.Contains(record)) return;
    const std::uint32_t i = m_pool.IndexOf(record);
    // The address must be the record's start and its byte still 1, so a pointer inside a record or
    // a second Free is refused before the count changes.
    if (m_pool.At(static_cast<int>(i)) != record || !m_inUse[i]) {
        HostLog("GameEntity Pool %u: refused to take back a record it did not give out\n", m_index);
        return;
    }
    m_inUse[i] = 0;
    m_pool.Free(record);
    --m_liveCount;
}

void GameEntityPool::Destroy() {
    m_pool.Destroy(true);
    if (m_inUse) MemFreeRaw(m_inUse);
    m_inUse = nullptr;
    m_recordSize = 0;
    m_recordCount = 0;
    m_active = 0;
    m_index = 10;
    m_liveCount = 0;
}

GameEntity* GameEntityPool::EntityAt(int i) const {
    if (!m_inUse || i < 0 || i >= static_cast<int>(m_recordCount) || !m_inUse[i]) return nullptr;
    return std::launder(reinterpret_cast<GameEntity*>(m_pool.At(i)));
}
