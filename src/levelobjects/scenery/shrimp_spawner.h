#pragma once
// One shrimp trigger's flock: the items it released, each a position on
// the trigger's path and a signed speed, kept newest first in a list of
// items from the shared pool. Items move once a frame and are drawn as one
// instanced batch of the trigger's model.

#include <cstdint>

class ShrimpTrigger;
class SplinePath;
struct RpAtomic;

// What the pool holds for each item; no entity, model or frame of its own.
struct ShrimpItem {
    float t;      // on the path, 0 to 1
    float speed;  // negated where the path turns items back
    ShrimpItem* prev;
    ShrimpItem* next;
};

class ShrimpSpawner {
public:
    ShrimpSpawner() = default;
    virtual ~ShrimpSpawner() = default;
    ShrimpSpawner(const ShrimpSpawner&) = delete;
    ShrimpSpawner& operator=(const ShrimpSpawner&) = delete;

    void Init(ShrimpTrigger* trigger);
    // One item at the path's start: 1, or 0 when the chance test fails, the
    // model is not loaded or the pool is empty.
    int Spawn();
    void UpdateItems();
    void Render();
    // Every item goes back to the pool.
    void ClearItems();
    void LinkItem(ShrimpItem* item);
    void UnlinkItem(ShrimpItem* item);

    int ItemCount() const;

    std::int32_t ready = 0;
    ShrimpTrigger* owner = nullptr;
    SplinePath* path = nullptr;
    RpAtomic* atomic = nullptr;
    ShrimpItem* items = nullptr;
    ShrimpSpawner* next = nullptr;
    // Host bookkeeping: the spawner stands in the module's list.
    bool listed = false;

private:
    void Release(ShrimpItem* item);
};
