#pragma once
// The registry of interpolation schemes: each clip names the scheme that
// reads its key frame block and turns it into poses. At most 16 are
// registered, with distinct ids; the game registers its own (0x1142) at
// every game start, and engine start empties the registry first.

#include <cstdint>

class AnimInterpolator;
class GodStream;
struct RwMatrix;

struct AnimScheme {
    std::uint32_t id = 0;
    // The interpolator's pose into the local matrices of `count` nodes
    // (mode 1 mirrors the pose left to right).
    void (*apply)(const AnimInterpolator* interpolator, RwMatrix* locals, int count, int mode) = nullptr;
    // target := a blended toward b by factor.
    void (*interpolate)(AnimInterpolator* target, const AnimInterpolator* a, const AnimInterpolator* b,
                        float factor) = nullptr;
    // Evaluates the clip at the interpolator's time (only the root node when rootOnly).
    void (*evaluate)(AnimInterpolator* interpolator, bool rootOnly) = nullptr;
    void (*copy)(AnimInterpolator* target, const AnimInterpolator* source) = nullptr;
    // Reads a key frame block of size bytes; false on a short read.
    bool (*streamRead)(GodStream& stream, std::uint8_t* block, std::uint32_t size, std::uint32_t secondSize) = nullptr;
};

constexpr int kAnimMaxSchemes = 16;

// False when 16 are registered or the id is taken.
bool AnimSchemeRegister(const AnimScheme& scheme);
const AnimScheme* AnimSchemeFind(std::uint32_t id);
// Empties the registry; true.
bool AnimSchemesReset();
