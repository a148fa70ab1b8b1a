/*
 * Runs the I/O processor's start and stop against a temporary disc and judges them by the text log
 * of calls the IOP layer keeps. Modules come in two kinds: those in the start-up table, counted by
 * LoadedIopModuleCount, and those in the shared IRX list, where each entry holds its own load
 * state. StopIop empties the first kind but leaves the second marked as loaded, and several tests
 * turn on that difference. The last test needs no disc and checks only how a module's path is put
 * together.
 */
#include "disctool/startup_files.h"
#include "game/iop_modules.h"
#include "game/platform_settings.h"
#include "platform/disc/disc_root.h"
#include "platform/iop/iop.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Loads() {
    std::vector<std::string> out;
    // rfind with position 0 matches only at the start of a line. Reboot lines are kept too, so
    // each reboot attempt counts as one entry.
    for (const std::string& line : IopCallLog())
        if (line.rfind("load ", 0) == 0 || line.rfind("iop reboot", 0) == 0) out.push_back(line);
    return out;
}

struct IopFixture : ::testing::Test {
    TempDisc disc;
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        SetDevicePrefix("cdrom0:");
        SetModuleDevice("cdrom0:");
        IopClearCallLog();
    }
    // The module list is global and outlives the fixture. StopIop does not reset its entries, so
    // they are marked by hand, or the next test's loads would be skipped.
    void TearDown() override {
        StopIop();
        for (int i = 0; i < cIrxModuleList::kModules; ++i) GetIrxModuleList().at(i).MarkNotLoaded();
    }
};

}  // namespace

TEST_F(IopFixture, StartUpOrder) {
    ASSERT_EQ(StartIop(), 1);
    std::vector<std::string> want = {
        "iop reboot cdrom0:\\TNETMODS\\IOPRP.IMG;1",
        "load cdrom0:\\TNETMODS\\USBD.IRX;1 args 44",
        "load cdrom0:\\TNETMODS\\DEV9.IRX;1",
        "load cdrom0:\\SIO2MAN.IRX;1",
        "load cdrom0:\\PADMAN.IRX;1",
        "load cdrom0:\\MCMAN.IRX;1",
        "load cdrom0:\\MCSERV.IRX;1",
        "load cdrom0:\\LIBSD.IRX;1",
        "load cdrom0:\\SDRDRV.IRX;1",
        "load cdrom0:\\RTFSSIOP.IRX;1 args 2",
        "load cdrom0:\\RWA.IRX;1",
    };
    EXPECT_EQ(Loads(), want);
    // The SIF layer and disc library start before and again after the reboot.
    const auto& log = IopCallLog();
    EXPECT_EQ(log.front(), "sif init rpc 0");
    EXPECT_EQ(std::count(log.begin(), log.end(), "cd media 2"), 2);
    // Ten modules load above; USBD and DEV9 belong to the list, which leaves eight.
    EXPECT_EQ(LoadedIopModuleCount(), 8) << "the list modules are not in the table";
    EXPECT_TRUE(GetIrxModuleList().Find("USBD.IRX")->IsLoaded());
}

TEST_F(IopFixture, TheRebootForgetsTheListModulesSoASecondStartLoadsThemAgain) {
    ASSERT_EQ(StartIop(), 1);
    StopIop();
    ASSERT_TRUE(GetIrxModuleList().Find("USBD.IRX")->IsLoaded()) << "the stop leaves the list modules";
    // With the log emptied, Loads() holds the second start alone: entry 0 is the reboot, 1 and 2
    // the list modules. Had the reboot not reset their state, both loads would be missing.
    IopClearCallLog();
    ASSERT_EQ(StartIop(), 1);
    const std::vector<std::string> loads = Loads();
    ASSERT_GE(loads.size(), 3u);
    EXPECT_EQ(loads[1], "load cdrom0:\\TNETMODS\\USBD.IRX;1 args 44");
    EXPECT_EQ(loads[2], "load cdrom0:\\TNETMODS\\DEV9.IRX;1");
}

TEST_F(IopFixture, MissingModuleIsSkippedAndStopUnloadsInLoadOrder) {
    std::filesystem::remove(disc.HostPath("PADMAN.IRX"));
    DiscSetRoot(disc.Root());
    ASSERT_EQ(StartIop(), 1);
    EXPECT_EQ(LoadedIopModuleCount(), 7);
    IopClearCallLog();
    StopIop();
    EXPECT_EQ(LoadedIopModuleCount(), 0);
    std::vector<std::string> stops;
    for (const std::string& line : IopCallLog())
        if (line.rfind("stop ", 0) == 0) stops.push_back(line);
    ASSERT_EQ(stops.size(), 7u);
    // substr(5) drops "stop " and stoi reads the number that follows; rising numbers stand for
    // load order.
    for (std::size_t i = 1; i < stops.size(); ++i)
        EXPECT_LT(std::stoi(stops[i - 1].substr(5)), std::stoi(stops[i].substr(5))) << "unloaded in load order";
}

TEST_F(IopFixture, MissingImageFailsTheStart) {
    std::filesystem::remove(disc.HostPath("TNETMODS/IOPRP.IMG"));
    DiscSetRoot(disc.Root());
    EXPECT_EQ(StartIop(), 0);
    EXPECT_EQ(Loads().size(), 3u) << "three reboot attempts, no module loads";
}

TEST_F(IopFixture, ListModulesLoadOnceAndUnloadWhenRemovable) {
    SetModuleFolder("\\TNETMODS\\");
    cIrxModule* dev9 = GetIrxModuleList().Find("DEV9.IRX");
    ASSERT_NE(dev9, nullptr);
    EXPECT_EQ(dev9->LoadNoArgs(), REMOVABLE_RESIDENT_END);
    IopClearCallLog();
    EXPECT_EQ(dev9->LoadNoArgs(), REMOVABLE_RESIDENT_END) << "a loaded module is left alone";
    EXPECT_TRUE(IopCallLog().empty());
    // One stop is made to fail: the first Unload reports it and keeps the state, so the second can
    // still succeed.
    IopFailNextStops(1);
    EXPECT_EQ(dev9->Unload(), cIrxModule::eUnloadFailed);
    EXPECT_EQ(dev9->state(), REMOVABLE_RESIDENT_END);
    EXPECT_EQ(dev9->Unload(), cIrxModule::eNotLoaded);
    EXPECT_TRUE(dev9->IsNotLoaded());
    cIrxModule* missing = GetIrxModuleList().Find("LGKBM.IRX");
    IopClearCallLog();
    EXPECT_EQ(missing->LoadNoArgs(), cIrxModule::eNotLoaded);
    EXPECT_EQ(Loads().size(), 3u) << "three tries";
}

TEST(BuildModulePath, CdromAndOtherDevices) {
    char out[64];
    ASSERT_TRUE(BuildModulePath("cdrom0:", "\\TNETMODS\\", "usbd.irx", out, sizeof out));
    EXPECT_STREQ(out, "cdrom0:\\TNETMODS\\USBD.IRX;1");
    // Off the cdrom the name keeps its case and gets no ";1". The folder is joined with a slash,
    // or with a backslash if it already contains one.
    ASSERT_TRUE(BuildModulePath("host0:", "mods", "usbd.irx", out, sizeof out));
    EXPECT_STREQ(out, "host0:mods/usbd.irx");
    ASSERT_TRUE(BuildModulePath("host0:", "", "usbd.irx", out, sizeof out));
    EXPECT_STREQ(out, "host0:usbd.irx");
    ASSERT_TRUE(BuildModulePath("host0:", "a\\b", "m.irx", out, sizeof out));
    EXPECT_STREQ(out, "host0:a\\b\\m.irx");
    // The full path has 27 characters and needs 28 bytes with its terminator; "cdrom0:" alone
    // fills these eight.
    char small[8];
    EXPECT_FALSE(BuildModulePath("cdrom0:", "\\TNETMODS\\", "usbd.irx", small, sizeof small));
    EXPECT_STREQ(small, "") << "a path that does not fit fails cleanly";
}
