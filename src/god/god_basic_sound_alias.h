#pragma once
// Type 25: one wave of a sound bank. The sound layer's bank loader creates
// these from the alias definition files and fills their fields.

#include "god/god_sound_alias.h"

#include <cstdint>

class GodBasicSoundAlias final : public GodSoundAlias {
public:
    static constexpr int kType = 25;
    // The id of an alias whose bank entry is free.
    static constexpr GodID kNoBank{1, 1};

    struct BankEntry {
        GodID bank = kNoBank;
        std::int32_t wave = -1;  // index in the bank's wave dictionary; -1: the entry is free
    };

    explicit GodBasicSoundAlias(GodID assetId) : GodSoundAlias(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override { return 1; }
    void Release() override;
    int GetType() const override { return kType; }
    SoundPlayResult Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType, const RwV3d* position,
                         int steal, int noFade) override;
    // Records a bank that lists the alias (at most two are kept); a bank of
    // the sound layer's reduced-volume list turns the volume down.
    virtual void AddBank(GodID bankId, std::int32_t waveIndex, bool reducedVolumeBank);

    // Read by the sound layer.
    std::uint8_t volumeVariation = 0;
    std::uint8_t duck = 0;
    std::uint8_t duckPercent = 0;
    std::uint8_t loop = 0;
    std::uint8_t playChance = 0;
    std::uint8_t volume = 0;  // percent
    std::uint8_t category = 0;
    std::uint8_t heardByAI = 0;
    std::uint8_t instantNoise = 0;  // 1: the noise is reported once; 0: it lasts with the voice
    std::uint8_t noiseKind = 0;     // 0 gives noise kind 2, else kind 1
    std::uint8_t bankCount = 0;
    std::uint8_t reducedVolume = 0;
    std::uint16_t baseFrequency = 0;
    std::uint16_t hearingRange = 0;
    std::uint16_t pitch = 0;
    std::uint16_t pitchVariation = 0;
    std::uint16_t nearDistance = 0;
    std::uint16_t farDistance = 0;
    char* subtitle = nullptr;  // a database string, or none
    BankEntry banks[2];
};
