/*
 * Decides, for the campaign, which entities join a frame's scan, which pools a new entity may use,
 * how far animations step and how a prop is attached. The scan goes from the culling switch and
 * the player's camera mode to a test of the entity's sphere against the camera's planes, and its
 * result is kept in the entity's scanned state. Pool choice for soldiers depends on the soldier
 * budget, which is a fixed count or the free animation objects. The culling switch and the fixed
 * count are shared by the whole program.
 */
#include "singleplayer/entities/entity_forms.h"

#include "actors/pickups/pickup_entity.h"
#include "actors/player/player_entity.h"
#include "actors/soldiers/soldier_entity.h"
#include "framework/game_clock.h"
#include "god/god_database.h"
#include "god/god_set.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_camera.h"
#include "singleplayer/campaign/cpu_time_meter.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>

namespace SinglePlayer {

namespace {

// The class word of entities that always join the scan.
constexpr std::uint32_t kAlwaysScannedKind = 0x100000;
// Without a clump, the entity's position with this radius.
constexpr float kUnclumpedRadius = 500.0f;

bool g_culling = true;
int g_soldierBudget = -1;

constexpr int kPickupTriggerType = 24;
constexpr int kPickupPool = 0;
constexpr int kSoldierPool = 6;
// The animation objects' kind of soldiers and dogs: its free entries are the
// soldiers that may still be created.
constexpr int kCharacterAnimKind = 2;

int Accept(GameEntity* entity) {
    entity->SetState(eEntityScanned);
    return 1;
}

bool AlwaysScanned(GameEntity* e) {
    if (e->KindWord() == kAlwaysScannedKind || e->m_isAttachedProp) return true;
    if (e->AsVehicleEntity() || e->AsTankEntity() || e->AsFlakVehicleEntity() || e->AsGimpVehicleEntity() ||
        e->AsArmedGimpVehicleEntity() || e->AsAnimatedBGEntity())
        return true;
    SoldierEntity* soldier = e->AsSoldierEntity();
    return soldier && soldier->OnMountedWeapon();
}

// The merged world spheres of the clump's atomics; false without atomics.
bool ClumpWorldSphere(RpClump* clump, RwSphere* out) {
    // The result grows atomic by atomic, so it encloses all of them but may be larger than the
    // tightest sphere, depending on their order.
    bool any = false;
    for (RpAtomic* atomic = clump->atomicFirst; atomic; atomic = atomic->clumpNext) {
        const RwSphere& s = *RpAtomicGetWorldBoundingSphere(atomic);
        if (!any) {
            *out = s;
            any = true;
            continue;
        }
        const RwV3d d{s.center.x - out->center.x, s.center.y - out->center.y, s.center.z - out->center.z};
        const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // The new sphere already lies inside the merged one; in the opposite case below, it
        // replaces the merged one.
        if (dist + s.radius <= out->radius) continue;
        if (dist + out->radius <= s.radius) {
            *out = s;
            continue;
        }
        // The smallest sphere round both: radii 2 and 3 at distance 5 give (5 + 2 + 3) / 2 = 5,
        // and the centre moves (5 - 2) / 5 = 0.6 of the way, 3 units.
        const float radius = (dist + out->radius + s.radius) * 0.5f;
        const float move = dist > 0.0f ? (radius - out->radius) / dist : 0.0f;
        out->center = RwV3d{out->center.x + d.x * move, out->center.y + d.y * move, out->center.z + d.z * move};
        out->radius = radius;
    }
    return any;
}

}  // namespace

void SetViewCulling(bool on) { g_culling = on; }
bool ViewCulling() { return g_culling; }

int FrameScan(GameEntity* entity, void* context) {
    GameEntity* local = LevelGlobalGet(0);
    PlayerEntity* player = local ? local->AsPlayerEntity() : nullptr;
    // With no player, or with the camera entity in a mode other than 0, the player's view cannot
    // be relied on for culling, so the entity joins untested.
    if (!g_culling || !player || (player->m_cameraEntity && player->m_cameraEntity->Mode() != 0))
        return Accept(entity);
    return FrameScanAtView(entity, static_cast<RwCamera*>(context));
}

int FrameScanAtView(GameEntity* entity, RwCamera* camera) {
    if (!camera || AlwaysScanned(entity)) return Accept(entity);
    RwSphere sphere{};
    RpClump* clump = entity->m_renderClump.Get();
    if (!clump || !ClumpWorldSphere(clump, &sphere)) {
        const RwV3d* at = entity->GetPosition();
        // With neither a sphere nor a position there is nothing to test, and the entity is kept
        // rather than lost from the scan.
        if (!at) return Accept(entity);
        sphere = RwSphere{*at, kUnclumpedRadius};
    }
    const RwFrustumPlane* planes = RwCameraGetFrustumPlanes(camera);
    for (int i = 0; i < rwCAMERAPLANES; ++i) {
        const RwPlane& p = planes[i].plane;
        const float out = p.normal.x * sphere.center.x + p.normal.y * sphere.center.y +
                          p.normal.z * sphere.center.z - p.distance;
        // The distance is positive on the outer side, so only a sphere wholly beyond one plane is
        // dropped; one that just touches it stays. The state is cleared because it may still be
        // set from an earlier frame.
        if (out > sphere.radius) {
            entity->ClearState(eEntityScanned);
            return 0;
        }
    }
    return Accept(entity);
}

// Returns 1 whether or not a prop was attached, so the result does not tell the caller about
// success.
int PropPickUpEvent(GameEntity* entity, const std::uint32_t* data) {
    const int slot = static_cast<int>(data[3]);
    if (slot < 0 || slot > 1) return 1;
    GodAsset* asset = GodAssetFind(GodID{data[0], data[1]});
    if (!asset || asset->GetType() != GodSet::kType) return 1;
    auto* set = static_cast<GodSet*>(asset);
    if (!(set->flags & GodNamedObject::kEntity)) return 1;
    // The set holds a handle, not a pointer, and it is resolved only now; if it gives no entity,
    // the slot is left as it was.
    if (GameEntity* prop = EntityFromHandleValue(static_cast<EntityHandle>(set->target)))
        entity->SetAttachedProp(prop, slot);
    return 1;
}

EntityPoolChoice ChoosePools(int size, int triggerType) {
    EntityPoolChoice choice;
    choice.triggerPenalty = true;
    if (size == PickupEntity::kConsoleSize && triggerType == kPickupTriggerType) {
        choice.first = choice.last = kPickupPool;
        choice.evictAnyEntity = true;
    } else if (size == SoldierEntity::kConsoleSize) {
        choice.first = choice.last = kSoldierPool;
        // A budget of -1 means no limit and still allows the search; only exactly 0 turns it off.
        choice.searchFree = SoldierBudget() != 0;
    } else {
        choice.first = 1;
        choice.last = size < SoldierEntity::kConsoleSize ? 5 : 8;
    }
    return choice;
}

float AnimationSeconds(GameEntity* entity, float frameTime) {
    SoldierEntity* soldier = entity ? entity->AsSoldierEntity() : nullptr;
    // This test comes before the meter's, so such a soldier steps by its own frame time even while
    // the meter runs: 6 frames are cut to 4.
    if (soldier && soldier->FiveWayBlendOn()) return std::min(frameTime, 4.0f) * kAnimSecondsPerFrame;
    const CpuTimeMeter& meter = GetCpuTimeMeter();
    if (meter.enabled) return meter.seconds * (GameClockMode == eClockScaled ? ClockTimeScale : 1.0f);
    // This is the clock's global FrameTime, not the frameTime argument, which only the five-way
    // blend uses.
    return FrameTime * kAnimSecondsPerFrame;
}

void SetSoldierBudget(int soldiers) { g_soldierBudget = soldiers; }

int SoldierBudget() {
    if (g_soldierBudget >= 0) return g_soldierBudget;
    // The animation system's characters: no system, no limit.
    const int free = AnimObjectPoolFree(kCharacterAnimKind);
    // Free and used objects together tell a full pool from an absent one: 0 free with 12 in use
    // gives 0, while 0 and 0 gives -1.
    return free + AnimObjectsInUse(kCharacterAnimKind) > 0 ? free : -1;
}

}  // namespace SinglePlayer
