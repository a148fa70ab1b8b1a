/*
 * Runs the speech codec over whole buffers and supplies the file access around it. Encoding cuts
 * samples into blocks of 160 and turns each into 8 bytes; decoding reverses this in two halves per
 * frame. Both set the codec's mode before creating a handle, keep that one handle for the whole
 * signal so that frames go through it in order, and destroy it on success and on a failed frame
 * alike. Failures come back as false with a message in error.
 */
#include "speechcodec/speech_codec_tool.h"

#include "voice/speech_codec.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

std::string CodeText(const char* what, int code) { return std::string(what) + " failed with code " + std::to_string(code); }

}  // namespace

// A failure of the mode or of the creation returns before frames and active are touched. A failure
// inside the loop leaves them at full size with the later entries zero, so callers must go by the
// result and not by the size.
bool SpeechToolEncode(const std::vector<std::int16_t>& samples, int mode, std::vector<std::uint8_t>& frames,
                      std::vector<std::uint8_t>* active, std::string& error) {
    int rc = SpeechCodecSetVectorUnitMode(mode);
    if (rc != eSpeechOk) {
        error = "mode " + std::to_string(mode) + " is not 0 to 3";
        return false;
    }
    SpeechCodecHandle* enc = nullptr;
    if ((rc = SpeechEncoderCreate(&enc)) != eSpeechOk) {
        error = CodeText("creating the encoder", rc);
        return false;
    }
    if (active) {
        SpeechVadAttach(enc);
        SpeechVadSetHangover(enc, 800);
        SpeechVadSetThreshold(enc, 175);
    }
    // Rounds up to whole frames: 160 samples make 1 frame, 161 make 2 and none make 0.
    const std::size_t count = (samples.size() + 159) / 160;
    frames.assign(count * 8, 0);
    if (active) active->assign(count, 0);
    std::int16_t block[160];
    // The loop stops at the first error but does not return, so that the detach and destroy below
    // still run.
    for (std::size_t f = 0; f < count && rc == eSpeechOk; ++f) {
        for (std::size_t i = 0; i < 160; ++i) block[i] = f * 160 + i < samples.size() ? samples[f * 160 + i] : 0;
        SpeechStream s{};
        s.samples = block;
        s.bytes = frames.data() + f * 8;
        s.length = 8;
        rc = SpeechEncode(enc, &s);
        std::uint16_t on = 0;
        // The detector is asked after each frame is encoded. A failed query leaves the entry at 0
        // and does not fail the encoding, since its code is not kept in rc.
        if (active && SpeechVadIsActive(enc, &on) == eSpeechOk) (*active)[f] = on ? 1 : 0;
    }
    if (active) SpeechVadDetach(enc);
    SpeechEncoderDestroy(&enc);
    if (rc != eSpeechOk) error = CodeText("encoding", rc);
    return rc == eSpeechOk;
}

bool SpeechToolDecode(const std::vector<std::uint8_t>& frames, int mode, std::vector<std::int16_t>& samples,
                      std::string& error) {
    int rc = SpeechCodecSetVectorUnitMode(mode);
    if (rc != eSpeechOk) {
        error = "mode " + std::to_string(mode) + " is not 0 to 3";
        return false;
    }
    SpeechCodecHandle* dec = nullptr;
    if ((rc = SpeechDecoderCreate(&dec)) != eSpeechOk) {
        error = CodeText("creating the decoder", rc);
        return false;
    }
    // Bytes beyond the last whole frame are ignored.
    const std::size_t count = frames.size() / 8;
    samples.assign(count * 160, 0);
    for (std::size_t f = 0; f < count && rc == eSpeechOk; ++f) {
        SpeechStream s{};
        s.bytes = const_cast<std::uint8_t*>(frames.data() + f * 8);
        s.length = 8;
        // Each frame takes two decoder calls of 80 samples over the same 8 bytes. Only the output
        // pointer moves: frame 3 is written at 480 and then at 560.
        for (int half = 0; half < 2 && rc == eSpeechOk; ++half) {
            s.samples = samples.data() + f * 160 + 80 * half;
            rc = SpeechDecode(dec, &s);
        }
    }
    SpeechDecoderDestroy(&dec);
    if (rc != eSpeechOk) error = CodeText("decoding", rc);
    return rc == eSpeechOk;
}

std::string SpeechToolActiveRuns(const std::vector<std::uint8_t>& active) {
    std::string out;
    for (std::size_t f = 0; f < active.size(); ++f) {
        // Only the first frame of a run gets past this test; the others have an active frame
        // before them.
        if (!active[f] || (f > 0 && active[f - 1])) continue;
        std::size_t end = f;
        while (end + 1 < active.size() && active[end + 1]) ++end;
        char line[96];
        // The frame numbers are inclusive while the end time is that of the following frame's
        // start: frames 5 to 9 print as 0.10-0.20 s at 20 ms each.
        std::snprintf(line, sizeof line, "frames %zu-%zu (%.2f-%.2f s)\n", f, end, static_cast<double>(f) * 0.02,
                      static_cast<double>(end + 1) * 0.02);
        out += line;
    }
    return out;
}

bool SpeechToolReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // Replaces what out held. An empty file is a success with no bytes.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool SpeechToolWriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This one check covers opening, writing and flushing, because a stream that failed earlier
    // stays failed. The file was truncated on opening, so a failed write does not keep the old
    // contents.
    if (!out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
