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

// A sound bank as level data names it: the bank's id, the bank slot (0-5,
// -1 none) it loads into and the bank file number (-1 none). Clear sets
// every word to -1 (empty).
struct SoundBankRef {
    GodID id{0xFFFFFFFFu, 0xFFFFFFFFu};
    std::int32_t slot = -1;
    std::int16_t bank = -1;
    std::uint16_t spare = 0xFFFF;
    void Clear() { *this = SoundBankRef{}; }
    bool IsEmpty() const { return id.first == 0xFFFFFFFFu || id.second == 0xFFFFFFFFu || bank == -1 || slot == -1; }
};
static_assert(sizeof(SoundBankRef) == 16, "a bank reference is four words");

// The alias's wave in the loaded bank slots, or none.
AudioWave* AudioFindWave(const GodBasicSoundAlias* alias);
SoundBankRef* AudioReducedVolumeBankList();
