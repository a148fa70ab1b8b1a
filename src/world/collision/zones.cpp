/*
 * Loads the level's light zones, lists them in the world sectors they overlap, and blends each
 * entity's lighting as it moves between them. ZonesRead must fill LevelZones before
 * ZonesAssignToSectors packs zone indices into the sectors' user words. EntityUpdateZone then
 * searches the sectors around an entity for the smallest zone holding it and advances that
 * entity's tracker, which ZoneBlendForRender turns into weighted lights. Trackers keep plain
 * pointers into the zone records, so the records must outlive their use.
 */
#include "world/collision/zones.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_stream.h"
#include "world/collision/collision_programs.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/collision/hit_boxes.h"

#include <cstring>

// The level's zones, read by name by the renderer and the level load.
ZoneData LevelZones;

namespace {

// Written over the offset of a zone that failed its check, so the zones after it keep their
// indices.
constexpr std::uint32_t kRefusedZone = 0xFFFFFFFFu;
// Weight change per unit of FrameTime: at FrameTime 1 a full blend takes ten updates.
constexpr float kBlendRate = 0.1f;

// Shared by every tracker; a tracker's overrideFlag decides whether it uses these lights.
struct OverrideLights {
    int count = 0;
    ZoneLight lights[2] = {};
    float timer = 0.0f;
};
// The one light override, the per-handle trackers and the default zone: level-wide, reached by handle.
OverrideLights g_override;

struct TrackerSlot {
    // The full handle the tracker belongs to, kept to notice when another entity takes over the
    // slot.
    EntityHandle handle = 0;
    ZoneTracker tracker;
};
// By entity handle slot, for entities of every area.
TrackerSlot g_trackers[kEntityHandleSlots];

// Returned by pointer to every caller that finds no zone.
ZoneRecord g_defaultZone{};

std::uint32_t OffsetEntry(const ZoneData* zones, std::uint32_t i) {
    std::uint32_t e = 0;
    std::memcpy(&e, static_cast<const std::uint8_t*>(zones->offsets) + 4 * i, 4);
    return e;
}

// Where a zone's record lies, when all of it lies within the records.
bool ZoneFits(std::uint32_t offset, std::uint32_t bytes, const std::uint8_t* records, int* planes) {
    // The offset is compared with the size before the subtraction, which would otherwise wrap
    // around in unsigned arithmetic.
    if (offset % 16 != 0 || offset > bytes || bytes - offset < sizeof(ZoneRecord)) return false;
    const auto* zone = reinterpret_cast<const ZoneRecord*>(records + offset);
    const std::uint32_t n = zone->planeHeader[14];
    // Each plane takes 16 bytes straight after the record, so 40 bytes left there have room for 2
    // planes. Dividing the space avoids multiplying a count that comes from the file.
    if ((bytes - offset - sizeof(ZoneRecord)) / 16 < n) return false;
    *planes = static_cast<int>(n);
    return true;
}

RwBBox BoxOf(const ZoneRecord* zone) {
    // RwBBox stores its upper corner first, hence max before min.
    return RwBBox{{zone->boxMax[0], zone->boxMax[1], zone->boxMax[2]}, {zone->boxMin[0], zone->boxMin[1], zone->boxMin[2]}};
}

std::uint32_t* ZoneWords(RpWorldSector* sector) { return sector->userWords; }

bool IsListMarker(std::uint32_t marker) { return marker >= kZoneListMarker; }

struct AssignWalk {
    RwBBox box;
    int index;
};

RpWorldSector* AssignToSector(RpWorldSector* sector, void* data) {
    auto* walk = static_cast<AssignWalk*>(data);
    std::uint32_t* words = ZoneWords(sector);
    if (!AabbOverlap(&walk->box, &sector->boundingBox)) return sector;
    // Sector words are claimed only when zero or already marked as a zone list, so data of another
    // kind is left alone.
    if (words[0] != 0 && !IsListMarker(words[0])) return sector;  // the words hold other data
    if (words[0] == 0) words[0] = kZoneListMarker;
    const std::uint32_t count = words[0] & 0xFFu;
    // A full list drops further zones; as they are assigned in index order, the lower indices win.
    if (count >= kZonesPerSector) return sector;
    // Four indices share a word: with 5 already listed, the next goes to word 2, shifted by 8. The
    // index fits a byte because the zone count itself is 8 bits wide. The OR relies on the target
    // byte being zero.
    words[1 + count / 4] |= static_cast<std::uint32_t>(walk->index & 0xFF) << (8 * (count % 4));
    words[0] = kZoneListMarker | (count + 1);
    return sector;
}

RpWorldSector* ClearSector(RpWorldSector* sector, void*) {
    std::uint32_t* words = ZoneWords(sector);
    if (!IsListMarker(words[0])) return sector;
    // Zeroes the marker and six index words, enough for 24 zones. Stale index bytes would mix with
    // new ones through the OR in AssignToSector.
    for (int i = 0; i < 7; ++i) words[i] = 0;
    return sector;
}

float Volume(const ZoneRecord* zone) {
    return (zone->boxMax[0] - zone->boxMin[0]) * (zone->boxMax[1] - zone->boxMin[1]) * (zone->boxMax[2] - zone->boxMin[2]);
}

struct ZoneSearch {
    RwV3d point;
    const ZoneRecord* best = nullptr;
    float bestVolume = 0.0f;
};

RpWorldSector* SearchSector(RpWorldSector* sector, void* data) {
    auto* search = static_cast<ZoneSearch*>(data);
    int list[kZonesPerSector];
    const int n = SectorZoneList(sector, list);
    for (int i = 0; i < n; ++i) {
        const ZoneRecord* zone = ZoneAt(&LevelZones, list[i]);
        if (!zone || !ZoneContainsPoint(zone, &search->point)) continue;
        const float volume = Volume(zone);
        // The smallest containing zone wins, so a small zone nested in a large one takes effect
        // inside it. Meeting the same zone again through another sector changes nothing.
        if (!search->best || volume < search->bestVolume) {
            search->best = zone;
            search->bestVolume = volume;
        }
    }
    return sector;
}

RpAtomic* FirstAtomic(RpAtomic* atomic, void* data) {
    *static_cast<RpAtomic**>(data) = atomic;
    // Null ends the clump walk after its first atomic.
    return nullptr;
}

void Scaled(float out[4], const float in[4], float s) {
    for (int k = 0; k < 4; ++k) out[k] = in[k] * s;
}

void Accumulate(float out[4], const float in[4], float s) {
    for (int k = 0; k < 4; ++k) out[k] += in[k] * s;
}

void AddZoneLights(ZoneLightList* out, const ZoneRecord* zone, float weight) {
    const float* colours[2] = {zone->colour1, zone->colour2};
    const float* directions[2] = {zone->direction1, zone->direction2};
    for (int i = 0; i < 2 && out->count < ZoneLightList::kMaxLights; ++i) {
        ZoneLight& light = out->lights[out->count++];
        // The weight scales just the colour; the direction is copied whole, so fading changes
        // brightness and not where the light comes from.
        Scaled(light.colour, colours[i], weight);
        std::memcpy(light.direction, directions[i], sizeof light.direction);
    }
}

// Reads bytes from the stream into a block that grows only as they arrive:
// a size word larger than the stream never has its size allocated (a file
// stream may not know its length). None when the stream ends first.
void* ReadBlock(RwStream* stream, std::uint32_t bytes) {
    constexpr std::uint32_t kFirstPiece = 4096;
    std::uint32_t room = bytes < kFirstPiece ? bytes : kFirstPiece;
    void* block = MemAllocArray(room);
    std::uint32_t have = 0;
    while (block) {
        have += RwStreamRead(stream, static_cast<std::uint8_t*>(block) + have, room - have);
        if (have < room) break;
        if (have == bytes) return block;
        // Doubles the room until the next step would pass the total: 10000 bytes are read with
        // room for 4096, 8192 and then 10000. Comparing with half the total also keeps the
        // doubling from overflowing.
        const std::uint32_t next = room > bytes / 2 ? bytes : room * 2;
        void* grown = MemReallocRaw(block, next);
        // When growing fails, block still names the old memory, which is released after the loop.
        if (!grown) break;
        block = grown;
        room = next;
    }
    if (block) MemFreeArray(block);
    return nullptr;
}

}  // namespace

bool ZonesRead(ZoneData* zones, RwStream* stream) {
    if (!zones) return false;
    // The old contents go first, so a failed read leaves the zones empty. The struct must
    // therefore be initialised before its first read.
    ZonesFree(zones);
    std::uint32_t w = 0;
    if (!stream || RwStreamRead(stream, &w, 4) != 4) {
        HostLog("zones: the zone record has no size word\n");
        return false;
    }
    // The size word holds the zone count in its top 8 bits and the record bytes in the low 24:
    // 0x03000200 means 3 zones and 512 bytes.
    const std::uint32_t count = w >> 24;
    const std::uint32_t recordBytes = w & 0xFFFFFFu;
    // The offset table is one word a zone; the record size's top bits are
    // not part of it.
    const std::uint32_t tableBytes = count * 4;
    void* offsets = tableBytes ? ReadBlock(stream, tableBytes) : nullptr;
    void* records = recordBytes && (offsets || !tableBytes) ? ReadBlock(stream, recordBytes) : nullptr;
    if ((tableBytes && !offsets) || (recordBytes && !records)) {
        HostLog("zones: the zone record is shorter than its %u zones and %u bytes of zone data; no zones\n", count,
                recordBytes);
        if (offsets) MemFreeArray(offsets);
        if (records) MemFreeArray(records);
        return false;
    }
    *zones = ZoneData{count, offsets, records, recordBytes};
    // A zone that does not fit is disabled on its own; the others stay usable and the read still
    // succeeds.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t offset = OffsetEntry(zones, i) & 0xFFFFFFu;
        int planes = 0;
        if (ZoneFits(offset, recordBytes, static_cast<const std::uint8_t*>(records), &planes)) continue;
        HostLog("zones: zone %u at byte %u does not fit in the %u bytes of zone data; ignored\n", i, offset,
                recordBytes);
        std::memcpy(static_cast<std::uint8_t*>(offsets) + 4 * i, &kRefusedZone, 4);
    }
    return true;
}

void ZonesFree(ZoneData* zones) {
    if (!zones) return;
    if (zones->offsets) MemFreeArray(zones->offsets);
    if (zones->records) MemFreeArray(zones->records);
    *zones = ZoneData{0, nullptr, nullptr, 0};
}

const ZoneRecord* ZoneAt(const ZoneData* zones, int index) {
    if (!zones || !zones->offsets || !zones->records || index < 0 || static_cast<std::uint32_t>(index) >= zones->count)
        return nullptr;
    const std::uint32_t entry = OffsetEntry(zones, static_cast<std::uint32_t>(index));
    int planes = 0;
    const auto* records = static_cast<const std::uint8_t*>(zones->records);
    // The top byte of an entry is not part of the offset and is masked off. The fit is checked
    // again on each lookup, so a returned record has its planes within the block.
    if (entry == kRefusedZone || !ZoneFits(entry & 0xFFFFFFu, zones->recordBytes, records, &planes)) return nullptr;
    return reinterpret_cast<const ZoneRecord*>(records + (entry & 0xFFFFFFu));
}

int ZonePlaneCount(const ZoneRecord* zone) { return zone ? zone->planeHeader[14] : 0; }

// Appends to whatever lists the sectors already hold, so call ZonesClearFromSectors before
// assigning again or zones are listed twice.
void ZonesAssignToSectors(const ZoneData* zones, RpWorld* world) {
    if (!zones || !world) return;
    for (std::uint32_t i = 0; i < zones->count; ++i) {
        const ZoneRecord* zone = ZoneAt(zones, static_cast<int>(i));
        if (!zone) continue;
        AssignWalk walk{BoxOf(zone), static_cast<int>(i)};
        RpWorldForAllWorldSectors(world, AssignToSector, &walk);
    }
}

void ZonesClearFromSectors(const ZoneData*, RpWorld* world) {
    if (world) RpWorldForAllWorldSectors(world, ClearSector, nullptr);
}

int SectorZoneList(const RpWorldSector* sector, int out[kZonesPerSector]) {
    if (!sector) return 0;
    const std::uint32_t* words = sector->userWords;
    if (!IsListMarker(words[0])) return 0;
    const int count = static_cast<int>(words[0] & 0xFFu);
    const int n = count < kZonesPerSector ? count : kZonesPerSector;
    // Mirrors the packing in AssignToSector: entry 5 is bits 8 to 15 of word 2.
    for (int i = 0; i < n; ++i) out[i] = static_cast<int>((words[1 + i / 4] >> (8 * (i % 4))) & 0xFFu);
    return n;
}

bool ZoneContainsPoint(const ZoneRecord* zone, const RwV3d* point) {
    if (!zone || !point) return false;
    const RwBBox box = BoxOf(zone);
    // The cheap box test comes first, so the plane program runs just for points within the box.
    if (AabbOutcode(point, &box) != 0) return false;
    const int n = ZonePlaneCount(zone);
    // The program must be resident before ZonePlanesProgram is called below.
    MakeCollisionProgramResident(eCollisionProgramZonePlanes);
    const float p[4] = {point->x, point->y, point->z, 1.0f};
    const auto* planes = reinterpret_cast<const float*>(zone + 1);
    // The point is inside only when the program's result equals the plane count.
    return ZonePlanesProgram(p, planes, n) == n;
}

// Makes zone the current one and returns the weight the old current zone had at the switch, 1 for
// a tracker's first zone, or 0 when nothing changes.
float ZoneTrackerSetZone(ZoneTracker* tracker, const ZoneRecord* zone) {
    if (!tracker || !zone) return 0.0f;
    if (!tracker->current) {
        // The first zone starts at full weight, so a new entity does not fade in from darkness.
        tracker->current = zone;
        tracker->currentWeight = 1.0f;
        tracker->previous = nullptr;
        tracker->previousWeight = 0.0f;
        return 1.0f;
    }
    if (zone != tracker->current) {
        const float oldCurrent = tracker->currentWeight;
        const float oldPrevious = tracker->previousWeight;
        tracker->previous = tracker->current;
        tracker->previousWeight = oldCurrent;
        tracker->current = zone;
        // The weights swap with the zones, so turning back midway causes no jump: with A at 0.7
        // and B at 0.3, a return to B gives B 0.3 and A 0.7. After a finished blend the new zone
        // starts at 0.
        tracker->currentWeight = oldPrevious > 0.0f ? oldPrevious : 0.0f;
        return oldCurrent;
    }
    if (tracker->previous == zone) {
        tracker->previous = nullptr;
        tracker->currentWeight = tracker->previousWeight;
        tracker->previousWeight = 0.0f;
    }
    return 0.0f;
}

void ZoneTrackerUpdate(ZoneTracker* tracker) {
    if (!tracker) return;
    const float step = FrameTime * kBlendRate;
    // The current weight rises by the step by which the previous one falls, so a pair that sums to
    // 1 keeps doing so during the fade.
    tracker->currentWeight = tracker->currentWeight + step > 1.0f ? 1.0f : tracker->currentWeight + step;
    if (tracker->previous) {
        tracker->previousWeight -= step;
        if (tracker->previousWeight <= 0.0f) {
            tracker->previous = nullptr;
            tracker->previousWeight = 0.0f;
        }
    }
    if (tracker->blendWeight > 0.0f) {
        // This weight drops by a fixed 0.1 per call, whatever FrameTime is.
        tracker->blendWeight -= kBlendRate;
        if (tracker->blendWeight < 0.0f) tracker->blendWeight = 0.0f;
    }
    if (tracker->overrideFlag) {
        // Converts FrameTime to seconds: a value of 1 is about 0.0167 s, so a 3 second timer lasts
        // about 180 such steps.
        g_override.timer -= FrameTime * 16.666666f / 1000.0f;
        if (g_override.timer <= 0.0f) tracker->overrideFlag = 0;
    }
}

ZoneTracker* EntityZoneTracker(const GameEntity* entity) {
    if (!entity) return nullptr;
    const EntityHandle handle = entity->GetHandle();
    const std::uint32_t slot = handle & 0xFFFFu;
    if (handle == 0 || slot >= static_cast<std::uint32_t>(kEntityHandleSlots)) return nullptr;
    TrackerSlot& s = g_trackers[slot];
    // The low 16 bits pick the slot, but the whole handle is compared. A new entity in a reused
    // slot thus starts with a fresh tracker instead of inheriting a blend.
    if (s.handle != handle) {
        s.handle = handle;
        s.tracker = ZoneTracker{};
    }
    return &s.tracker;
}

// Rebuilds the zone from the level lights on each call but returns the same address. Trackers
// therefore see an unchanged zone and do not restart their blend, while new light values still
// come through.
const ZoneRecord* DefaultZone() {
    const LevelLightInfo& info = GetLevelLightInfo();
    std::memcpy(g_defaultZone.boxMin, info.boxMin, sizeof g_defaultZone.boxMin);
    std::memcpy(g_defaultZone.boxMax, info.boxMax, sizeof g_defaultZone.boxMax);
    std::memcpy(g_defaultZone.ambient, info.lights[0].colour, sizeof g_defaultZone.ambient);
    std::memcpy(g_defaultZone.colour1, info.lights[1].colour, sizeof g_defaultZone.colour1);
    std::memcpy(g_defaultZone.direction1, info.lights[1].at, sizeof g_defaultZone.direction1);
    std::memcpy(g_defaultZone.colour2, info.lights[2].colour, sizeof g_defaultZone.colour2);
    std::memcpy(g_defaultZone.direction2, info.lights[2].at, sizeof g_defaultZone.direction2);
    // A zero header gives a plane count of 0, as no planes follow this record in memory.
    std::memset(g_defaultZone.planeHeader, 0, sizeof g_defaultZone.planeHeader);
    return &g_defaultZone;
}

void EntityUpdateZone(GameEntity* entity) {
    if (!entity) return;
    RpAtomic* atomic = nullptr;
    if (RpClump* clump = entity->m_collisionClump.Get()) RpClumpForAllAtomics(clump, FirstAtomic, &atomic);
    if (!atomic) atomic = entity->m_collisionAtomic.Get();
    const RwV3d* position = entity->GetPosition();
    if (!atomic || !position) return;
    const RwSphere* sphere = RpAtomicGetWorldBoundingSphere(atomic);
    // A sphere centred exactly on the origin skips the update and leaves the tracker as it was.
    if (sphere->center.x == 0.0f && sphere->center.y == 0.0f && sphere->center.z == 0.0f) return;
    ZoneSearch search;
    // The search point is raised 8 units above the entity's position.
    search.point = RwV3d{position->x, position->y + 8.0f, position->z};
    RpAtomicForAllWorldSectors(atomic, SearchSector, &search);
    ZoneTracker* tracker = EntityZoneTracker(entity);
    // Setting the zone before the update lets a newly entered zone gain its first step of weight
    // in the same call. Both calls accept the null tracker of an entity without a usable handle.
    ZoneTrackerSetZone(tracker, search.best ? search.best : DefaultZone());
    ZoneTrackerUpdate(tracker);
}

void ZoneBlendForRender(const ZoneTracker* tracker, ZoneLightList* out) {
    if (!out) return;
    *out = ZoneLightList{};
    if (!tracker || (!tracker->current && !tracker->previous)) return;
    out->hasZone = 1;
    if (tracker->current) Accumulate(out->ambient, tracker->current->ambient, tracker->currentWeight);
    Accumulate(out->ambient, tracker->blend, tracker->blendWeight);
    if (tracker->previous) Accumulate(out->ambient, tracker->previous->ambient, tracker->previousWeight);
    if (tracker->current) AddZoneLights(out, tracker->current, tracker->currentWeight);
    if (tracker->previous) AddZoneLights(out, tracker->previous, tracker->previousWeight);
    // Must come last: it replaces the lights gathered above, while the blended ambient stays.
    if (tracker->overrideFlag) AppendZoneOverrideLights(out);
}

// The kind is also the number of lights: 1 uses a and b as colour and direction, 2 adds c and d.
// Other kinds are ignored, and a null pointer keeps the value set earlier.
void SetZoneOverride(ZoneTracker* tracker, int kind, const float a[4], const float b[4], const float c[4],
                     const float d[4], float seconds) {
    if (!tracker || (kind != 1 && kind != 2)) return;
    g_override.count = kind;
    const float* colours[2] = {a, c};
    const float* directions[2] = {b, d};
    for (int i = 0; i < kind; ++i) {
        ZoneLight& light = g_override.lights[i];
        if (colours[i]) std::memcpy(light.colour, colours[i], sizeof light.colour);
        if (directions[i]) std::memcpy(light.direction, directions[i], sizeof light.direction);
    }
    g_override.timer = seconds;
    tracker->overrideFlag = 1;
}

void AppendZoneOverrideLights(ZoneLightList* out) {
    if (!out) return;
    // Overwrites the count and fills from index 0, so despite the name the earlier lights are
    // replaced and not added to.
    out->count = g_override.count;
    for (int i = 0; i < g_override.count; ++i) out->lights[i] = g_override.lights[i];
}
