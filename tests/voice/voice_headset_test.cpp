#include "voice/voice_headset.h"

#include "headset_test_fixture.h"

#include <cstdio>
#include <vector>

namespace {

class VoiceHeadsetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The source holds 8000 samples of the constant 1000, so a different value in the read
        // buffer shows the level at work.
        LgAudSetSource(HeadsetSource::Memory(std::vector<std::int16_t>(8000, 1000)));
        LgAudSetSink(HeadsetSink::Memory());
    }
    // Declared before the headset, so it is built first and destroyed last, and the headset lives
    // wholly within its lifetime.
    HeadsetStandIn standIn;
    cVoiceHeadset headset;
    std::int16_t buffer[1600] = {};
};

}  // namespace

TEST_F(VoiceHeadsetTest, StartBringsTheDeviceUpWithItsLevelsAndTheModuleArgument) {
    headset.setLevelA(150);
    headset.setLevelB(0);
    headset.start();
    EXPECT_EQ(headset.state(), 0x0F);
    EXPECT_GE(headset.device(), 0);
    EXPECT_EQ(HeadsetStandIn::LastArgs(), std::string("maxstream=1600", 15)) << "the text and its zero";
    headset.startRecording();
    // Ten ms make 160 bytes, that is 80 two-byte samples at 8000 a second.
    HeadsetStandIn::AdvanceMs(10);
    EXPECT_EQ(headset.read(buffer, 160), 160);
    EXPECT_EQ(headset.state(), 0x1F);
    EXPECT_EQ(buffer[0], 2000) << "level A went to the first level call (the microphone)";
    EXPECT_EQ(headset.write(buffer, 160), 160);
    HeadsetStandIn::AdvanceMs(20);
    LgAudCloseSink();
    ASSERT_GE(LgAudSink().samples().size(), 80u);
    for (std::int16_t s : LgAudSink().samples()) ASSERT_EQ(s, 0) << "level B (0) went to the earphone";
}

TEST_F(VoiceHeadsetTest, ReadWithOnlyTheLibraryStartedOpensAndRecordsFirst) {
    headset.loadModule();
    headset.initLibrary();
    EXPECT_EQ(headset.state(), 0x03);
    EXPECT_EQ(headset.read(buffer, sizeof buffer), 0) << "recording starts now";
    EXPECT_EQ(headset.state(), 0x1F);
    HeadsetStandIn::AdvanceMs(100);
    // The buffer takes 3200 bytes, but 100 ms have recorded only 1600, so the read returns what is
    // there.
    EXPECT_EQ(headset.read(buffer, sizeof buffer), 1600);
}

TEST_F(VoiceHeadsetTest, AnErrorForgetsTheDeviceAndTheNextWriteStartsOver) {
    headset.start();
    headset.startPlayback();
    ASSERT_EQ(headset.state(), 0x2F);
    LgAudUnplug(true);
    EXPECT_EQ(headset.write(buffer, 320), 0);
    EXPECT_EQ(headset.state(), 0x03);
    EXPECT_EQ(headset.device(), -1);
    EXPECT_EQ(headset.write(buffer, 320), 0) << "no device: enumeration fails again";
    EXPECT_EQ(headset.state(), 0x03);
    LgAudUnplug(false);
    EXPECT_EQ(headset.write(buffer, 320), 320) << "enumerates, opens and plays again";
    EXPECT_EQ(headset.state(), 0x2F);
}

TEST_F(VoiceHeadsetTest, PlaybackStopsOnceUntilTheDeviceFails) {
    headset.start();
    headset.startPlayback();
    headset.stopPlayback();
    EXPECT_EQ(headset.state(), 0x6F);
    // The failure waits for the next library call that is really made, so it tells whether the
    // second stop reaches the library.
    LgAudFailNextCall();
    headset.stopPlayback();
    EXPECT_EQ(headset.state(), 0x6F) << "a second stop calls nothing: the failure is still ahead";
    EXPECT_EQ(headset.write(buffer, 320), 0);
    EXPECT_EQ(headset.state(), 0x03) << "only a failure clears 0x40";
}

TEST_F(VoiceHeadsetTest, StopAfterStartLeavesModuleAndFoundDevice) {
    headset.start();
    headset.stop();
    // 0x01 and 0x04 remain while 0x02 and 0x08 are cleared; the device number is forgotten
    // although the found bit stays.
    EXPECT_EQ(headset.state(), 0x05);
    EXPECT_EQ(headset.device(), -1);
}

TEST_F(VoiceHeadsetTest, WithoutTheModuleFileReadsAndWritesMoveNothing) {
    standIn.disc.Write("TNETMODS/LGAUD.IRX", std::string());
    std::remove(standIn.disc.HostPath("TNETMODS/LGAUD.IRX").c_str());
    headset.start();
    EXPECT_EQ(headset.state(), 0x03) << "module and library bits are set whatever the result";
    HeadsetStandIn::AdvanceMs(100);
    EXPECT_EQ(headset.read(buffer, sizeof buffer), 0);
    EXPECT_EQ(headset.write(buffer, sizeof buffer), 0);
}

TEST_F(VoiceHeadsetTest, SizesTheLibraryReportsAreCutToWhatWasAskedAndToWholeSamples) {
    headset.start();
    headset.startRecording();
    headset.startPlayback();
    HeadsetStandIn::AdvanceMs(100);
    struct Case {
        std::int32_t extra;
        std::int32_t asked;
        std::int32_t expected;
    } cases[] = {{1000, 320, 320}, {1, 320, 320}, {-1, 320, 318}, {0, 321, 320}};
    for (const Case& c : cases) {
        // The extra is added to the reported size: 320 - 1 gives 319, cut to 318 because a sample
        // has two bytes, and 320 + 1000 is cut back to 320.
        LgAudOverReportNext(c.extra);
        EXPECT_EQ(headset.read(buffer, c.asked), c.expected) << "read, extra " << c.extra;
        LgAudOverReportNext(c.extra);
        EXPECT_EQ(headset.write(buffer, c.asked), c.expected) << "write, extra " << c.extra;
        HeadsetStandIn::AdvanceMs(40);
    }
}
