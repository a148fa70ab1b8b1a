#pragma once
// Writes the bodies of the four animation map records of the game object
// database: the hit/death map (type 18), the performance map (16), the scene
// map (24) and the transition map (41).

#include "animwriter/anim_bank_writer.h"

#include <array>
#include <optional>
#include <utility>
#include <cstdint>
#include <vector>

namespace animwriter {

struct HitDeathEntryDesc {
    // Six fixed key bytes, or six groups of allowed values.
    std::vector<std::uint8_t> pattern;
    std::array<std::int16_t, 4> results{};
    std::optional<std::uint32_t> patternLength;  // written instead of the pattern's size
};
// The groups' pattern bytes: each group's count, then its values.
std::vector<std::uint8_t> HitDeathGroups(const std::array<std::vector<std::uint8_t>, 6>& groups);
Bytes WriteHitDeathMap(const std::vector<HitDeathEntryDesc>& entries);

struct PerformanceEntryDesc {
    std::array<std::uint8_t, 6> key{};
    // Pairs by index 0 to 34; an a of -1 is absent.
    std::vector<std::pair<int, std::array<std::int16_t, 2>>> pairs;
};
Bytes WritePerformanceMap(const std::vector<PerformanceEntryDesc>& entries);

struct SceneEntryDesc {
    std::int16_t key0 = 0, key1 = 0, value0 = 0, value1 = 0;
};
Bytes WriteSceneMap(const std::vector<SceneEntryDesc>& entries);

struct TransitionRecordDesc {
    std::uint8_t percent = 0;
    std::vector<std::uint32_t> words;  // the further words
};
struct TransitionSubDesc {
    std::int16_t k0 = 0, k1 = 0, k2 = 0;
    std::vector<TransitionRecordDesc> records;
};
struct TransitionEntryDesc {
    std::uint32_t key = 0;  // list C: low byte first key byte, next byte the second
    std::vector<TransitionSubDesc> subs;
};
Bytes WriteTransitionMap(const std::vector<TransitionEntryDesc>& a, const std::vector<TransitionEntryDesc>& b,
                         const std::vector<TransitionEntryDesc>& c);

}  // namespace animwriter
