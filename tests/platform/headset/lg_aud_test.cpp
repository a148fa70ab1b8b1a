/*
 * Drives the headset library through its public calls, with memory or WAV sources and sinks
 * standing for the microphone and earphone. The order is module, library, open, start; openDevice
 * does all of it, and tests that need another argument or an early stop take the steps themselves.
 * Time is moved by advanceMs, which makes sample counts exact: 8000 samples a second of two bytes
 * is 16 bytes a millisecond. The size given to a read or write is in bytes and comes back as what
 * was moved, so it is set again before a call that needs a new amount. Playback is looked at after
 * LgAudCloseSink.
 */
#include "headset_fixture.h"

#include "platform/headset/headset_wav.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Sample i holds i + 1, so a value tells its own position and never looks like silence, which is
// 0. Keep n at 32767 or less, or the values no longer fit 16 bits.
std::vector<std::int16_t> Ramp(int n) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
    return s;
}

// Starts from the header HeadsetWavHeader writes and overwrites the channel count, rate and bit
// depth, low byte first: 44100 is 0xAC44, stored as 44 AC 00. The other header bytes stay as they
// were, and the samples are written as 16 bits whatever the bits argument says.
std::vector<std::uint8_t> WavBytes(int channels, int bits, int rate, const std::vector<std::int16_t>& samples) {
    std::uint8_t h[kHeadsetWavHeaderBytes];
    HeadsetWavHeader(h, static_cast<std::uint32_t>(samples.size() * 2));
    h[22] = static_cast<std::uint8_t>(channels);
    h[24] = static_cast<std::uint8_t>(rate);
    h[25] = static_cast<std::uint8_t>(rate >> 8);
    h[26] = static_cast<std::uint8_t>(rate >> 16);
    h[34] = static_cast<std::uint8_t>(bits);
    std::vector<std::uint8_t> out(h, h + sizeof h);
    for (std::int16_t s : samples) {
        out.push_back(static_cast<std::uint8_t>(s));
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return out;
}

}  // namespace

using LgAudTest = HeadsetFixture;

// The source is set before anything else, so the refusals can only come from the missing module
// and then from the library not being started, not from a missing headset.
TEST_F(LgAudTest, EveryCallFailsUntilTheModuleIsLoadedAndTheLibraryStarted) {
    LgAudSetSource(HeadsetSource::Memory(Ramp(10)));
    std::uint8_t description[kLgAudDescriptionBytes];
    EXPECT_EQ(lgAudInit(0, 0), LGAUD_ERROR_NOT_READY);
    EXPECT_EQ(lgAudEnumerate(0, description), LGAUD_ERROR_NOT_READY);
    loadModule();
    EXPECT_EQ(lgAudEnumerate(0, description), LGAUD_ERROR_NOT_READY) << "the library is not started";
    EXPECT_EQ(lgAudInit(0, 0), LGAUD_SUCCEEDED);
    EXPECT_EQ(lgAudEnumerate(0, description), LGAUD_SUCCEEDED);
    EXPECT_EQ(lgAudEnumerate(1, description), LGAUD_ERROR_NO_DEVICE) << "one headset";
}

// Relies on the fixture's LgAudReset leaving neither source nor sink. The library does start,
// which separates this error from LGAUD_ERROR_NOT_READY.
TEST_F(LgAudTest, NoSourceAndNoSinkIsNoHeadset) {
    loadModule();
    ASSERT_EQ(lgAudInit(0, 0), LGAUD_SUCCEEDED);
    std::uint8_t description[kLgAudDescriptionBytes];
    EXPECT_EQ(lgAudEnumerate(0, description), LGAUD_ERROR_NO_DEVICE);
    EXPECT_EQ(lgAudOpen(0, &param, &device), LGAUD_ERROR_NO_DEVICE);
}

// A sink alone is enough for a headset to be there, even though the accepted mode asks for
// recording too.
TEST_F(LgAudTest, OpenTakesOnlyTheVoiceRecord) {
    LgAudSetSink(HeadsetSink::Memory());
    loadModule();
    ASSERT_EQ(lgAudInit(0, 0), LGAUD_SUCCEEDED);
    // Each change spoils one field. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    struct Case {
        const char* what;
        void (*change)(lgAudOpenParam&);
    } cases[] = {
        {"record only", [](lgAudOpenParam& p) { p.mode = LGAUD_MODE_RECORD; }},
        {"stereo", [](lgAudOpenParam& p) { p.record.channels = 2; }},
        {"8 bits", [](lgAudOpenParam& p) { p.playback.bitsPerSample = 8; }},
        {"16000 Hz", [](lgAudOpenParam& p) { p.record.sampleRate = 16000; }},
        {"recording buffer 100", [](lgAudOpenParam& p) { p.record.bufferMs = 100; }},
        {"playback buffer 200", [](lgAudOpenParam& p) { p.playback.bufferMs = 200; }},
    };
    // Every round begins from a fresh copy of the fixture's param, so one case's change cannot
    // cause the next one's refusal. The untouched param opens afterwards, which also shows that a
    // refused open does not keep the device.
    for (const Case& c : cases) {
        lgAudOpenParam p = param;
        c.change(p);
        EXPECT_EQ(lgAudOpen(0, &p, &device), LGAUD_ERROR_BAD_ARGUMENT) << c.what;
    }
    EXPECT_EQ(lgAudOpen(0, &param, &device), LGAUD_SUCCEEDED);
}

// The source is longer than the time played through, so running out of input plays no part in the
// sizes.
TEST_F(LgAudTest, RecordingDeliversEightThousandSamplesASecondAndKeepsTwoHundredMilliseconds) {
    LgAudSetSource(HeadsetSource::Memory(Ramp(20000)));
    openDevice();
    std::int16_t buffer[4000] = {};
    advanceMs(100);
    // In: the room in the buffer, 8000 bytes. Out: what had been recorded, 100 ms * 8 samples * 2
    // bytes = 1600.
    std::int32_t size = sizeof buffer;
    ASSERT_EQ(lgAudRead(device, LGAUD_MODE_RECORD, buffer, &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(size, 1600) << "100 ms";
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[799], 800);
    // Samples 801 to 3200 arrive in these 300 ms, but only the newest 1600 are kept, so 801 to
    // 1600 are dropped. The read then moves 800 samples, 1601 to 2400, and leaves 2401 to 3200 for
    // the next one.
    advanceMs(300);
    size = 3200;
    ASSERT_EQ(lgAudRead(device, LGAUD_MODE_RECORD, buffer, &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(size, 1600) << "3200 bytes wait, maxstream moves 1600";
    EXPECT_EQ(LgAudDroppedSamples(), 800u) << "300 ms unread, 200 kept";
    EXPECT_EQ(buffer[0], 1601) << "the oldest 100 ms went by";
    size = 3200;
    ASSERT_EQ(lgAudRead(device, LGAUD_MODE_RECORD, buffer, &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(size, 1600) << "the rest of the 200 ms";
    // With nothing waiting a read still succeeds and reports 0 bytes, so a caller has to look at
    // the size and not just the result.
    size = 3200;
    ASSERT_EQ(lgAudRead(device, LGAUD_MODE_RECORD, buffer, &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(size, 0);
    // 10 ms brings 160 bytes, so the odd request is the limit here: 7 bytes hold three whole
    // samples.
    size = 7;
    advanceMs(10);
    ASSERT_EQ(lgAudRead(device, LGAUD_MODE_RECORD, buffer, &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(size, 6) << "whole samples only";
}

// Recording level 150 doubles a sample here: 1000 becomes 2000, and 30000 would become 60000, so
// it stops at the 16-bit limit of 32767 instead of wrapping to a negative value.
TEST_F(LgAudTest, LevelsScaleAndSaturate) {
    LgAudSetSource(HeadsetSource::Memory({1000, -1000, 30000, 0}));
    LgAudSetSink(HeadsetSink::Memory());
    openDevice();
    ASSERT_EQ(lgAudSetRecordingVolume(device, 0, 150), LGAUD_SUCCEEDED);
    ASSERT_EQ(lgAudSetPlaybackVolume(device, 0, 0), LGAUD_SUCCEEDED);
    // 1 ms is eight samples of time, enough for the four samples that the 8-byte read asks for.
    advanceMs(1);
    std::int16_t in[8] = {};
    std::int32_t size = 8;
    ASSERT_EQ(lgAudRead(device, LGAUD_MODE_RECORD, in, &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(in[0], 2000);
    EXPECT_EQ(in[1], -2000);
    EXPECT_EQ(in[2], 32767);
    const std::int16_t out[2] = {5000, -5000};
    size = 4;
    ASSERT_EQ(lgAudWrite(device, LGAUD_MODE_PLAYBACK, out, &size), LGAUD_SUCCEEDED);
    advanceMs(1);
    LgAudCloseSink();
    // Must stop the test when it fails, since the next line indexes the samples.
    ASSERT_GE(LgAudSink().samples().size(), 2u);
    EXPECT_EQ(LgAudSink().samples()[0], 0) << "level 0 is silence";
}

// The playback buffer holds 100 ms, which is 800 samples or 1600 bytes. The sink's samples follow
// the clock from the start of playback, not the amount written.
TEST_F(LgAudTest, PlaybackTakesWhatFitsAHundredMillisecondsOnATimelineSilentInTheGaps) {
    LgAudSetSink(HeadsetSink::Memory());
    openDevice();
    std::vector<std::int16_t> speech = Ramp(1600);
    std::int32_t size = 3200;
    ASSERT_EQ(lgAudWrite(device, LGAUD_MODE_PLAYBACK, speech.data(), &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(size, 1600) << "an empty buffer takes 100 ms";
    size = 2;
    ASSERT_EQ(lgAudWrite(device, LGAUD_MODE_PLAYBACK, speech.data(), &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(size, 0) << "full";
    advanceMs(50);
    size = 3200;
    // 50 ms have freed 400 samples, so of the samples offered from 801 on, 801 to 1200 are taken.
    // They join the first 800 without a break, which is why heard[1199] is 1200.
    ASSERT_EQ(lgAudWrite(device, LGAUD_MODE_PLAYBACK, speech.data() + 800, &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(size, 800) << "50 ms played";
    advanceMs(850);
    LgAudCloseSink();
    const std::vector<std::int16_t>& heard = LgAudSink().samples();
    // 50 ms + 850 ms = 900 ms at 8 samples each: 1200 samples of speech, then 6000 of silence.
    ASSERT_EQ(heard.size(), 7200u) << "900 ms from the start of playback to the close";
    EXPECT_EQ(heard[0], 1);
    EXPECT_EQ(heard[1199], 1200);
    EXPECT_EQ(heard[1200], 0) << "the gap after the queue ran dry is silent";
    EXPECT_EQ(heard[7199], 0);
}

// The injected failure is used up by one call, while unplugging lasts until it is undone.
TEST_F(LgAudTest, AFailingCallAndAnUnpluggedHeadset) {
    LgAudSetSink(HeadsetSink::Memory());
    openDevice();
    LgAudFailNextCall();
    std::int16_t s[4] = {};
    std::int32_t size = 8;
    EXPECT_EQ(lgAudWrite(device, LGAUD_MODE_PLAYBACK, s, &size), LGAUD_ERROR_DEVICE);
    size = 8;
    EXPECT_EQ(lgAudWrite(device, LGAUD_MODE_PLAYBACK, s, &size), LGAUD_SUCCEEDED) << "only the next call";
    LgAudUnplug(true);
    EXPECT_EQ(lgAudWrite(device, LGAUD_MODE_PLAYBACK, s, &size), LGAUD_ERROR_NO_DEVICE);
    std::uint8_t description[kLgAudDescriptionBytes];
    EXPECT_EQ(lgAudEnumerate(0, description), LGAUD_ERROR_NO_DEVICE);
    LgAudUnplug(false);
    EXPECT_EQ(lgAudEnumerate(0, description), LGAUD_SUCCEEDED);
    EXPECT_EQ(lgAudOpen(0, &param, &device), LGAUD_SUCCEEDED) << "plugged in again, it opens afresh";
}

// Steps are taken by hand because openDevice loads the module with maxstream=1600. After 100 ms
// 1600 bytes wait, and the limit of 100 lets 50 samples through.
TEST_F(LgAudTest, NoCallMovesMoreThanTheModulesMaxstream) {
    LgAudSetSource(HeadsetSource::Memory(Ramp(4000)));
    loadModule("maxstream=100");
    ASSERT_EQ(lgAudInit(0, 0), LGAUD_SUCCEEDED);
    ASSERT_EQ(lgAudOpen(0, &param, &device), LGAUD_SUCCEEDED);
    ASSERT_EQ(lgAudStartRecording(device), LGAUD_SUCCEEDED);
    advanceMs(100);
    std::int16_t buffer[800];
    std::int32_t size = sizeof buffer;
    ASSERT_EQ(lgAudRead(device, LGAUD_MODE_RECORD, buffer, &size), LGAUD_SUCCEEDED);
    EXPECT_EQ(size, 100);
}

// First checks which formats OpenFile takes, then copies an accepted file through the device into
// a second WAV file and reads that back.
TEST_F(LgAudTest, WavFilesInAndOut) {
    const std::vector<std::int16_t> samples = Ramp(8000);
    struct Case {
        const char* what;
        int channels, bits, rate;
        bool taken;
    } cases[] = {
        {"16-bit mono 8000 Hz", 1, 16, 8000, true},
        {"44100 Hz", 1, 16, 44100, false},
        {"stereo", 2, 16, 8000, false},
        {"8-bit", 1, 8, 8000, false},
    };
    for (const Case& c : cases) {
        disc.Write("in.wav", WavBytes(c.channels, c.bits, c.rate, samples));
        HeadsetSource source;
        std::string error;
        EXPECT_EQ(HeadsetSource::OpenFile(disc.HostPath("in.wav"), source, error), c.taken) << c.what;
        // A refusal has to tell the user which format is wanted.
        if (!c.taken) {
            EXPECT_NE(error.find("16-bit mono PCM at 8000 Hz"), std::string::npos) << error;
        }
    }
    HeadsetSource source;
    std::string error;
    // The last case left an 8-bit file under this name, so a good one is written again.
    disc.Write("in.wav", WavBytes(1, 16, 8000, samples));
    ASSERT_TRUE(HeadsetSource::OpenFile(disc.HostPath("in.wav"), source, error)) << error;
    LgAudSetSource(std::move(source));
    HeadsetSink sink;
    ASSERT_TRUE(HeadsetSink::OpenFile(disc.HostPath("out.wav"), sink, error)) << error;
    LgAudSetSink(std::move(sink));
    openDevice();
    // Loop the microphone into the earphone for two seconds.
    std::int16_t buffer[800];
    // 100 rounds of 20 ms, 160 samples each. The size the read hands back goes straight into the
    // write, so just what was recorded is played. Samples read at the end of a round can only be
    // heard from then on, which puts the output 160 samples behind the input.
    for (int ms = 0; ms < 2000; ms += 20) {
        advanceMs(20);
        std::int32_t size = sizeof buffer;
        ASSERT_EQ(lgAudRead(device, LGAUD_MODE_RECORD, buffer, &size), LGAUD_SUCCEEDED);
        ASSERT_EQ(lgAudWrite(device, LGAUD_MODE_PLAYBACK, buffer, &size), LGAUD_SUCCEEDED);
    }
    // The sink has to be closed before the file is read, as the sizes in its header are checked
    // below.
    LgAudCloseSink();
    std::ifstream in(disc.HostPath("out.wav"), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HeadsetWavData wav;
    ASSERT_TRUE(HeadsetWavParse(bytes.data(), bytes.size(), wav, error)) << error;
    EXPECT_EQ(wav.bytes, 32000u) << "8000 samples a second from start to close, sizes written";
    // Sample i of the data, put together from its low and high byte; wav.offset is where the
    // samples begin in the file.
    auto at = [&](std::size_t i) {
        return static_cast<std::int16_t>(bytes[wav.offset + 2 * i] | bytes[wav.offset + 2 * i + 1] << 8);
    };
    EXPECT_EQ(at(0), 0) << "the first 20 ms were not yet recorded";
    EXPECT_EQ(at(160), 1);
    // The input's 8000 samples sit at 160 to 8159 because of the 20 ms delay.
    EXPECT_EQ(at(8159), 8000);
    EXPECT_EQ(at(8160), 0) << "silence after the input ended";
}
