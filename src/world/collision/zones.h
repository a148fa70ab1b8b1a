#pragma once
// The level's lighting zones: convex volumes from the level record stream,
// each with a bounding box, light data for the renderer and a list of
// planes. The zones are listed in the world sectors of each section's
// collision world they overlap; an entity's zone is found through the
// sectors its collision atomic lies in, and a per-entity tracker blends the
// light of the zone it enters with the one it left.
//
// Zone record (all fields 16-byte quadwords of little-endian floats, the
// record itself quadword aligned): box minimum (x, y, z, -), box maximum,
// ambient colour, first light colour, first light direction, second light
// colour, second light direction, plane header (byte 14: the plane count
// n), then n planes (normal x, y, z, distance d: n . p <= d is inside).

#include "platform/rw/rw_types.h"

#include <cstdint>

class GameEntity;
struct RpWorld;
struct RwStream;

struct ZoneData {
    std::uint32_t count = 0;
    void* offsets = nullptr;  // count u32 entries: low 24 bits a byte offset into the records
    void* records = nullptr;
    std::uint32_t recordBytes = 0;
};

extern ZoneData LevelZones;

struct ZoneRecord {
    float boxMin[4];
    float boxMax[4];
    float ambient[4];
    float colour1[4];
    float direction1[4];
    float colour2[4];
    float direction2[4];
    std::uint8_t planeHeader[16];
    // the planes follow
};
static_assert(sizeof(ZoneRecord) == 128, "a zone record's fixed part is eight quadwords");

constexpr int kZonesPerSector = 24;
constexpr std::uint32_t kZoneListMarker = 0xFFFFFF00u;

struct ZoneTracker {
    const ZoneRecord* current = nullptr;
    float currentWeight = 0.0f;
    const ZoneRecord* previous = nullptr;
    float previousWeight = 0.0f;
    float blend[4] = {};
    float blendWeight = 0.0f;
    int overrideFlag = 0;
};

// What the renderer lights an entity with: the ambient colour and up to
// four directional lights (two of the current zone, two of the previous),
// or the override lights while an override runs.
struct ZoneLight {
    float colour[4];
    float direction[4];
};
struct ZoneLightList {
    static constexpr int kMaxLights = 4;
    int hasZone = 0;
    int count = 0;
    float ambient[4] = {};
    ZoneLight lights[kMaxLights] = {};
};

// Reads the zone record of the level stream (record type 16): a size word,
// the offset table and the zone records. Zones whose offset or plane list
// does not fit are refused with a log line; false when the record is
// malformed (the data is then left empty).
bool ZonesRead(ZoneData* zones, RwStream* stream);
// Frees the arrays and empties the data.
void ZonesFree(ZoneData* zones);
// Zone index of the data, none for an index out of range or a refused zone.
const ZoneRecord* ZoneAt(const ZoneData* zones, int index);
int ZonePlaneCount(const ZoneRecord* zone);

// Lists every zone in the sectors of the world it overlaps (up to 24 a
// sector) / takes the lists out again.
void ZonesAssignToSectors(const ZoneData* zones, RpWorld* world);
void ZonesClearFromSectors(const ZoneData* zones, RpWorld* world);
// The sector's zone list: the count and the indices, 0 without a list.
int SectorZoneList(const struct RpWorldSector* sector, int out[kZonesPerSector]);

bool ZoneContainsPoint(const ZoneRecord* zone, const RwV3d* point);

float ZoneTrackerSetZone(ZoneTracker* tracker, const ZoneRecord* zone);
void ZoneTrackerUpdate(ZoneTracker* tracker);
// The tracker of an entity, kept by its handle slot (a new entity in the
// slot starts with an empty one).
ZoneTracker* EntityZoneTracker(const GameEntity* entity);
// The zone of the entity's collision atomic's position, else the level's
// default zone (the level lighting), and its tracker advanced.
void EntityUpdateZone(GameEntity* entity);
// The zone of the level lighting, refreshed from the level's lights.
const ZoneRecord* DefaultZone();

void ZoneBlendForRender(const ZoneTracker* tracker, ZoneLightList* out);
// Kind 1 one override light (colour a, direction b), kind 2 a second one
// (colour c, direction d), lasting seconds; other kinds are ignored.
void SetZoneOverride(ZoneTracker* tracker, int kind, const float a[4], const float b[4], const float c[4],
                     const float d[4], float seconds);
void AppendZoneOverrideLights(ZoneLightList* out);
