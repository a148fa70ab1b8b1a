// speechsignal: what a listener heard of a spoken test signal.
//   speechsignal heard SEED SECONDS HEARD.wav [--from SECONDS]
// The spoken signal is the reference of `speechcodec speech --seed SEED
// --seconds SECONDS`; HEARD.wav (16-bit mono 8000 Hz) is what came out of
// a headset. Prints the delay that lines the two up and the pitch and level
// figures of the heard signal against the spoken one; exits 0 when it was
// heard (pitch within 5 % on most voiced frames, level within 3 dB), 1 when
// not, 2 on bad arguments or an unreadable file.

#include "platform/headset/headset_wav.h"
#include "speechsignal/heard_utterances.h"
#include "speechsignal/speech_quality.h"
#include "speechsignal/speech_signal.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: speechsignal heard SEED SECONDS HEARD.wav [--from SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::printf("usage: speechsignal heard SEED SECONDS HEARD.wav [--from SECONDS]\n");
        return 0;
    }
    double from = 0;
    if (args.size() == 6 && args[4] == "--from") {
        char* end = nullptr;
        from = std::strtod(args[5].c_str(), &end);
        if (!end || *end || from < 0 || from > 3600) return Usage();
        args.resize(4);
    }
    if (args.size() != 4 || args[0] != "heard") return Usage();
    char* end = nullptr;
    const unsigned long seed = std::strtoul(args[1].c_str(), &end, 10);
    if (!end || *end) return Usage();
    const double seconds = std::strtod(args[2].c_str(), &end);
    if (!end || *end || seconds <= 0 || seconds > 600) return Usage();
    std::ifstream in(args[3], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "speechsignal: cannot read %s\n", args[3].c_str());
        return 2;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HeadsetWavData wav;
    std::string error;
    if (!HeadsetWavParse(bytes.data(), bytes.size(), wav, error)) {
        std::fprintf(stderr, "speechsignal: %s: %s\n", args[3].c_str(), error.c_str());
        return 2;
    }
    std::vector<std::int16_t> heard(wav.bytes / 2);
    for (std::size_t i = 0; i < heard.size(); ++i)
        heard[i] = static_cast<std::int16_t>(bytes[wav.offset + 2 * i] | bytes[wav.offset + 2 * i + 1] << 8);
    // Heard from `from` seconds of the heard file on (a listener that
    // started earlier than the talker).
    const std::size_t skip = static_cast<std::size_t>(from * kSpeechSignalRate);
    if (skip < heard.size()) heard.erase(heard.begin(), heard.begin() + static_cast<long>(skip));
    const SpeechSignal spoken = SpeechSignalReference(static_cast<std::uint32_t>(seed), seconds);
    const std::vector<HeardUtterance> heardParts = SpeechHeardUtterances(spoken, heard, 10L * kSpeechSignalRate);
    double within = 0, level = 0;
    long voiced = 0, active = 0;
    for (const HeardUtterance& u : heardParts) {
        const SpeechQuality& q = u.quality;
        within += q.f0Within5 * q.voicedFrames;
        voiced += q.voicedFrames;
        level += q.levelMedianDb * q.activeFrames;
        active += q.activeFrames;
        std::printf("  spoken at %.2f s (%.2f s): delay %d ms, F0 within 5%% on %.3f of %d voiced frames "
                    "(median error %.4f), level %.2f dB, %ld frames in output gaps\n",
                    static_cast<double>(u.firstFrame) * kSpeechSignalFrame / kSpeechSignalRate,
                    static_cast<double>(u.frames) * kSpeechSignalFrame / kSpeechSignalRate,
                    q.delay * 1000 / kSpeechSignalRate, q.f0Within5, q.voicedFrames, q.f0MedianError, q.levelMedianDb,
                    u.gapFrames);
    }
    const double share = voiced ? within / static_cast<double>(voiced) : 0;
    const double meanLevel = active ? level / static_cast<double>(active) : 99;
    const bool ok = voiced > 0 && share >= 0.85 && meanLevel <= 3.0;
    std::printf("%s: F0 within 5%% on %.3f of %ld voiced frames, level %.2f dB\n", ok ? "heard" : "not heard", share,
                voiced, meanLevel);
    return ok ? 0 : 1;
}
