/*
 * Picks one sound bank out of an ambient list and loads it, with the restart count setting where
 * the search begins.
 */
#include "singleplayer/levelobjects/level_object_forms.h"

#include "audio/audio_banks.h"
#include "framework/run_state.h"
#include "levelobjects/sound/level_sound.h"

namespace SinglePlayer {

int AmbientBankEntry(const SoundBankRef* ambient, int count, unsigned restarts) {
    if (!ambient || count <= 0) return -1;
    // The modulo is taken unsigned, so a huge restart count cannot give a negative index; 12
    // restarts with 10 entries begin at entry 2.
    const int first = static_cast<int>(restarts % static_cast<unsigned>(count));
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % count;
        const GodID& id = ambient[i].id;
        if (id.first != 0xFFFFFFFFu || id.second != 0xFFFFFFFFu) return i;
    }
    return -1;
}

void LoadAmbientBank(const SoundBankRef* ambient, int count) {
    const int entry = AmbientBankEntry(ambient, count, RestartCount);
    if (entry >= 0) GetLevelSound().LoadSoundBank(ambient[entry], 0);
}

}  // namespace SinglePlayer
