#pragma once
// The bank list that the sound bank selector and the sound bank trigger
// read from their attribute 0: regular banks and ambient banks (slot 99,
// stored with the ambient slot 5), and after the entries the level's three
// loop aliases.

#include "audio/audio_banks.h"
#include "god/god_id.h"

#include <cstdint>

constexpr int kRegularBankRefs = 6;
constexpr int kAmbientBankRefs = 10;
constexpr std::int32_t kAmbientEntrySlot = 99;

struct SoundBankListRead {
    int regular = 0;
    int ambient = 0;
    bool hasLoops = false;
    GodID loops[3];
};

// Clears both tables, then fills them from the payload; entries past the
// payload, past six regular or ten ambient ones, and with a slot outside
// 0-5 (other than 99 and the empty -1) are dropped. With a 16-bit count
// (the trigger's form) its low half is read as a signed number and a
// negative one reads nothing.
SoundBankListRead ReadSoundBankList(const std::uint8_t* payload, std::uint32_t size, bool shortCount,
                                    SoundBankRef regular[kRegularBankRefs], SoundBankRef ambient[kAmbientBankRefs]);

// One step of the loading bar for a bank (step kind 5).
void SoundBankLoadingStep();
