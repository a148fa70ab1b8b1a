/*
 * Resolves handles through a table in which the low half of a handle is its slot and the whole
 * handle must match the stored one. Allocate fills the first empty slot and Free empties it, so an
 * old handle fails the match even after its slot is used again.
 */
#include "world/entity_handle_placeholder.h"

namespace {

constexpr int kSlots = 768;

struct Entry {
    EntityHandle handle;
    GameEntity* entity;
};

Entry g_table[kSlots];
std::uint32_t g_serial = 1;

}  // namespace

GameEntity* EntityFromHandleValue(EntityHandle handle) {
    const std::uint32_t slot = handle & 0xFFFFu;
    if (handle == 0 || slot == 0 || slot >= kSlots || g_table[slot].handle != handle) {
        return nullptr;
    }
    return g_table[slot].entity;
}

EntityHandle EntityHandleOf(const GameEntity* entity) {
    if (entity == nullptr) {
        return 0;
    }
    // Slot 0 is never given out, so a handle with a slot is never 0.
    for (int i = 1; i < kSlots; ++i) {
        if (g_table[i].entity == entity) {
            return g_table[i].handle;
        }
    }
    return 0;
}

EntityHandle PlaceholderEntityAllocate(GameEntity* entity) {
    for (std::uint32_t slot = 1; slot < kSlots; ++slot) {
        if (g_table[slot].handle == 0) {
            // The first entity gets 0x00010001; if it is freed, the next takes slot 1 again as
            // 0x00020001. The serial wraps after 16 bits.
            const EntityHandle handle = ((g_serial++ & 0xFFFFu) << 16) | slot;
            g_table[slot] = Entry{handle, entity};
            return handle;
        }
    }
    return 0;
}

void PlaceholderEntityFree(EntityHandle handle) {
    const std::uint32_t slot = handle & 0xFFFFu;
    if (slot != 0 && slot < kSlots && g_table[slot].handle == handle) {
        g_table[slot] = Entry{0, nullptr};
    }
}
