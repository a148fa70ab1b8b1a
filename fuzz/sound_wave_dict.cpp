// A wave dictionary of arbitrary bytes: read, each wave mixed for a frame on
// a voice, destroyed. A dictionary comes exactly with the loaded status.

#include "input_balance.h"
#include "platform/rwa/rwa_mixer.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    int status = 0;
    RwaWaveDict* dict = RwaWaveDict::Read(data, size, &status);
    if ((dict != nullptr) != (status == kRwaStatusLoaded)) std::abort();
    if (!dict) return 0;
    std::int16_t frame[2 * kRwaFrameSamples];
    for (int i = 0; i < dict->Count() && i < 8; ++i) {
        RwaVirtualVoice* v = RwaVirtualVoiceCreate();
        RwaVirtualVoiceAttachWave(v, dict->Get(i));
        RwaVirtualVoiceSetLoop(v, (i & 1) != 0);
        RwaVirtualVoicePlay(v);
        RwaMixFrame(frame, nullptr);
    }
    if (dict->Get(dict->Count())) std::abort();
    RwaWaveDict::Destroy(dict);
    if (RwaPlayingVoiceCount() != 0) std::abort();  // its voices stopped with it
    RwaVirtualVoicesReset();
    return 0;
}
