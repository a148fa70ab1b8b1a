#pragma once
// The campaign's forms of level-object steps: a sound the anim-pack
// triggers never play, and the ambient bank the sound-bank selector loads
// after its level banks, a different one after each restart.

#include "god/god_id.h"

struct SoundBankRef;

namespace SinglePlayer {

inline constexpr GodID kSilentAnimPackSound{0x756CB864u, 0x185BB351u};

// From entry (restart count mod 10) on, cyclically, the first entry whose
// id words are not both -1 is loaded; none when every entry is empty.
void LoadAmbientBank(const SoundBankRef* ambient, int count);
// The entry that LoadAmbientBank loads after that many restarts; -1 none.
int AmbientBankEntry(const SoundBankRef* ambient, int count, unsigned restarts);

}  // namespace SinglePlayer
