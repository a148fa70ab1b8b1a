/*
 * Checks the speech codec's two file formats in memory and then its program from end to end. The
 * format tests build a file, parse it back, and damage one part at a time to see that the right
 * complaint comes out. The command tests run the program in a fresh temporary folder and read its
 * results through the same library, so the two must agree. Sound is 16-bit mono at 8000 Hz, and
 * 160 samples become one frame of 8 bytes.
 */
#include "speechcodec/sc3_file.h"
#include "speechcodec/speech_codec_tool.h"
#include "speechcodec/wav_file.h"
#include "speechsignal/speech_signal.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SpeechcodecCommand : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "speechcodec-XXXXXX").string();
        // mkdtemp writes the real name over the six X's, so the string must be writable and can be
        // used as the path only after this succeeds.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    CommandResult Run(const std::string& args) { return RunBuiltProgram("speechcodec", args, dir.string()); }
    // A failed assertion here leaves only this helper; the calling test is marked as failed but
    // carries on.
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::string error;
        ASSERT_TRUE(SpeechToolWriteFile((dir / name).string(), bytes, error)) << error;
    }
    std::vector<std::uint8_t> Read(const std::string& name) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        // An ASSERT cannot be used in a function that returns a value, so a failed read is
        // recorded and the caller gets whatever bytes there are.
        EXPECT_TRUE(SpeechToolReadFile((dir / name).string(), bytes, error)) << error;
        return bytes;
    }

    fs::path dir;
};

// Stores the value low byte first and does not grow the vector, so at + 4 must be within its size.
// 44100, or 0xAC44, is stored as 44 AC 00 00 in hex.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TEST(SpeechcodecFiles, WavRoundTripsAndRefusesOtherFormats) {
    // The values take in both ends of the 16-bit range and both signs, where a wrong conversion
    // would show.
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234};
    const std::vector<std::uint8_t> wav = WavBuild(samples);
    // The header takes 44 bytes and the six samples two bytes each.
    ASSERT_EQ(wav.size(), 44u + 12u);
    std::vector<std::int16_t> back;
    std::string error;
    ASSERT_TRUE(WavParse(wav.data(), wav.size(), back, error)) << error;
    EXPECT_EQ(back, samples);

    // Every case breaks one thing and leaves the rest valid, so that the parser gets as far as the
    // check meant. A data size of 11 still fits in the 12 bytes present and fails only for being
    // odd, while 1000 fails for length. The case without data also sets the RIFF size to 28, which
    // is 36 less 8, or the parser would stop at the wrong size first.
    struct Case {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&);
        const char* message;
    } cases[] = {
        {"stereo", [](std::vector<std::uint8_t>& b) { b[22] = 2; }, "only PCM 16-bit mono 8000 Hz"},
        {"44100 Hz", [](std::vector<std::uint8_t>& b) { Put32(b, 24, 44100); }, "44100 Hz"},
        {"8 bits", [](std::vector<std::uint8_t>& b) { b[34] = 8; }, "8 bits"},
        {"float", [](std::vector<std::uint8_t>& b) { b[20] = 3; }, "format 3"},
        {"byte rate", [](std::vector<std::uint8_t>& b) { Put32(b, 28, 8000); }, "byte rate"},
        {"data past the end", [](std::vector<std::uint8_t>& b) { Put32(b, 40, 1000); }, "runs past the end"},
        {"riff past the end", [](std::vector<std::uint8_t>& b) { Put32(b, 4, 0xFFFFFFF0u); }, "runs past the end"},
        {"odd data", [](std::vector<std::uint8_t>& b) { Put32(b, 40, 11); }, "not whole 16-bit samples"},
        {"short format", [](std::vector<std::uint8_t>& b) { Put32(b, 16, 8); }, "too short"},
        {"no wave", [](std::vector<std::uint8_t>& b) { b[8] = 'X'; }, "not a WAV file"},
        {"truncated", [](std::vector<std::uint8_t>& b) { b.resize(20); }, "runs past the end"},
        {"no data", [](std::vector<std::uint8_t>& b) { b.resize(36); Put32(b, 4, 28); }, "no data chunk"},
    };
    for (const Case& c : cases) {
        // A new copy for each case keeps the damage from adding up.
        std::vector<std::uint8_t> bad = wav;
        c.spoil(bad);
        EXPECT_FALSE(WavParse(bad.data(), bad.size(), back, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // Other chunks before the data are skipped, odd ones with their pad byte.
    std::vector<std::uint8_t> extra(wav.begin(), wav.begin() + 36);
    // The chunk claims 3 bytes and is followed by one pad byte. A parser that moved on by 3 would
    // look for the data chunk one byte too early.
    const std::uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    extra.insert(extra.end(), list, list + sizeof list);
    extra.insert(extra.end(), wav.begin() + 36, wav.end());
    // The inserted chunk is 12 bytes, so the file grows from 56 to 68 and the RIFF size, which
    // leaves out the first 8, becomes 60.
    Put32(extra, 4, static_cast<std::uint32_t>(extra.size() - 8));
    ASSERT_TRUE(WavParse(extra.data(), extra.size(), back, error)) << error;
    EXPECT_EQ(back, samples);
}

TEST(SpeechcodecFiles, Sc3HeaderCountsTheFrames) {
    std::vector<std::uint8_t> frames(24);
    // Every byte differs, so a lost, repeated or shifted byte shows up in the comparison.
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<std::uint8_t>(i);
    const std::vector<std::uint8_t> file = Sc3Build(frames);
    ASSERT_EQ(file.size(), 12u + 24u);
    // The length is given because the header has zero bytes in it. After the magic come version 1
    // and the count, 24 / 8 = 3, low byte first.
    EXPECT_EQ(0, std::memcmp(file.data(), "SC3F\x01\x00\x00\x00\x03\x00\x00\x00", 12));
    std::vector<std::uint8_t> back;
    std::string error;
    ASSERT_TRUE(Sc3Parse(file.data(), file.size(), back, error)) << error;
    EXPECT_EQ(back, frames);
    // The count and the length must agree exactly. A count of 2 stands for 16 bytes instead of 24,
    // one extra byte makes 25, and a file cut to 11 bytes does not even hold the 12-byte header.
    struct Case {
        const char* what;
        void (*spoil)(std::vector<std::uint8_t>&);
        const char* message;
    } cases[] = {
        {"magic", [](std::vector<std::uint8_t>& b) { b[0] = 's'; }, "not an .sc3 file"},
        {"version", [](std::vector<std::uint8_t>& b) { b[4] = 2; }, "unsupported .sc3 version 2"},
        {"spare", [](std::vector<std::uint8_t>& b) { b[6] = 1; }, "unsupported"},
        {"count too big", [](std::vector<std::uint8_t>& b) { Put32(b, 8, 0xFFFFFFFFu); }, "does not match"},
        {"count too small", [](std::vector<std::uint8_t>& b) { b[8] = 2; }, "does not match the 24 bytes"},
        {"trailing byte", [](std::vector<std::uint8_t>& b) { b.push_back(0); }, "does not match"},
        {"short", [](std::vector<std::uint8_t>& b) { b.resize(11); }, "not an .sc3 file"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = file;
        c.spoil(bad);
        EXPECT_FALSE(Sc3Parse(bad.data(), bad.size(), back, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // No frames at all is a valid file. The vector was used by the parses above and must come back
    // empty.
    const std::vector<std::uint8_t> empty = Sc3Build({});
    EXPECT_TRUE(Sc3Parse(empty.data(), empty.size(), back, error));
    EXPECT_TRUE(back.empty());
}

TEST_F(SpeechcodecCommand, EncodesDecodesAndRoundTrips) {
    ASSERT_EQ(Run("speech talk.wav --seconds 2 --seed 3").status, 0);
    std::vector<std::int16_t> talk;
    std::string error;
    const std::vector<std::uint8_t> wav = Read("talk.wav");
    ASSERT_TRUE(WavParse(wav.data(), wav.size(), talk, error)) << error;
    // Two seconds at 8000 samples a second.
    ASSERT_EQ(talk.size(), 16000u);

    const CommandResult enc = Run("--vad encode talk.wav talk.sc3");
    ASSERT_EQ(enc.status, 0) << enc.out;
    EXPECT_NE(enc.out.find("frames 1"), std::string::npos) << enc.out;
    EXPECT_NE(enc.out.find("talk.sc3: 100 frames"), std::string::npos) << enc.out;
    const std::vector<std::uint8_t> sc3 = Read("talk.sc3");
    // 16000 samples make 100 frames, which take 800 bytes after the 12-byte header.
    EXPECT_EQ(sc3.size(), 12u + 800u);

    const CommandResult dec = Run("decode talk.sc3 back.wav");
    ASSERT_EQ(dec.status, 0) << dec.out;
    std::vector<std::int16_t> back;
    const std::vector<std::uint8_t> backWav = Read("back.wav");
    ASSERT_TRUE(WavParse(backWav.data(), backWav.size(), back, error)) << error;
    EXPECT_EQ(back.size(), 16000u);
    // The codec is lossy, so samples cannot be compared one by one. The sum of squares is used
    // instead: 1e9 over 16000 samples means an average level of 250, which silence or near silence
    // would not reach.
    double energy = 0;
    for (std::int16_t s : back) energy += static_cast<double>(s) * s;
    EXPECT_GT(energy, 1e9) << "speech comes back";

    // The same frames in the library, and the round trip equals encode then decode.
    std::vector<std::uint8_t> frames;
    ASSERT_TRUE(SpeechToolEncode(talk, 0, frames, nullptr, error));
    // The 12-byte header is passed over. The comparison takes its length from frames alone, so it
    // counts on sc3 holding at least as many bytes after the header.
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), sc3.begin() + 12));
    ASSERT_EQ(Run("roundtrip talk.wav round.wav").status, 0);
    EXPECT_EQ(Read("round.wav"), backWav);
    // Modes 1 to 3 share the reduced effort: the same frames.
    ASSERT_EQ(Run("--mode 1 encode talk.wav m1.sc3").status, 0);
    ASSERT_EQ(Run("--mode 3 encode talk.wav m3.sc3").status, 0);
    EXPECT_EQ(Read("m1.sc3"), Read("m3.sc3"));
    // Without this, the equality above would also hold if --mode were ignored.
    EXPECT_NE(Read("m1.sc3"), sc3);

    // A partial last frame is padded, not lost.
    std::vector<std::int16_t> odd(talk.begin(), talk.begin() + 1000);
    Write("odd.wav", WavBuild(odd));
    const CommandResult r = Run("encode odd.wav odd.sc3");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("7 frames"), std::string::npos) << r.out;
}

TEST_F(SpeechcodecCommand, BadInputExitsNonZeroWithAMessage) {
    // The lambda is called on the spot and yields a valid file whose channel count has been
    // changed to 2.
    Write("stereo.wav", [] {
        std::vector<std::uint8_t> b = WavBuild({1, 2, 3, 4});
        b[22] = 2;
        return b;
    }());
    std::vector<std::uint8_t> sc3 = Sc3Build(std::vector<std::uint8_t>(16, 0));
    // Sixteen bytes are two frames, so a count of 5 contradicts them.
    sc3[8] = 5;
    Write("count.sc3", sc3);
    // The file a.wav does not exist, so the message about --mode shows that options are checked
    // before files are opened. The --vad case names a damaged file in the same way, and the option
    // must be what is reported.
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"encode stereo.wav out.sc3", "speechcodec: stereo.wav: only PCM 16-bit mono 8000 Hz"},
        {"decode count.sc3 out.wav", "speechcodec: count.sc3: frame count 5 does not match the 16 bytes of frames"},
        {"decode missing.sc3 out.wav", "speechcodec: cannot open missing.sc3"},
        {"--mode 4 encode a.wav b.sc3", "speechcodec: --mode takes 0 to 3"},
        {"--vad decode count.sc3 out.wav", "speechcodec: --vad needs the encoder"},
        {"frobnicate a b", "usage: speechcodec"},
        {"", "usage: speechcodec"},
    };
    for (const Case& c : cases) {
        const CommandResult r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out.substr(0, c.message.size()), c.message) << c.args << ": " << r.out;
    }
    EXPECT_FALSE(fs::exists(dir / "out.wav")) << "nothing written on failure";
}
