/*
 * Plays a loaded sub-alias with a chance that follows its weight, by summing the weights and then
 * walking them again.
 */
#include "god/god_weighted_sound_alias.h"

#include "platform/rw/rp_random.h"

#include <cstdint>

namespace {

// Weights below 0 count as 0.
std::int64_t WeightOf(std::uint32_t value) {
    auto w = static_cast<std::int32_t>(value);
    return w > 0 ? w : 0;
}

}  // namespace

SoundPlayResult GodWeightedSoundAlias::Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType,
                                            const RwV3d* position, int steal, int noFade) {
    // 64 bits keep the sum of many large 32-bit weights from overflowing.
    std::int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        if (LoadedSubAlias(i)) total += WeightOf(values[i]);
    }
    if (total <= 0) return SoundPlayResult::None();
    std::int64_t r = (RpRandom() % 100001u) % total;
    for (int i = 0; i < count; ++i) {
        GodSoundAlias* sub = LoadedSubAlias(i);
        if (!sub) continue;
        // With weights 5, 0 and 3 and r at 6, r goes to 1, 1 and -2, so the third plays. A weight
        // of 0 can't turn r negative.
        r -= WeightOf(values[i]);
        if (r < 0) return GodPlaySubAlias(sub, manager, source, noiseType, position, steal, noFade);
    }
    return SoundPlayResult::None();
}
