#pragma once
// Writes animation bank files (ANIMGRPS): a chunk of type 0x42A1 holding
// entries of named clips with their key frame blocks (the game's scheme
// 0x1142) and timed events. The descriptions take values in the game's
// units: rotations as quaternions, translations as floats, key times in
// 1/60 second ticks, event times in 1/120 second ticks. Each field can be
// overridden, so that tests and the fuzz seeds can write malformed banks.
// The format is documented in docs/formats.md.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace animwriter {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kBankChunk = 0x42A1;
constexpr std::uint32_t kGameScheme = 0x1142;
constexpr std::uint32_t kClipVersion = 0x101;

struct RotationKey {
    float x = 0, y = 0, z = 0, w = 1;  // written with w >= 0
    std::int16_t tick = 0;             // 1/60 second
};

struct TranslationKey {
    float x = 0, y = 0, z = 0;
    std::int16_t tick = 0;
};

// A rotation track that shares the keys of track `track` of the bank's
// entry `entry` (an earlier one); `count` is the key count it claims.
struct SharedTrack {
    std::uint32_t entry = 0;
    std::uint32_t track = 0;
    std::uint32_t count = 1;
};

struct RotationTrack {
    int node = 0;
    std::vector<RotationKey> keys;
    std::optional<SharedTrack> shared;
    std::optional<std::uint32_t> descriptor;  // written as it is instead
};

struct TranslationTrack {
    int node = 0;
    std::vector<TranslationKey> keys;
};

struct KeyBlock {
    int nodeCount = 1;
    int rootNode = 0;
    std::vector<RotationTrack> rotations;  // in node order
    std::vector<TranslationTrack> translations;
    // Overrides of the header's counts and masks (computed otherwise).
    std::optional<std::uint8_t> rotationCount;
    std::optional<std::uint8_t> translationCount;
    std::optional<std::uint64_t> rotationMask;
    std::optional<std::uint64_t> translationMask;
};

struct Event {
    std::uint16_t id = 0;
    std::int16_t tick = 0;  // 1/120 second
    std::uint32_t data[4] = {};
};

struct Clip {
    std::string name;
    float duration = 1.0f;  // seconds
    std::uint32_t flags = 0;
    std::uint32_t scheme = kGameScheme;
    std::uint32_t version = kClipVersion;
    KeyBlock keys;
    // Bytes written as the key frame block instead of `keys`.
    std::optional<Bytes> rawBlock;
    // The key frame block size word written instead of the block's size.
    std::optional<std::uint32_t> blockSizeWord;
    std::vector<Event> events;
    // The event count word written instead of the number of events.
    std::optional<std::uint32_t> eventCountWord;
    std::uint32_t keyFrameCount = 0;  // 0: the number of keys written
};

// An entry: a clip, or an entry chunk of another type (12 bytes).
struct Entry {
    std::optional<Clip> clip;
    std::uint32_t otherType = 0;
};

struct Bank {
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0;
    std::vector<Entry> entries;
    std::optional<std::int32_t> entryCount;  // written instead of the number of entries
    std::uint32_t chunkType = kBankChunk;
};

// The 16-bit float of a translation key (exponent e and mantissa m stand
// for 2^(e-8) × (1 + m/1024); too small a value is 0, too large the largest).
std::uint16_t HalfFromFloat(float value);
// The key frame block of the game's scheme.
Bytes WriteKeyBlock(const KeyBlock& block);
Bytes WriteBank(const Bank& bank);

// A clip of one node turning about y over its duration and moving along z:
// the handy fixture of the tests and seeds.
Clip TurningClip(const std::string& name, float seconds, int nodes = 1);
// A clip of one node going straight ahead (along z) by the distance over
// its duration, without turning; a distance of 0 stands still.
Clip StraightClip(const std::string& name, float seconds, float distance);

}  // namespace animwriter
