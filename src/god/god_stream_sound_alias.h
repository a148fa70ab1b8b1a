#pragma once
// Type 42: a sound alias played from a stream container on one of the
// sound layer's three stream channels.

#include "god/god_sound_alias.h"

#include <cstdint>

class GodStreamSoundAlias final : public GodSoundAlias {
public:
    static constexpr int kType = 42;
    explicit GodStreamSoundAlias(GodID assetId) : GodSoundAlias(assetId) {}

    // The level record: values requested by reference.
    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // Lets go of the channel that last started it.
    void Release() override;
    int GetType() const override { return kType; }
    // Starts (or keeps) the stream: answers the stream mark, or none.
    SoundPlayResult Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType, const RwV3d* position,
                         int steal, int noFade) override;
    // The asset set form: nine words, then variant records that are passed over.
    int ReadSet(GodStream& stream, const GodRecordHeader& header);

    std::uint32_t duck = 0;  // ducks the other sounds while it plays
    std::uint32_t loop = 0;
    std::uint32_t volume = 100;  // percent
    std::uint32_t duckPercent = 0;
    std::uint32_t streamSlot = 0;     // channel 0 to 2
    std::int32_t streamNumber = -1;   // into the stream locate table
    std::uint32_t further[2] = {0, 0};  // read by the stream channel
};
