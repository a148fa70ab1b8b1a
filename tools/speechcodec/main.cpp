// speechcodec: the game's speech codec on files.
//   speechcodec [--mode 0..3] [--vad] encode IN.wav OUT.sc3
//   speechcodec [--mode 0..3] decode IN.sc3 OUT.wav
//   speechcodec [--mode 0..3] [--vad] roundtrip IN.wav OUT.wav
//   speechcodec speech OUT.wav [--seconds S] [--seed N]   a speech-like test signal
// WAV files are PCM 16-bit mono 8000 Hz. --vad lists the frames the voice
// activity detector finds active. --mode is the codec's vector-unit mode
// (0: full effort, 1 to 3: reduced effort).

#include "speechcodec/sc3_file.h"
#include "speechcodec/speech_codec_tool.h"
#include "speechcodec/wav_file.h"
#include "speechsignal/speech_signal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Returns the exit status itself, so main can end with return Usage().
int Usage() {
    std::fprintf(stderr,
                 "usage: speechcodec [--mode 0..3] [--vad] encode IN.wav OUT.sc3\n"
                 "       speechcodec [--mode 0..3] decode IN.sc3 OUT.wav\n"
                 "       speechcodec [--mode 0..3] [--vad] roundtrip IN.wav OUT.wav\n"
                 "       speechcodec speech OUT.wav [--seconds S] [--seed N]\n");
    return 1;
}

// Prints to stderr and hands back exit status 1, the same as Usage, which keeps stdout for results
// alone.
int Fail(const std::string& message) {
    std::fprintf(stderr, "speechcodec: %s\n", message.c_str());
    return 1;
}

// The errors of SpeechToolReadFile already name the path, while those of WavParse do not, so the
// path is put in front only for a parse error.
bool ReadWav(const std::string& path, std::vector<std::int16_t>& samples, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!SpeechToolReadFile(path, bytes, error)) return false;
    if (!WavParse(bytes.data(), bytes.size(), samples, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Accepts text only when strtol consumes it whole: "3x" stops at the x and fails, and an empty
// string is caught by the *text test, since end then points at the terminator. out keeps its old
// value on failure, so defaults survive.
bool Number(const char* text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

// Options may stand anywhere on the command line. They are taken out first and what remains
// collects in args, whose length and first word then choose the command.
int main(int argc, char** argv) {
    long mode = 0;
    bool vad = false;
    double seconds = 4.0;
    long seed = 1;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mode") {
            // The bound is tested before ++i reads the value. The increment also consumes that
            // value, so the loop does not take it for a positional argument.
            if (i + 1 >= argc || !Number(argv[++i], 0, 3, mode)) return Fail("--mode takes 0 to 3");
        } else if (a == "--vad") {
            vad = true;
        } else if (a == "--seconds") {
            if (i + 1 >= argc) return Usage();
            seconds = std::strtod(argv[++i], nullptr);
            // Written as a negated range so that NaN, which fails every comparison, is refused
            // too. Text that is no number gives 0 from strtod and is refused by the lower bound.
            if (!(seconds > 0 && seconds <= 3600)) return Fail("--seconds takes a duration up to 3600");
        } else if (a == "--seed") {
            if (i + 1 >= argc || !Number(argv[++i], 0, 0x7FFFFFFF, seed)) return Fail("--seed takes a number");
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage();
        } else {
            args.push_back(a);
        }
    }
    std::string error;
    const int m = static_cast<int>(mode);
    if (args.size() == 2 && args[0] == "speech") {
        const SpeechSignal s = SpeechSignalReference(static_cast<std::uint32_t>(seed), seconds);
        // Cuts the reference to the duration asked for: 1.5 seconds keeps at most 12000 samples.
        // The min stops the end iterator from passing the signal's real end when that is shorter.
        std::vector<std::int16_t> samples(s.samples.begin(),
                                          s.samples.begin() + static_cast<long>(std::min<double>(seconds * 8000, static_cast<double>(s.samples.size()))));
        if (!SpeechToolWriteFile(args[1], WavBuild(samples), error)) return Fail(error);
        std::printf("%s: %zu samples\n", args[1].c_str(), samples.size());
        return 0;
    }
    if (args.size() != 3) return Usage();
    const std::string& command = args[0];
    if (command == "encode" || command == "roundtrip") {
        std::vector<std::int16_t> samples;
        std::vector<std::uint8_t> frames, active;
        if (!ReadWav(args[1], samples, error)) return Fail(error);
        // A null pointer in place of active leaves the detector unattached, so without --vad the
        // encoder runs without it.
        if (!SpeechToolEncode(samples, m, frames, vad ? &active : nullptr, error)) return Fail(error);
        if (command == "encode") {
            if (!SpeechToolWriteFile(args[2], Sc3Build(frames), error)) return Fail(error);
        } else {
            // The roundtrip hands the encoder's frames straight to the decoder in memory, with the
            // same mode and no .sc3 container between them.
            std::vector<std::int16_t> decoded;
            if (!SpeechToolDecode(frames, m, decoded, error)) return Fail(error);
            if (!SpeechToolWriteFile(args[2], WavBuild(decoded), error)) return Fail(error);
        }
        // The runs are printed only once the output file is written, as a failure above has
        // already returned.
        if (vad) std::fputs(SpeechToolActiveRuns(active).c_str(), stdout);
        std::printf("%s: %zu frames\n", args[2].c_str(), frames.size() / 8);
        return 0;
    }
    if (command == "decode") {
        // Only SpeechToolEncode fills the activity list, so the option is refused before the input
        // is opened.
        if (vad) return Fail("--vad needs the encoder (encode or roundtrip)");
        std::vector<std::uint8_t> bytes, frames;
        if (!SpeechToolReadFile(args[1], bytes, error)) return Fail(error);
        if (!Sc3Parse(bytes.data(), bytes.size(), frames, error)) return Fail(args[1] + ": " + error);
        std::vector<std::int16_t> decoded;
        if (!SpeechToolDecode(frames, m, decoded, error)) return Fail(error);
        if (!SpeechToolWriteFile(args[2], WavBuild(decoded), error)) return Fail(error);
        std::printf("%s: %zu samples\n", args[2].c_str(), decoded.size());
        return 0;
    }
    // Reached with three arguments whose first is no known command.
    return Usage();
}
