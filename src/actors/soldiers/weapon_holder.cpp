/*
 * Maps an entity to its weapon holder through a fixed table searched from the start, where a null
 * entity marks a free place.
 */
#include "actors/soldiers/weapon_holder.h"

namespace {

struct Entry {
    const GameEntity* entity;
    WeaponHolder* holder;
};
// File-scope: keyed by entity for the weapons and bullets of every character.
Entry g_entries[kWeaponHolderEntries] = {};

}  // namespace

bool RegisterWeaponHolder(const GameEntity* entity, WeaponHolder* holder) {
    if (!entity || !holder) return false;
    Entry* free = nullptr;
    for (Entry& e : g_entries) {
        // The scan goes on past a free place, since the entity may be registered further along;
        // stopping early would give it two entries.
        if (e.entity == entity) {
            e.holder = holder;
            return true;
        }
        if (!e.entity && !free) free = &e;
    }
    if (!free) return false;
    *free = Entry{entity, holder};
    return true;
}

void UnregisterWeaponHolder(const GameEntity* entity) {
    for (Entry& e : g_entries)
        if (e.entity == entity && entity) e = Entry{nullptr, nullptr};
}

WeaponHolder* WeaponHolderOf(const GameEntity* entity) {
    if (!entity) return nullptr;
    for (const Entry& e : g_entries)
        if (e.entity == entity) return e.holder;
    return nullptr;
}
