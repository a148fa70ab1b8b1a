/*
 * Owns the item pool that the spawners draw from, and runs updating and drawing by walking a
 * linked list of spawners it does not own. An item goes out through TakeItem and comes back
 * through ReturnItem, which also reports the release to the spawn pools in the name of the shared
 * entity. LevelStart creates the pool, so it has to run before items are taken.
 */
#include "levelobjects/scenery/shrimps.h"

#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/scenery/shrimp_entity.h"
#include "levelobjects/scenery/shrimp_spawner.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_render_state.h"

#include <cstdint>

namespace {

// The shrimps' fixed pool and spawner list and their one shared entity, across every spawner.
FixedPool g_pool;
ShrimpSpawner* g_spawners = nullptr;
// A handle, not a pointer: the entity system may take the entity back (a
// restart, an eviction) without telling this module.
EntityHandle g_shared = 0;

void SetState(RwRenderState state, std::uintptr_t value) { RwRenderStateSet(state, reinterpret_cast<void*>(value)); }

}  // namespace

void Shrimps::LevelStart() {
    g_pool.Destroy(false);
    g_pool.Create(kPoolItems, static_cast<int>(sizeof(ShrimpItem)), "Shrimps", static_cast<int>(alignof(ShrimpItem)),
                  false);
    EmptySpawnerList();
    g_shared = 0;
}

void Shrimps::LevelClear() { DestroySharedEntity(); }

void Shrimps::LevelStop() {
    // Items go back while the pool and the shared entity still exist, so their releases can be
    // counted; destroying either first would lose that.
    for (ShrimpSpawner* s = g_spawners; s; s = s->next) s->ClearItems();
    g_pool.Destroy(true);
    EmptySpawnerList();
    DestroySharedEntity();
}

void Shrimps::Tick(float) {
    for (ShrimpSpawner* s = g_spawners; s; s = s->next) s->UpdateItems();
}

int Shrimps::Render(RwCamera* camera) {
    // The spawners' batches have to be drawn between camera begin and end, so a failed begin skips
    // the whole pass.
    if (!RwCameraBeginUpdate(camera)) return 0;
    // These states are set here for the spawners' batches instead of relying on what the previous
    // pass left behind.
    SetState(rwRENDERSTATEVERTEXALPHAENABLE, 0);
    SetState(rwRENDERSTATEFOGENABLE, 1);
    SetState(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
    SetState(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
    SetState(rwRENDERSTATEZWRITEENABLE, 1);
    SetState(rwRENDERSTATEZTESTENABLE, 1);
    for (ShrimpSpawner* s = g_spawners; s; s = s->next) s->Render();
    return RwCameraEndUpdate(camera) ? 1 : 0;
}

const FixedPool& Shrimps::ShrimpPool() { return g_pool; }

ShrimpItem* Shrimps::TakeItem() {
    auto* item = static_cast<ShrimpItem*>(g_pool.Alloc());
    if (item) *item = ShrimpItem{0.0f, 0.0f, nullptr, nullptr};
    return item;
}

void Shrimps::ReturnItem(ShrimpItem* item) {
    // A pointer from outside the pool is ignored and does not count as a release.
    if (!item || !g_pool.Contains(item)) return;
    g_pool.Free(item);
    if (GameEntity* shared = SharedEntity()) CCESSPoolManager::OnEntityReleased(shared);
}

void Shrimps::AddSpawner(ShrimpSpawner* spawner) {
    // Adding a listed spawner again would corrupt the list: the head would become its own
    // successor and every walk would loop forever.
    if (!spawner || spawner->listed) return;
    spawner->next = g_spawners;
    spawner->listed = true;
    g_spawners = spawner;
}

void Shrimps::RemoveSpawner(ShrimpSpawner* spawner) {
    if (!spawner || !spawner->listed) return;
    // Walks the links rather than the spawners, so removing the first one updates g_spawners by
    // the same assignment that removes a later one.
    for (ShrimpSpawner** link = &g_spawners; *link; link = &(*link)->next) {
        if (*link != spawner) continue;
        *link = spawner->next;
        break;
    }
    spawner->next = nullptr;
    spawner->listed = false;
}

ShrimpSpawner* Shrimps::FirstSpawner() { return g_spawners; }

GameEntity* Shrimps::SharedEntity() { return EntityFromHandleValue(g_shared); }

GameEntity* Shrimps::SharedEntityFor(Trigger* trigger) {
    // The entity is bound to whichever trigger first needs it, and later triggers share it. If the
    // handle no longer finds an entity, the next request makes a new one.
    if (GameEntity* shared = SharedEntity()) return shared;
    ShrimpEntity* made = ShrimpEntity::Create(trigger);
    if (made && made->GetHandle() == 0) {
        // Without a handle it could not be found again: each spawn would
        // make another.
        GameEntity::Destroy(made, 0);
        made = nullptr;
    }
    g_shared = made ? made->GetHandle() : 0;
    return made;
}

// RemoveSpawner also clears the listed flag, so a trigger destroyed later finds its spawner
// already out and changes nothing. The loop ends because AddSpawner marks whatever it links as
// listed.
void Shrimps::EmptySpawnerList() {
    while (g_spawners) RemoveSpawner(g_spawners);
}

void Shrimps::DestroySharedEntity() {
    if (GameEntity* shared = SharedEntity()) GameEntity::Destroy(shared, 0);
    g_shared = 0;
}
