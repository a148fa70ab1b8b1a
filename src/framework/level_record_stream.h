#pragma once
// The level record stream (LEVEL.RWS, SECTIONS\S_n.RWS and game data kind 19):
// records of {type u32, payload size u32, payload}, ended by a type 11 with
// no size word or by the end of the stream. Also the level's spline table.

#include <cstdint>

class SplinePath;
struct RwStream;

enum LevelRecordType : std::uint32_t {
    eLevelRecordWorld = 0,
    eLevelRecordAlphaWorld = 1,
    eLevelRecordCollisionWorld = 2,
    eLevelRecordExtraWorld = 3,
    eLevelRecordTexDictionary = 4,
    eLevelRecordUvAnimDictionary = 5,
    eLevelRecordLevelTexDictionary = 6,
    eLevelRecordVisibility = 7,
    eLevelRecordSkyWorld = 8,
    eLevelRecordSkyAlphaWorld = 9,
    eLevelRecordSkyTexDictionary = 10,
    eLevelRecordEnd = 11,
    eLevelRecordSplitMemory = 13,
    eLevelRecordVisibilityEnd = 14,
    eLevelRecordCloneClump = 15,
    eLevelRecordZones = 16,
    eLevelRecordAnimTexDictionary = 17,
    eLevelRecordAnimTextureDefs = 18,
    eLevelRecordSkyExtraWorld = 19,
};

// Who the records belong to: the header of a game data record of kind 19.
struct LevelRecordContext {
    std::uint32_t kind = 19;
    std::int32_t sectionId = 0;
    std::uint32_t length = 0;
    const char* source = "level records";  // for log lines
};

// A payload larger than this is refused as malformed.
constexpr std::uint32_t kMaxLevelRecordPayload = 0x2000000;

// The slot index (0 to 3, or the level slot's) that the last section record
// filled, or -1. failed (when given) is set when the stream was malformed or
// the level memory could not be had, cleared otherwise.
int LevelRecordLoop(RwStream* stream, const LevelRecordContext& context, bool* failed = nullptr);

void LevelDataInit();
void LevelDataRestart();
void LevelDataShutdown();

// The level's spline paths by index (the level objects own them).
constexpr int kLevelSplineCount = 256;
// The path's index, or -1 when the table is full.
int SplineRegister(SplinePath* path);
// A path that goes leaves its place empty (nothing else moves).
void SplineUnregister(int index, const SplinePath* path);
SplinePath* LevelSpline(int index);
int LevelSplineCount();
