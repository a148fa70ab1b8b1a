// The match's avatars where they decide without a level: the remote
// soldier's animation choice and its aim, the spectator's postures and
// speed ratios, the respawn loadout of the networked player trigger, the
// remote grenade's refusals, the local avatar's side, and the menu script.

#include "multiplayer/avatars/net_player_trigger.h"
#include "multiplayer/avatars/net_remote_grenade.h"
#include "multiplayer/avatars/net_soldier.h"
#include "multiplayer/avatars/net_soldier_entity.h"
#include "multiplayer/avatars/net_watching_avatar.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_menu_script.h"
#include "multiplayer/net_flow_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Below 10 the class is 0, from there 8, and from 250 up 9. At 230 a soldier already in 8 or 9
// keeps its class, so a speed wavering in the band does not flip the animation. One in class 9
// drops to 8 at 219, one in class 8 rises at 250, and one coming from 0 goes straight to 9 at 230.
TEST(NetSoldierEntityChoice, MovementClassesKeepTheirBandBetween220And250) {
    struct Case {
        float speed;
        int current;
        int want;
    } const cases[] = {
        {0.0f, 9, 0}, {9.9f, 8, 0}, {10.0f, 0, 8}, {219.0f, 9, 8}, {230.0f, 8, 8},
        {230.0f, 9, 9}, {230.0f, 0, 9}, {250.0f, 8, 9}, {400.0f, 8, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetSoldierEntity::MovementClass(c.speed, c.current), c.want) << c.speed << " from " << c.current;
}

TEST(NetSoldierEntityChoice, TheFlagsPickTheActionFirstMatchWins) {
    struct Case {
        int flags;
        // Matters with flag 32, where its sign picks the action: 3 gives 169 and -3 gives 170.
        float vy;
        // These three outrank the flags and each other in this order. With all of them set the
        // carrier's 164 wins, without the carrier the grenade's 161, and with the bomb alone 168,
        // although the firing flag is set each time.
        bool carrier, grenade, bomb;
        int action;
        const char* message;
        bool interrupting;
    } const cases[] = {
        {0, 0, false, false, false, 155, "MPAnimAction", false},   // still
        {1, 0, false, false, false, 156, "MPAnimAction", true},    // firing: requested
        {2, 0, false, false, false, 157, "MPAnimAction", true},
        {4, 0, false, false, false, 158, "OutOfAmmo", true},
        {16, 0, false, false, false, 160, "MPAnimAction", true},
        {64 | 1, 0, false, false, false, 159, "MPAnimAction", true},  // reloading beats firing
        {32, 3, false, false, false, 169, "MPAnimAction", true},
        {32, -3, false, false, false, 170, "MPAnimAction", true},
        {1, 0, false, false, true, 168, "MPAnimAction", false},
        {1, 0, false, true, true, 161, "MaybeThrowAGrenade", true},
        {1, 0, true, true, true, 164, "MPAnimAction", false},      // a carrier, weapon hidden
        {16, 0, true, false, false, 174, "MPAnimAction", false},
    };
    for (const Case& c : cases) {
        const NetSoldierEntity::Action a = NetSoldierEntity::ChooseAction(c.flags, c.vy, c.carrier, c.grenade, c.bomb);
        EXPECT_EQ(a.action, c.action) << c.flags;
        EXPECT_STREQ(a.message, c.message) << c.flags;
        EXPECT_EQ(a.interrupting, c.interrupting) << c.flags;
    }
    EXPECT_EQ(NetSoldierEntity::AnimationSet(0, 8), 5);
    EXPECT_EQ(NetSoldierEntity::AnimationSet(0, 0), 2);
    EXPECT_EQ(NetSoldierEntity::AnimationSet(7, 9), 42);
    EXPECT_EQ(NetSoldierEntity::AnimationSet(8, 0), 43);
    const RwV3d level = NetSoldierEntity::AimDirection(0.0f);
    EXPECT_FLOAT_EQ(level.y, 0.0f);
    EXPECT_FLOAT_EQ(level.z, 100.0f);
    // The angle is in degrees and a positive one points down: -100 * sin(30) = -50, on the same
    // scale as the level aim's 100.
    EXPECT_NEAR(NetSoldierEntity::AimDirection(30.0f).y, -50.0f, 1e-3f);
}

TEST(NetSpectatorView, PosturesOfStanceCodesAndSpeedRatios) {
    EXPECT_EQ(cNetSpectator::PostureOfStanceCode(0), 0);
    EXPECT_EQ(cNetSpectator::PostureOfStanceCode(8), 2);
    // Codes other than 0 and 8 share posture 1, including values such as 255 and -1, so an
    // unexpected code still gives a usable posture.
    for (int other : {7, 1, 3, 255, -1}) EXPECT_EQ(cNetSpectator::PostureOfStanceCode(other), 1) << other;
    EXPECT_FLOAT_EQ(cNetSpectator::SpeedRatio(100.0f, 200.0f), 0.5f);
    // The ratio keeps its sign and is limited to one either way: -900 / 200 is -4.5 and becomes
    // -1.
    EXPECT_FLOAT_EQ(cNetSpectator::SpeedRatio(-900.0f, 200.0f), -1.0f);
    EXPECT_FLOAT_EQ(cNetSpectator::SpeedRatio(900.0f, 200.0f), 1.0f);
    // A posture that does not move gives no bob, not a division by 0.
    for (float speed : {0.0f, -2.0f, std::nanf("")}) {
        // NaN needs care here: it compares false with everything, so a test for speed <= 0 alone
        // would let it through to the division.
        const float r = cNetSpectator::SpeedRatio(150.0f, speed);
        EXPECT_EQ(r, 0.0f) << speed;
    }
}

TEST(NetSoldierSide, DeathmatchOrTeam4TakesFaction18) {
    // In a deathmatch the side does not matter, so team 2 takes the faction too; in the other
    // modes tried here it goes with team 4 alone.
    EXPECT_TRUE(cNetSoldier::UsesTeam4Faction(eGameDeathmatch, 2));
    EXPECT_TRUE(cNetSoldier::UsesTeam4Faction(eGameCaptureTheFlag, 4));
    EXPECT_FALSE(cNetSoldier::UsesTeam4Faction(eGameCaptureTheFlag, 2));
    EXPECT_FALSE(cNetSoldier::UsesTeam4Faction(eGameTeamDeathmatch, 1));
}

TEST(NetPlayerTriggerLoadout, RoundsOnlyForThePlayersWeaponTypes) {
    // Constructing the trigger is enough to register it as the session's avatar maker; no further
    // call is made.
    cNetPlayerTrigger trigger;
    EXPECT_EQ(GetNetGameSession().avatarMaker(), &trigger) << "the newest trigger makes the avatars";
    // The arguments are the two carried weapons, the grenade type and the grenade count. The first
    // weapon is also the one in hand at the start.
    trigger.setRespawnLoadout(7, 2, 19, 3);
    EXPECT_EQ(trigger.m_carried[0], 7);
    EXPECT_EQ(trigger.m_carried[1], 2);
    EXPECT_EQ(trigger.m_startWeapon, 7);
    for (int t = 0; t < kPlayerWeaponTypes; ++t) {
        // Both weapons get the fixed respawn rounds and the grenade type gets its own count, 3. A
        // type outside the loadout is marked -1, which is distinct from carrying it with 0 rounds.
        const int want = t == 7 || t == 2 ? cNetPlayerTrigger::kRespawnRounds : t == 19 ? 3 : -1;
        EXPECT_EQ(trigger.m_startCounts[t], want) << "type " << t;
        EXPECT_EQ(trigger.m_inLoadout[t], want != -1 ? 1 : 0) << "type " << t;
    }
    // No secondary (-1), a weapon no definition maps (-1) and a grenade of
    // type 40 write nothing out of the table.
    trigger.setRespawnLoadout(-1, 40, 40, 5);
    EXPECT_EQ(trigger.m_carried[0], -1);
    // Type 40 is outside the table, so it is stored as -1, the same as having no weapon.
    EXPECT_EQ(trigger.m_carried[1], -1);
    // With no first weapon the start weapon becomes 0 and not -1.
    EXPECT_EQ(trigger.m_startWeapon, 0);
    // The loadout set before is wiped as well: types 7, 2 and 19 had counts and are back to -1.
    for (int t = 0; t < kPlayerWeaponTypes; ++t) EXPECT_EQ(trigger.m_startCounts[t], -1) << "type " << t;
    // A level naming the carried rifle for the grenade too: the rifle keeps
    // its rounds, not the grenade count.
    trigger.setRespawnLoadout(8, -1, 8, 2);
    EXPECT_EQ(trigger.m_startCounts[8], cNetPlayerTrigger::kRespawnRounds);
    EXPECT_EQ(trigger.m_inLoadout[8], 1);
}

TEST(NetRemoteGrenade, AGrenadeOutsideThePlayersWeaponTypesSpawnsNothing) {
    // -1 and 39 lie just outside the two ends of the accepted types; 40 and 255 lie further out.
    for (int type : {-1, 39, 40, 255}) {
        sNetGrenadeThrown m;
        m.weaponType = type;
        EXPECT_FALSE(SpawnRemoteGrenade(nullptr, m)) << type;
    }
}

TEST(NetMenuScript, LinesInFrameOrderAndRefusalsNameTheLine) {
    std::vector<sNetMenuScriptLine> lines;
    std::string error;
    // The text mixes what the parser must take: both line endings, whole and trailing remarks, an
    // empty line, and a tab as separator. The frames are out of order on purpose, so the call at
    // 600 must move from first to last.
    ASSERT_TRUE(NetMenuScriptParse("# plan\r\n600 KillLocalPlayer\n30 ConfirmSpawnChoice  # first\n\n"
                                   "30\tSetRespawnTeam 4\n31 SetRespawnWeapon 3\n40 CastVote 1\n50 CallVote 2 3\n",
                                   &lines, &error))
        << error;
    // Stops the test on a wrong count, since the checks below index up to lines[5].
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4].call, eNetMenuCall::CallVote);
    EXPECT_EQ(lines[4].argument, 2);
    EXPECT_EQ(lines[4].argument2, 3);
    EXPECT_EQ(lines[0].call, eNetMenuCall::ConfirmSpawnChoice);
    EXPECT_EQ(lines[1].call, eNetMenuCall::SetRespawnTeam) << "one frame keeps the file's order";
    EXPECT_EQ(lines[1].argument, 4);
    EXPECT_EQ(lines[5].call, eNetMenuCall::KillLocalPlayer);
    EXPECT_EQ(lines[5].frame, 600u);
    // Line numbers in the errors start at 1 and count empty lines. The range of CallVote's second
    // argument depends on the first: 3 is accepted after 2 in the script above but refused after
    // 1. The frame must fit 32 unsigned bits, so -1 must not wrap round and 4294967296, which is
    // 2^32, is one too many.
    struct Bad {
        const char* text;
        const char* why;
    } const bad[] = {
        {"30 Jump\n", "line 1: not a call the pages make: Jump"},
        {"\nx ConfirmSpawnChoice\n", "line 2: the frame"},
        {"30\n", "line 1: no call"},
        {"30 SetRespawnTeam 3\n", "out of its range"},
        {"30 SetRespawnWeapon 4\n", "out of its range"},
        {"30 SetRespawnWeapon\n", "takes one argument"},
        {"30 KillLocalPlayer now\n", "takes none"},
        {"30 CallVote 2\n", "takes two arguments"},
        {"30 CallVote 3 1\n", "out of their range"},
        {"30 CallVote 0 8\n", "out of their range"},
        {"30 CallVote 1 3\n", "out of their range"},
        {"30 CallVote 2 0\n", "out of their range"},
        {"30 CallVote 2 16\n", "out of their range"},
        {"-1 ConfirmSpawnChoice\n", "the frame"},
        {"4294967296 ConfirmSpawnChoice\n", "the frame"},
    };
    for (const Bad& b : bad) {
        // One line is put in beforehand so that a parser which clears or fills the list before it
        // fails would be noticed.
        lines.assign(1, sNetMenuScriptLine{});
        // Emptied so that a message left from the case before cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(NetMenuScriptParse(b.text, &lines, &error)) << b.text;
        EXPECT_NE(error.find(b.why), std::string::npos) << error;
        EXPECT_EQ(lines.size(), 1u) << "a refused script leaves the lines alone";
    }
    // Empty lines are accepted, so it is the length of 300 that gets this one refused.
    EXPECT_FALSE(NetMenuScriptParse(std::string(300, ' ') + "\n", &lines, &error));
    EXPECT_FALSE(NetMenuScriptLoad("/nonexistent/menu.script", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
