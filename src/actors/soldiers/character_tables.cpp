/*
 * Holds the constant tables behind a character's fixed body speed, its hat's attach tag and the
 * reference skeleton of its head. Tables are written with readable keys, which are hashed to ids
 * once, on first use. FixedSpeed and HatTag then search those ids for the one given, while the row
 * functions give direct access by index. An id that isn't listed is an ordinary case: it has no
 * fixed speed, or gets the default hat tag.
 */
#include "actors/soldiers/character_tables.h"

#include "god/god_id.h"

namespace CharacterTables {

namespace {

// A speed of 1.0 isn't the same as having no row: it still fixes the pace, where an unlisted
// character gets a random one.
struct FixedSpeedRow {
    const char* key;
    float speed;
};

// The old, the wounded and the officers keep a steady pace.
// File-scope: constant tables (relocated pointers).
constexpr FixedSpeedRow kFixedSpeeds[kFixedSpeedRows] = {
    {"Characters+Officer+Colonel", 0.9f},    {"Characters+Officer+Major", 0.9f},
    {"Characters+Officer+Captain", 0.95f},   {"Characters+Officer+Lieutenant", 0.95f},
    {"Characters+Officer+Commissar", 0.9f},  {"Characters+Officer+General", 0.85f},
    {"Characters+Civilian+OldMan", 0.8f},    {"Characters+Civilian+OldWoman", 0.8f},
    {"Characters+Civilian+Farmer", 0.9f},    {"Characters+Civilian+Priest", 0.85f},
    {"Characters+Civilian+Doctor", 0.95f},   {"Characters+Civilian+Child", 1.1f},
    {"Characters+Wounded+Rifleman", 0.7f},   {"Characters+Wounded+Sergeant", 0.7f},
    {"Characters+Wounded+Partisan", 0.75f},  {"Characters+Prisoner+Pilot", 0.85f},
    {"Characters+Prisoner+Scientist", 0.8f}, {"Characters+Crew+Tanker", 1.0f},
    {"Characters+Crew+Driver", 1.0f},        {"Characters+Crew+Gunner", 1.0f},
    {"Characters+Guard+Sentry", 0.9f},       {"Characters+Guard+Dog+Handler", 1.0f},
};

// Parents must come before their children, because the offset walk in HeadBoneOffsets treats any
// parent index not below its bone as none.
constexpr HeadReferenceBone kHeadSkeleton[kHeadReferenceBones] = {
    {{0.0f, 0.0f, 0.0f}, -1},   // neck
    {{0.0f, 12.0f, 0.0f}, 0},   // head
    {{0.0f, -4.0f, 6.0f}, 1},   // jaw
};

// The order is part of the data: a key's row number alone decides its tag in HatTagOfRow, so a key
// inserted in the middle would shift the tags of all those after it.
constexpr const char* kHatKeys[kHatTagRows] = {
    "Characters+Hats+HT01", "Characters+Hats+HT02", "Characters+Hats+HT03", "Characters+Hats+HT04",
    "Characters+Hats+HT05", "Characters+Hats+HT06", "Characters+Hats+HT07", "Characters+Hats+HT08",
    "Characters+Hats+HT09", "Characters+Hats+HT10", "Characters+Hats+HT11", "Characters+Hats+HT12",
    "Characters+Hats+HT13", "Characters+Hats+HT14", "Characters+Hats+HT15", "Characters+Hats+HT16",
    "Characters+Hats+HT17", "Characters+Hats+HT18", "Characters+Hats+HT19", "Characters+Hats+HT20",
    "Characters+Hats+HT21", "Characters+Hats+HT22", "Characters+Hats+HT23", "Characters+Hats+HT24",
    "Characters+Hats+HT25", "Characters+Hats+HT26", "Characters+Hats+HT27", "Characters+Hats+HT28",
    "Characters+Hats+HT29", "Characters+Hats+HT30", "Characters+Hats+HT31", "Characters+Hats+HT32",
    "Characters+Hats+HT33", "Characters+Hats+HT34", "Characters+Hats+HT35",
};

// The ids of the keys, hashed once.
struct Ids {
    // Each id has the same index as its key, which lets a match here be used as a row of the
    // tables above.
    GodID fixed[kFixedSpeedRows];
    GodID hats[kHatTagRows];
    Ids() {
        for (int i = 0; i < kFixedSpeedRows; ++i) fixed[i] = GodNameToId(kFixedSpeeds[i].key);
        for (int i = 0; i < kHatTagRows; ++i) hats[i] = GodNameToId(kHatKeys[i]);
    }
};

const Ids& TableIds() {
    // File-scope: the ids of the constant tables, named once on first use.
    static const Ids ids;
    return ids;
}

}  // namespace

const char* FixedSpeedKey(int row) { return row >= 0 && row < kFixedSpeedRows ? kFixedSpeeds[row].key : nullptr; }
float FixedSpeedOfRow(int row) { return row >= 0 && row < kFixedSpeedRows ? kFixedSpeeds[row].speed : 1.0f; }
const char* HatKey(int row) { return row >= 0 && row < kHatTagRows ? kHatKeys[row] : nullptr; }

std::uint32_t HatTagOfRow(int row) {
    // Rows count from 0 and tags from 1. Row 11 gives n = 12 and the characters H, T, 1, 2 packed
    // from the high byte down, 0x48543132. Two digits hold tags up to 99.
    const int n = row + 1;
    return (static_cast<std::uint32_t>('H') << 24) | (static_cast<std::uint32_t>('T') << 16) |
           (static_cast<std::uint32_t>('0' + n / 10) << 8) | static_cast<std::uint32_t>('0' + n % 10);
}

// On false *speed keeps the caller's value. If two rows had the same id, the first would win.
bool FixedSpeed(GodID characterDef, float* speed) {
    if (characterDef.IsNone()) return false;
    for (int i = 0; i < kFixedSpeedRows; ++i) {
        if (TableIds().fixed[i] == characterDef) {
            *speed = kFixedSpeeds[i].speed;
            return true;
        }
    }
    return false;
}

std::uint32_t HatTag(GodID hatModel) {
    if (hatModel.IsNone()) return kDefaultHatTag;
    for (int i = 0; i < kHatTagRows; ++i)
        if (TableIds().hats[i] == hatModel) return HatTagOfRow(i);
    return kDefaultHatTag;
}

const HeadReferenceBone& HeadReference(int bone) {
    // An index out of range answers bone 0, so the reference returned is valid for any input.
    return kHeadSkeleton[bone >= 0 && bone < kHeadReferenceBones ? bone : 0];
}

}  // namespace CharacterTables
