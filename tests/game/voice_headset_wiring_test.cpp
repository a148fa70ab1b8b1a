// Voice chat's headset as the game composes it: the headset module loads
// from the disc's network module folder through the game's module table,
// with its transfer limit, and the headset then records and plays.

#include "disctool/startup_files.h"
#include "game/game_hooks.h"
#include "game/iop_modules.h"
#include "game/platform_settings.h"
#include "platform/headset/lg_aud.h"
#include "platform/iop/iop.h"
#include "platform/kernel/clock_source.h"
#include "support/temp_disc.h"
#include "voice/voice_headset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The module table, the clock and the headset's source and sink outlive a single test, so both
// ends of the fixture reset them.
struct VoiceHeadsetWiring : ::testing::Test {
    TempDisc disc;
    void SetUp() override {
        InstallGameHooks();
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        SetDevicePrefix("cdrom0:");
        SetModuleDevice("cdrom0:");
        for (int i = 0; i < cIrxModuleList::kModules; ++i) GetIrxModuleList().at(i).MarkNotLoaded();
        IopClearCallLog();
        // With the virtual clock, time passes for the headset when the test advances it, so the
        // amount recorded is an exact number.
        ClockSourceSetMode(ClockMode::Virtual);
        ClockSourceReset();
        LgAudReset();
        LgAudSetSource(HeadsetSource::Memory(std::vector<std::int16_t>(800, 500)));
        LgAudSetSink(HeadsetSink::Memory());
    }
    void TearDown() override {
        if (cIrxModule* m = GetIrxModuleList().Find("LGAUD.IRX")) m->Unload();
        for (int i = 0; i < cIrxModuleList::kModules; ++i) GetIrxModuleList().at(i).MarkNotLoaded();
        LgAudReset();
        ClockSourceReset();
    }
};

}  // namespace

TEST_F(VoiceHeadsetWiring, TheHeadsetModuleLoadsThroughTheGamesModuleTable) {
    cVoiceHeadset headset;
    headset.start();
    const auto& log = IopCallLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "load cdrom0:\\TNETMODS\\LGAUD.IRX;1 args 15"), log.end())
        << "from the network module folder, with \"maxstream=1600\" and its zero";
    EXPECT_EQ(headset.state(), 0x0F);
    std::string args;
    ASSERT_TRUE(IopModuleLoaded("TNETMODS\\LGAUD.IRX", &args));
    // The text is 14 characters and its closing zero makes 15, matching "args 15" in the log. The
    // length is given because a string built without it would stop before the zero.
    EXPECT_EQ(args, std::string("maxstream=1600", 15));
    headset.startRecording();
    // A tenth of a second gives 1600 bytes, which is 800 samples of 16 bits: 8000 samples a
    // second, and as many as the memory source was given.
    ClockSourceAdvance(kBusClockHz / 10);
    std::int16_t buffer[800] = {};
    EXPECT_EQ(headset.read(buffer, sizeof buffer), 1600);
    EXPECT_EQ(buffer[0], 500);
    headset.stopRecording();
    headset.stop();
    // From 0x0F to 0x05, stopping clears bits 1 and 3 and leaves bits 0 and 2.
    EXPECT_EQ(headset.state(), 0x05) << "the module stays loaded and the device found";
}
