/*
 * Releases, moves and draws the items of one trigger, each travelling a spline as a parameter from
 * 0 to 1. Spawn takes an item from the shared pool and links it into the list, UpdateItems
 * advances it and at an end turns it, restarts it or gives it back, and Render converts the
 * parameter into a position and heading. Init comes first: it sets the owner and enters the
 * spawner in the module's list, through which updating and drawing are driven.
 */
#include "levelobjects/scenery/shrimp_spawner.h"

#include "core/math_routines.h"
#include "framework/game_clock.h"
#include "framework/level_lights.h"
#include "god/god_database.h"
#include "levelobjects/scenery/shrimp_trigger.h"
#include "levelobjects/scenery/shrimps.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_random.h"
#include "render/mesh_batch.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"

namespace {

// The first atomic of the model when it is loaded as a model, else none.
RpAtomic* ModelAtomic(GodID id) {
    GodAsset* asset = id.IsNone() ? nullptr : GodAssetFind(id);
    if (!asset || asset->GetType() != GodClump::kType) return nullptr;
    RpClump* clump = static_cast<GodClump*>(asset)->GetClump();
    return clump ? ClumpFirstAtomic(clump) : nullptr;
}

}  // namespace

void ShrimpSpawner::Init(ShrimpTrigger* trigger) {
    ready = 0;
    owner = trigger;
    path = nullptr;
    atomic = nullptr;
    items = nullptr;
    Shrimps::AddSpawner(this);
}

int ShrimpSpawner::Spawn() {
    // Scales 31 random bits to the range 0 to 100, so spawnChance is a percentage: at 25, a roll
    // of 20 passes and a roll of 30 returns 0.
    const float r = static_cast<float>(RpRandom() & 0x7FFFFFFFu) * (1.0f / 2147483648.0f) * 100.0f;
    if (!owner || owner->spawnChance < r) return 0;
    // The path is resolved once, on the first spawn that finds the model loaded; until then ready
    // stays 0 and the next spawn tries again.
    if (!ready) {
        atomic = ModelAtomic(owner->modelId);
        if (!atomic) return 0;
        path = owner->pathId.IsNone() ? nullptr : SplinePath::FromNamedObject(owner->pathId);
        ready = 1;
    }
    ShrimpItem* item = Shrimps::TakeItem();
    if (!item) return 0;
    item->t = 0.0f;
    item->speed = owner->itemSpeed;
    LinkItem(item);
    return 1;
}

void ShrimpSpawner::UpdateItems() {
    if (!path) return;
    // The constants come to about 0.35, so with a FrameTime of 1 an item of speed 0.01 moves
    // 0.0035 along the path.
    const float step = FrameTime * 16.666666f / 1000.0f * 60.0f * 0.35f;
    const std::uint32_t mode = path->EndModeOf();
    for (ShrimpItem* item = items; item;) {
        // Read before the item can be released, because Release clears its links and hands its
        // memory back to the pool.
        ShrimpItem* following = item->next;
        float t = item->t + step * item->speed;
        // Clamping puts an overshoot exactly on the end: 0.99 plus 0.03 becomes 1, and a reversed
        // item starts back from there.
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        item->t = t;
        if (t >= 1.0f || t <= 0.0f) {
            if (mode == SplinePath::eEndReverse)
                item->speed = -item->speed;
            else if (mode == SplinePath::eEndRestart)
                item->t = 0.0f;
            else
                Release(item);
        }
        item = following;
    }
}

void ShrimpSpawner::Render() {
    if (!path || !owner) return;
    // The model is looked up again each frame: its bank may have gone since
    // the spawner became ready, and its atomic with it.
    atomic = ModelAtomic(owner->modelId);
    if (!atomic) return;
    const RwRGBAReal& ambient = LevelAmbientColour();
    const float ambientColour[4] = {ambient.red, ambient.green, ambient.blue, ambient.alpha};
    const float lightColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float lightDirection[3] = {0.0f, 0.0f, 1.0f};
    MeshBatchBegin(atomic, eMeshBatchLit, nullptr, ambientColour, lightColour, lightDirection);
    for (const ShrimpItem* item = items; item; item = item->next) {
        const float a = item->t;
        // The heading comes from a second point one speed ahead. Where that would leave the path,
        // the point behind is used and the difference negated: t 0.995 with speed 0.01 would reach
        // 1.005, so 0.985 is sampled and the result flipped.
        float b = item->t + item->speed;
        bool flipped = false;
        if (b > 1.0f || b < 0.0f) {
            b = item->t - item->speed;
            flipped = true;
        }
        RwV3d p{0.0f, 0.0f, 0.0f}, q{0.0f, 0.0f, 0.0f};
        path->GetPointAt(&p, nullptr, a);
        path->GetPointAt(&q, nullptr, b);
        RwV3d d{q.x - p.x, q.y - p.y, q.z - p.z};
        if (flipped) d = RwV3d{-d.x, -d.y, -d.z};
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        // A still item has no direction to look along: it keeps the
        // model's own turn.
        if (d.x * d.x + d.y * d.y + d.z * d.z > 0.0f)
            MatrixLookAt(&m, &p, &d);
        else
            m.pos = p;
        MeshBatchAdd(&m, 1);
    }
    MeshBatchFlush();
}

void ShrimpSpawner::ClearItems() {
    while (items) Release(items);
}

void ShrimpSpawner::LinkItem(ShrimpItem* item) {
    item->prev = nullptr;
    item->next = items;
    if (items) items->prev = item;
    items = item;
}

void ShrimpSpawner::UnlinkItem(ShrimpItem* item) {
    if (item->prev) item->prev->next = item->next;
    if (item->next) item->next->prev = item->prev;
    if (items == item) items = item->next;
    item->prev = item->next = nullptr;
}

int ShrimpSpawner::ItemCount() const {
    int n = 0;
    for (const ShrimpItem* item = items; item; item = item->next) ++n;
    return n;
}

void ShrimpSpawner::Release(ShrimpItem* item) {
    // Unlinking comes first, since the links are needed to close the gap and the item belongs to
    // the pool once returned.
    UnlinkItem(item);
    Shrimps::ReturnItem(item);
}
