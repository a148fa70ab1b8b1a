/*
 * Turns 32-bit handles into entity pointers through one static table, so a reference kept across
 * frames is checked each time it is resolved. Allocation writes the same value into a table slot
 * and into the entity. Lookup and free take the slot from the low half, then compare the whole
 * value, which rejects a handle left from the slot's earlier occupant. The table does not watch
 * lifetimes, so whoever releases an entity must also free its slot.
 */
#include "world/entity/entity_handle.h"

#include "world/entity/game_entity.h"

namespace {

// The program's one handle table: every handle in every area resolves through it.
EntityHandleEntry g_table[kEntityHandleSlots] = {};
std::uint32_t g_serial = 1;

// The signed cast turns a low half of 0x8000 or more negative, so SlotInRange rejects it.
int SlotOf(EntityHandle handle) { return static_cast<std::int16_t>(handle & 0xFFFFu); }

bool SlotInRange(int slot) { return slot >= 1 && slot < kEntityHandleSlots; }

}  // namespace

int EntityHandleAllocate(GameEntity* entity) {
    for (int slot = 1; slot < kEntityHandleSlots; ++slot) {
        EntityHandleEntry& e = g_table[slot];
        if (e.handle != 0 || e.entity != nullptr) continue;
        if (g_serial == 0) g_serial = 1;
        // Serial 5 in slot 3 gives 0x00050003. Slots start at 1, so the result is non-zero even
        // when the serial's low half is 0.
        const EntityHandle handle = ((g_serial & 0xFFFFu) << 16) | static_cast<std::uint32_t>(slot);
        e = EntityHandleEntry{handle, entity};
        ++g_serial;
        if (entity) entity->SetHandle(handle);
        return 1;
    }
    return 0;
}

void EntityHandleTableSlotFree(EntityHandle handle) {
    const int slot = SlotOf(handle);
    if (handle == 0 || !SlotInRange(slot) || g_table[slot].handle != handle) return;
    g_table[slot] = EntityHandleEntry{0, nullptr};
}

GameEntity* EntityFromHandleValue(EntityHandle handle) {
    const int slot = SlotOf(handle);
    if (handle == 0 || !SlotInRange(slot) || g_table[slot].handle != handle) return nullptr;
    return g_table[slot].entity;
}

GameEntity* EntityFromHandle(const EntityHandle* variable) {
    return variable ? EntityFromHandleValue(*variable) : nullptr;
}

EntityHandle StoreEntityHandle(EntityHandle* variable, const GameEntity* entity) {
    const EntityHandle handle = entity ? entity->GetHandle() : 0;
    if (variable) *variable = handle;
    return handle;
}

void EntityHandleTableClear() {
    for (EntityHandleEntry& e : g_table) e = EntityHandleEntry{0, nullptr};
    g_serial = 1;
}

void EntityHandleSerialReset() { g_serial = 1; }

const RwV3d* EntityWorldPosition(GameEntity* entity) {
    return entity ? entity->GetPosition() : nullptr;
}

const RwV3d* EntityWorldAt(GameEntity* entity) {
    return entity ? entity->GetForward() : nullptr;
}
