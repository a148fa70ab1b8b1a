#pragma once
// Sound banks as sound aliases reach them: the wave of a basic alias, and
// the level's list of banks played at reduced volume.
// (Placeholder: banks are not loaded yet. An alias that a bank listed in a
// slot has that slot's wave.)

#include "god/god_id.h"

#include <cstdint>

class GodBasicSoundAlias;

constexpr int kSoundBankSlots = 6;
constexpr int kReducedVolumeBanks = 10;

struct AudioWave {
    int bankSlot;
};

// A bank reference of the level's sound bank selector.
struct SoundBankRef {
    GodID id;
    std::int32_t bankNumber = -1;
    std::int32_t spare = 0;

    void Clear() { *this = SoundBankRef{}; }
};

// The alias's wave in the loaded bank slots, or none.
AudioWave* AudioFindWave(const GodBasicSoundAlias* alias);
SoundBankRef* AudioReducedVolumeBankList();
