#pragma once
// The shrimps module: the pool of items every shrimp trigger shares, the
// list of the level's spawners and the shared shrimp entity. It moves every
// item once a frame and draws each spawner's items between the world and
// the effects pass.

#include "core/fixed_pool.h"
#include "world/entity/entity_handle.h"

class GameEntity;
class ShrimpSpawner;
class Trigger;
struct RwCamera;
struct ShrimpItem;

class Shrimps {
public:
    static constexpr int kPoolItems = 500;

    // Module hooks.
    static void LevelStart();
    // Drops the shared entity; the items keep moving.
    static void LevelClear();
    static void LevelStop();
    static void Tick(float frameTime);
    // The frame renderer's pass: 0 when the camera could not be opened.
    static int Render(RwCamera* camera);

    static const FixedPool& ShrimpPool();
    // An item from the pool, cleared; none when it is empty.
    static ShrimpItem* TakeItem();
    // Gives the item back and tells the spawn pools the shared entity let
    // one go (nothing while there is no shared entity).
    static void ReturnItem(ShrimpItem* item);

    // The spawner list, newest first.
    static void AddSpawner(ShrimpSpawner* spawner);
    static void RemoveSpawner(ShrimpSpawner* spawner);
    static ShrimpSpawner* FirstSpawner();

    // The shared entity, or none.
    static GameEntity* SharedEntity();
    // The shared entity, made for the trigger when there is none; none when
    // that fails.
    static GameEntity* SharedEntityFor(Trigger* trigger);

private:
    static void EmptySpawnerList();
    static void DestroySharedEntity();
};
