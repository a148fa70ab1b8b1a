// The spawn's team and weapon pages in the running multiplayer program: the
// match opens them as play starts, the pad moves their focus and chooses,
// and the choice goes to the match; until then the page holds the pad.

#include "disctool/demo_level.h"
#include "disctool/startup_files.h"
#include "pad_script/pad_script_writer.h"
#include "support/run_command.h"
#include "support/temp_disc.h"
#include "loopback_pair.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A press of one button a few frames after the cue's frame.
void Press(PadScriptWriter& pad, std::uint32_t at, const char* button) { pad.Later(at, 0, button).Later(at + 3, 0, "-"); }

// The left stick pushed one way (in a level the pad's cross keys are the player's).
void Stick(PadScriptWriter& pad, std::uint32_t at, int x, int y) { pad.Later(at, 0, "-", x, y).Later(at + 3, 0, "-"); }

std::string Play(const TempDisc& disc, const std::string& gameType, const PadScriptWriter& pad) {
    const std::string padFile = disc.HostPath("choice.pad");
    std::string error;
    EXPECT_TRUE(pad.Save(padFile, &error)) << error;
    const std::string log = disc.HostPath("choice.log");
    const CommandResult r = RunBuiltProgram("mpgame", "--net-port 0 --disc " + disc.Root() + " --game-type " + gameType +
                                                          " --pad " + padFile + " --frames 400 --log " + log);
    EXPECT_EQ(r.status, 0) << r.out;
    return ReadFile(log);
}

}  // namespace

// Deathmatch: the weapon page opens on its Select; the stick up to the
// list, right to the rifle, down, and select: the rifle is the respawn weapon and the spawn
// goes on.
TEST(SpawnChoicePages, TheWeaponPageTakesTheClassThePadChooses) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    PadScriptWriter pad;
    pad.After("menus: overlay 6 opens");
    Stick(pad, 10, 128, 0);
    Stick(pad, 20, 255, 128);
    Stick(pad, 30, 128, 255);
    Press(pad, 40, "cross");
    const std::string log = Play(disc, "1", pad);
    const std::size_t opened = log.find("menus: overlay 6 opens");
    ASSERT_NE(opened, std::string::npos) << log;
    const std::size_t chosen = log.find("menus: SetRespawnWeapon 1", opened);
    ASSERT_NE(chosen, std::string::npos) << log;
    EXPECT_NE(log.find("menus: ConfirmSpawnChoice", chosen), std::string::npos) << log;
    EXPECT_EQ(log.find("pad script: the run ended still waiting"), std::string::npos) << log;
}

// A team game asks the side first: down to the Axis and select, then the
// weapon page opens and its Select takes the weapon it offers.
TEST(SpawnChoicePages, ATeamGameAsksTheSideFirstThenTheWeapon) {
    TempDisc disc;
    std::string error;
    ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
    ASSERT_TRUE(WriteDemoLevel(disc.Root(), error)) << error;
    PadScriptWriter pad;
    pad.After("menus: overlay 7 opens");
    Stick(pad, 10, 128, 255);
    Press(pad, 20, "cross");
    pad.After("menus: overlay 6 opens");
    Press(pad, 10, "cross");
    const std::string log = Play(disc, "2", pad);
    const std::size_t team = log.find("menus: SetRespawnTeam 4");
    ASSERT_NE(team, std::string::npos) << log;
    const std::size_t weapon = log.find("menus: overlay 6 opens", team);
    ASSERT_NE(weapon, std::string::npos) << log;
    const std::size_t chosen = log.find("menus: SetRespawnWeapon 0", weapon);
    ASSERT_NE(chosen, std::string::npos) << log;
    EXPECT_NE(log.find("menus: ConfirmSpawnChoice", chosen), std::string::npos) << log;
    EXPECT_EQ(log.find("pad script: the run ended still waiting"), std::string::npos) << log;
}
