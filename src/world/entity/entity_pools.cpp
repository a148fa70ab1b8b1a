/*
 * Hands out entity memory from fixed-size record pools and takes it back, at once or after a delay
 * counted in passes. Allocation tries the free records first and may then evict a live entity to
 * reuse its record. Destroying marks an entity pending and either releases it directly or queues
 * it for ProcessDeferredDeletes; both routes end in Release, which undoes the entity's
 * registrations before its record goes back. GameEntityPoolsInit must run first, because the
 * deferred pass does nothing until the system is started.
 */
#include "world/entity/entity_pools.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/entity_update.h"
#include "world/entity/entity_variants.h"
#include "world/entity/game_entity.h"
#include "world/entity/game_entity_pool.h"
#include "world/entity/level_globals.h"
#include "world/entity/topple_records.h"

#include <algorithm>
#include <cmath>

namespace {

// The console's fixed entity pools and the deferred-destroy lists every entity goes through.
GameEntityPool g_pools[kEntityPoolCount];
bool g_started = false;

// Every entity of every pool goes through these lists.
// The deferred-destroy list, newest first. While a pass runs, the entities
// it has still to look at and those it keeps wait in lists of their own, so
// that destroys asked for meanwhile (by destructors) land in the main list
// and none is lost.
GameEntity* g_destroyHead = nullptr;
GameEntity* g_passPending = nullptr;
GameEntity* g_passKept = nullptr;

// Level-end passes run again while destructors keep asking for destroys.
constexpr int kMaxForcedRounds = 64;

bool Unlink(GameEntity** head, GameEntity* entity) {
    // Walking the address of each link lets the head and a middle entry be removed by the same
    // assignment.
    for (GameEntity** link = head; *link; link = &(*link)->m_destroyNext) {
        if (*link == entity) {
            *link = entity->m_destroyNext;
            entity->m_destroyNext = nullptr;
            return true;
        }
    }
    return false;
}

void LeaveDestroyList(GameEntity* entity) {
    if (!entity->m_inDestroyList) return;
    // While a pass runs, a queued entity may be in any of its three lists, so each is tried until
    // one gives it up.
    if (!Unlink(&g_destroyHead, entity) && !Unlink(&g_passPending, entity)) Unlink(&g_passKept, entity);
    entity->m_inDestroyList = false;
}

// The release itself: debris, particles, list, destructor, handle, memory.
void Release(GameEntity* entity) {
    if (entity->m_debris) {
        MemFree(entity->m_debris);
        entity->m_debris = nullptr;
    }
    if (GetEntityServices().killParticleSpawners) GetEntityServices().killParticleSpawners(entity);
    GameEntity::RemoveFromList(entity);
    // Both values are copied now because the members cannot be read once the destructor has run.
    const EntityHandle handle = entity->m_handle;
    const int pool = entity->m_poolIndex;
    entity->~GameEntity();
    if (handle != 0) EntityHandleTableSlotFree(handle);
    // An entity whose pool index is outside the pools is destroyed, but no record is given back
    // here.
    if (pool >= 0 && pool < kEntityPoolCount) g_pools[pool].Free(entity);
}

bool HeldWhileVisible(const GameEntity* e) {
    // The delay keeps counting down below zero during the hold, which limits it: an entity
    // reaching 0 can be held for 240 passes, from 0 to -239, and is released at -240. The hold
    // also ends as soon as its pool has no free record left.
    if (!e->HasState(eEntityDrawn | eEntityHoldWhileVisible) || e->m_destroyDelay < -239) return false;
    return e->m_poolIndex >= 0 && e->m_poolIndex < kEntityPoolCount && g_pools[e->m_poolIndex].FreeCount() != 0;
}

void RunDeferredPass(int force) {
    // The whole list is moved aside first, so a destroy queued by a destructor is not visited in
    // this pass.
    g_passPending = g_destroyHead;
    g_destroyHead = nullptr;
    g_passKept = nullptr;
    while (GameEntity* e = g_passPending) {
        // The entity is unlinked before Release, because its destructor may destroy others and so
        // change the pending list.
        g_passPending = e->m_destroyNext;
        e->m_destroyNext = nullptr;
        if (!force && (e->m_destroyDelay > 0 || HeldWhileVisible(e))) {
            --e->m_destroyDelay;
            e->m_destroyNext = g_passKept;
            g_passKept = e;
        } else {
            e->m_inDestroyList = false;
            Release(e);
        }
    }
    // The kept ones go back in their order, behind those destroyed meanwhile.
    GameEntity* kept = nullptr;
    // Putting each kept entity at the front reversed them, so this loop reverses them again: A, B,
    // C was kept as C, B, A and becomes A, B, C.
    while (GameEntity* e = g_passKept) {
        g_passKept = e->m_destroyNext;
        e->m_destroyNext = kept;
        kept = e;
    }
    GameEntity** tail = &g_destroyHead;
    while (*tail) tail = &(*tail)->m_destroyNext;
    *tail = kept;
}

float Distance(const RwV3d* a, const RwV3d* b) {
    // A missing position counts as distance 0, so without a player the distance plays no part in
    // the eviction score.
    if (!a || !b) return 0.0f;
    const float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool Evictable(GameEntity* e, int triggerType) {
    const EntityServices& s = GetEntityServices();
    Trigger* trigger = e->m_triggerRef.Get();
    if (!trigger || !s.triggerType || !s.triggerFlags) return false;
    return s.triggerType(trigger) == triggerType && (s.triggerFlags(trigger) & kTriggerFlagEvictable) != 0;
}

EntityPoolChoice SharedChoice(int size) {
    const EntityPoolRange range = EntityPoolRangeFor(size);
    EntityPoolChoice choice;
    choice.first = range.first;
    choice.last = range.last;
    return choice;
}

// The least valuable evictable entity of the chosen pools that could take `size`.
GameEntity* EvictionWinner(int size, int triggerType, const EntityPoolChoice& choice) {
    GameEntity* player = LevelGlobalGet(0);
    RwV3d* playerPos = player ? player->GetLocalPosition() : nullptr;
    GameEntity* updating = EntityBeingUpdated();
    const EntityServices& s = GetEntityServices();
    GameEntity* winner = nullptr;
    float best = 0.0f;
    for (int p = choice.first; p <= choice.last; ++p) {
        const GameEntityPool& pool = g_pools[p];
        if (static_cast<int>(pool.m_recordSize) < size || pool.m_recordCount == 0) continue;
        for (int i = 0; i < static_cast<int>(pool.m_recordCount); ++i) {
            GameEntity* e = pool.EntityAt(i);
            // The entity being updated must outlive its own update.
            if (!e || e == updating) continue;
            if (!choice.evictAnyEntity && !Evictable(e, triggerType)) continue;
            Trigger* trigger = e->m_triggerRef.Get();
            // The highest score is evicted. An entity of another side 3000 away scores 3000, while
            // one of the player's side 1000 away that is already pending scores 1000 + 10000 -
            // 2500 = 8500 and goes first.
            float score = Distance(playerPos, e->GetLocalPosition());
            if (e->HasState(eEntityDestroyPending)) score += 10000.0f;
            if (player && e->Side() == player->Side()) score -= 2500.0f;
            if (trigger && choice.triggerPenalty) score -= 2500.0f;
            if (trigger && s.triggerFlags && (s.triggerFlags(trigger) & kTriggerFlagEvictionPenalty)) score -= 10000.0f;
            // Scores can be negative, so the first candidate is taken whatever its score. On a tie
            // the earlier one stays.
            if (!winner || score > best) {
                winner = e;
                best = score;
            }
        }
    }
    return winner;
}

}  // namespace

void* GameEntity::Allocate(int size, int mayEvict, int triggerType) {
    const auto chooser = GetEntityVariants().choosePools;
    EntityPoolChoice choice = chooser ? chooser(size, triggerType) : SharedChoice(size);
    // The range may come from an installed chooser, so it is clamped before it indexes g_pools.
    // With searchFree off, the loop below is skipped and only eviction can supply a record.
    choice.first = std::max(choice.first, 0);
    choice.last = std::min(choice.last, kEntityPoolCount - 1);
    for (int p = choice.first; choice.searchFree && p <= choice.last; ++p) {
        GameEntityPool& pool = g_pools[p];
        if (static_cast<int>(pool.m_recordSize) < size || pool.IsExhausted()) continue;
        if (void* record = pool.Alloc()) {
            sm_lastPoolIndex = p;
            return record;
        }
    }
    if (mayEvict == 0) return nullptr;
    GameEntity* winner = EvictionWinner(size, triggerType, choice);
    if (!winner) return nullptr;
    // The pool index is read before DestroyNow, after which the winner no longer exists.
    // EvictionWinner skips the entity being updated, so DestroyNow releases this one at once
    // instead of queueing it.
    const int p = winner->m_poolIndex;
    winner->SetState(eEntityDestroyPending);
    DestroyNow(winner);
    if (p < 0 || p >= kEntityPoolCount) return nullptr;
    void* record = g_pools[p].Alloc();
    if (record) sm_lastPoolIndex = p;
    return record;
}

void GameEntity::Destroy(GameEntity* entity, int delay) {
    // A pending entity is left alone, so the first call's delay stands. With a delay of 2, two
    // unforced passes count it down to 0 and the third releases it, unless it is held while
    // visible.
    if (!entity || entity->HasState(eEntityDestroyPending)) return;
    entity->SetState(eEntityDestroyPending);
    if (delay < 1) {
        DestroyNow(entity);
        return;
    }
    entity->m_destroyNext = g_destroyHead;
    g_destroyHead = entity;
    entity->m_inDestroyList = true;
    entity->m_destroyDelay = delay;
}

void GameEntity::DestroyNow(GameEntity* entity) {
    if (!entity) return;
    // The entity whose steps run now is released by this frame's pass, after them.
    if (entity == EntityBeingUpdated()) {
        entity->SetState(eEntityDestroyPending);
        // -240 is neither positive nor within the visible hold's limit, so even an unforced pass
        // releases the entity.
        entity->m_destroyDelay = -240;
        if (!entity->m_inDestroyList) {
            entity->m_destroyNext = g_destroyHead;
            g_destroyHead = entity;
            entity->m_inDestroyList = true;
        }
        return;
    }
    // An entity released ahead of its turn must not stay in the deferred list.
    LeaveDestroyList(entity);
    Release(entity);
}

void GameEntity::ProcessDeferredDeletes(int force) {
    if (!g_started) return;
    RunDeferredPass(force);
    // Forced passes repeat because destructors may queue more entities. The limit stops after 64
    // passes in all, counting the one above; what is left stays queued.
    for (int round = 1; force && g_destroyHead; ++round) {
        if (round == kMaxForcedRounds) {
            HostLog("entities: destroys still asked for after %d release passes; the rest waits\n", round);
            break;
        }
        RunDeferredPass(force);
    }
}

void DestroyEntitiesUsingAsset(GodID asset) {
    // The lists hold every live entity, also those created without a handle.
    for (int i = 0; i < kEntityListCount; ++i) {
        for (GameEntity* e = GetEntityList(i).head; e;) {
            GameEntity* next = e->m_next;
            // A delay of 2 only queues the entity, so no list changes during the walk. The forced
            // pass at the end ignores the delay.
            if (e->UsesAsset(asset)) GameEntity::Destroy(e, 2);
            e = next;
        }
    }
    GameEntity::ProcessDeferredDeletes(1);
}

void DestroyAllEntities() {
    for (int i = 0; i < kEntityListCount; ++i) {
        for (GameEntity* e = GetEntityList(i).head; e;) {
            GameEntity* next = e->m_next;
            if (!e->HasState(eEntityDestroyPending)) GameEntity::Destroy(e, 2);
            e = next;
        }
    }
    GameEntity::ProcessDeferredDeletes(1);
}

void GameEntityPoolsInit(const std::int32_t* counts) {
    if (g_started) return;
    CheckEntityClassSizes();
    g_destroyHead = nullptr;
    GameEntity::sm_lastPoolIndex = kEntityPoolNone;
    for (int i = 0; i < kEntityPoolCount; ++i) {
        const int count = counts ? counts[i] : kEntityPoolDefaultCounts[i];
        // A negative count becomes 0, which gives an empty pool.
        g_pools[i].Create(i, kEntityPoolRecordSizes[i], count > 0 ? count : 0);
    }
    for (int i = 0; i < kEntityListCount; ++i) GetEntityList(i).Init(i);
    EntityHandleTableClear();
    g_started = true;
    GameEntity::sm_creationCounter = 0;
    ToppleRecordsClear();
}

void EntitySystemRestart() {
    GameEntity::sm_lastPoolIndex = kEntityPoolNone;
    // Pools, lists and the handle table are kept across a restart; only the entities go.
    DestroyAllEntities();
    ToppleRecordsClear();
    EntityHandleSerialReset();
    GameEntity::sm_creationCounter = 0;
}

void EntitySystemShutdown() {
    GameEntity::sm_lastPoolIndex = kEntityPoolNone;
    // Entities must go before the pools, since Release returns their records there, and before
    // g_started is cleared, since ProcessDeferredDeletes would then return without releasing them.
    DestroyAllEntities();
    for (int i = 0; i < kEntityListCount; ++i) GetEntityList(i).Init();
    for (GameEntityPool& pool : g_pools) pool.Destroy();
    g_started = false;
    ToppleRecordsClear();
}

bool EntitySystemStarted() { return g_started; }

GameEntityPool& GetGameEntityPool(int index) { return g_pools[index >= 0 && index < kEntityPoolCount ? index : 0]; }

GameEntity* DeferredDestroyHead() { return g_destroyHead; }
