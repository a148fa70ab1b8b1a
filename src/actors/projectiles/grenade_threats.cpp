/*
 * Remembers for each soldier the grenade that last threatened it. SetThreateningGrenade stores a
 * GrenadeRef rather than a pointer, and ThreateningGrenade resolves it anew at each call, so a
 * grenade gone in the meantime gives null. The table is shared by all soldiers until
 * ClearGrenadeThreats empties it.
 */
#include "actors/projectiles/grenade_threats.h"

#include "actors/projectiles/grenade_projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "ai/controller/ai_entity_table.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

namespace {

// One per AI slot: only characters of the alert list are alerted.
struct Threat {
    EntityHandle soldier = 0;
    GrenadeRef grenade;
};
// File-scope: keyed by entity, so that a released grenade or soldier leaves no reference behind.
Threat g_threats[AIEntityTable::kSlots];

// Searches the whole table for the soldier before using a free record, so nobody gets two. Records
// whose soldier no longer resolves count as free; with none left the result is null and the threat
// is not stored.
Threat* Find(const GameEntity* soldier, bool make) {
    if (!soldier) return nullptr;
    const EntityHandle h = soldier->GetHandle();
    Threat* free = nullptr;
    for (Threat& t : g_threats) {
        if (t.soldier == h && h != 0) return &t;
        if (!free && (t.soldier == 0 || !EntityFromHandleValue(t.soldier))) free = &t;
    }
    if (!make || !free) return nullptr;
    *free = Threat{h, GrenadeRef{}};
    return free;
}

}  // namespace

GrenadeRef MakeGrenadeRef(const GrenadeProjectile* grenade) {
    GrenadeRef ref;
    if (!grenade) return ref;
    const std::int32_t entry = ProjectileManager::EntryIndex(grenade);
    if (entry < 0) return ref;
    ref.kind = grenade->Kind();
    ref.entry = static_cast<std::uint32_t>(entry);
    ref.launchTime = grenade->LaunchTime();
    ref.serial = grenade->Serial();
    return ref;
}

GrenadeProjectile* ResolveGrenadeRef(const GrenadeRef& ref) {
    if (ref.kind != 2 && ref.kind != 5 && ref.kind != 6) return nullptr;
    Projectile* p = ProjectileManager::LiveAt(ref.kind, ref.entry);
    if (!p) return nullptr;
    auto* g = static_cast<GrenadeProjectile*>(p);
    // An entry can be reused, so both values must match. Exact float comparison works because the
    // time was copied, not recalculated.
    return g->LaunchTime() == ref.launchTime && g->Serial() == ref.serial ? g : nullptr;
}

void SetThreateningGrenade(const GameEntity* soldier, const GrenadeProjectile* grenade) {
    if (Threat* t = Find(soldier, true)) t->grenade = MakeGrenadeRef(grenade);
}

GrenadeProjectile* ThreateningGrenade(const GameEntity* soldier) {
    const Threat* t = Find(soldier, false);
    return t ? ResolveGrenadeRef(t->grenade) : nullptr;
}

void ClearGrenadeThreats() {
    for (Threat& t : g_threats) t = Threat{};
}
