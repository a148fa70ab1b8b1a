#include "audio/audio_banks.h"

#include "god/god_basic_sound_alias.h"

namespace {

AudioWave g_slotWaves[kSoundBankSlots] = {{0}, {1}, {2}, {3}, {4}, {5}};
SoundBankRef g_reducedVolumeBanks[kReducedVolumeBanks];

}  // namespace

AudioWave* AudioFindWave(const GodBasicSoundAlias* alias) {
    if (!alias) return nullptr;
    for (const GodBasicSoundAlias::BankEntry& bank : alias->banks) {
        if (bank.slot >= 0 && bank.slot < kSoundBankSlots) return &g_slotWaves[bank.slot];
    }
    return nullptr;
}

SoundBankRef* AudioReducedVolumeBankList() { return g_reducedVolumeBanks; }
