// An alias definition file of arbitrary bytes in bank slot 0, read as a
// bank load reads it and unloaded again: every alias it made goes with the
// slot, and nothing is left behind.

#include "audio/audio_banks.h"
#include "audio/sound_alias_player.h"
#include "audio/sound_layer.h"
#include "core/settings_record.h"
#include "fuzz_disc.h"
#include "god/god_database.h"
#include "god/god_string_pool.h"
#include "input_balance.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool Start() {
    RwLogSetSink([](const char*) {});
    if (!RwEngineInit(nullptr, 0, 0x10000)) return false;
    const RwEngineOpenParams params{0};
    if (!RwEngineOpen(&params) || !RwEngineStart()) return false;
    FuzzDiscRoot();
    ProfileDefaults();
    SetSoundAliasPlayer(&GetAudioSoundAliasPlayer());
    GodAssetPoolsInit();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    FuzzDiscWrite("SB_AGD/0_29/ENGLISH/PS2_0007.AGD", data, size);
    const int strings = GodAssetStringFreeCount();
    const InputBalance balance;
    SoundBankRef ref;
    ref.id = GodID{0xBA, 7};
    ref.slot = 0;
    ref.bank = 7;
    AudioSetLanguages(static_cast<int>(size % 15));
    AudioReadAliasFile(ref);
    AudioUnloadSoundBank(0);
    if (GodAssetStringFreeCount() != strings) std::abort();  // subtitles went with their aliases
    return 0;
}
