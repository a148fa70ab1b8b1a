// Spawn points and the spawn handshake: filing into sets, the choice rules,
// the local player's modes, the request, the grant and its time-out.

#include "session_fixture.h"

#include "multiplayer/spawning/net_level_params.h"
#include "multiplayer/spawning/net_spawn_points.h"
#include "platform/rw/rp_random.h"
#include "render/fade.h"
#include "tnet/net_game_session_management.h"

#include <deque>

namespace {

using Spawning = SessionTest;

// Points that live as long as the fixture.
class Points {
public:
    sNetSpawnPointInfo& add(float x, float z, int teamMask = 1, int gameTypeMask = 0xFF, int group = -1) {
        // The table is given the point's address, and forget() finds a point by it, so a point
        // must not move while others are added. A deque's emplace_back leaves the existing
        // elements where they are.
        sNetSpawnPointInfo& p = m_points.emplace_back();
        p.gameTypeMask = gameTypeMask;
        p.sizeMask = 7;
        p.teamMask = teamMask;
        // A negative group means none; group 0 is a real group.
        p.usesGroup = group >= 0;
        p.group = group;
        RwMatrixSetIdentity(&p.matrix);
        p.matrix.pos = RwV3d{x, 0, z};
        return p;
    }
    bool file(sNetSpawnPointInfo& p, int gameType) { return GetNetSpawnPoints().addSpawnPoint(&p, gameType, 4); }

private:
    std::deque<sNetSpawnPointInfo> m_points;
};

cNetSpawnPoints& Table() { return GetNetSpawnPoints(); }

}  // namespace

TEST_F(Spawning, FilingIntoSets) {
    Points p;
    // 6 is 2 and 4 together, so the point serves both teams: set 0 holds team 2's points here and
    // set 1 team 4's.
    EXPECT_TRUE(p.file(p.add(0, 0, 6), eGameTeamDeathmatch));
    EXPECT_EQ(Table().set(0).count, 1);
    EXPECT_EQ(Table().set(1).count, 1);
    EXPECT_EQ(Table().all().count, 1) << "teamMask 6 in both sets, once in all";
    EXPECT_FALSE(p.file(p.add(0, 0, 2, eGameDeathmatch), eGameTeamDeathmatch)) << "not of this game type";
    Table().resetSets();
    // The points of group 7 open set 0 and the one of group 8 opens set 1. The last has no group
    // and goes to set 0, which makes 3 and 1.
    p.file(p.add(0, 0, 2, 0xFF, 7), eGameSearchAndDestroy);
    p.file(p.add(1, 0, 2, 0xFF, 7), eGameSearchAndDestroy);
    p.file(p.add(2, 0, 2, 0xFF, 8), eGameSearchAndDestroy);
    p.file(p.add(3, 0, 2), eGameSearchAndDestroy);
    EXPECT_EQ(Table().setCount(), 2);
    EXPECT_EQ(Table().set(0).count, 3) << "same group shares; no group joins the team's first set";
    EXPECT_EQ(Table().set(1).count, 1);
}

TEST_F(Spawning, AFullSetAndAnEleventhSetAreRefused) {
    Points p;
    // Without groups and in deathmatch they all go to set 0, which fills at 150.
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(p.file(p.add(float(i), 0), eGameDeathmatch));
    EXPECT_FALSE(p.file(p.add(999, 0), eGameDeathmatch)) << "a 151st point";
    EXPECT_EQ(Table().set(0).count, 150);
    Table().resetSets();
    // Each new group opens a set of its own, so ten groups with one point each use up the sets,
    // though each has room for more points.
    for (int g = 0; g < 10; ++g) ASSERT_TRUE(p.file(p.add(0, 0, 2, 0xFF, g), eGameSearchAndDestroy));
    EXPECT_FALSE(p.file(p.add(0, 0, 2, 0xFF, 10), eGameSearchAndDestroy)) << "an eleventh set";
    EXPECT_EQ(Table().setCount(), 10);
}

TEST_F(Spawning, DistanceBandRules) {
    Points p;
    p.file(p.add(3200, 0), eGameDeathmatch);  // A
    p.file(p.add(5000, 0), eGameDeathmatch);  // B
    const sNetSpawnPlayer one[] = {{RwV3d{0, 0, 0}, 2}};
    // With one player the band starts at 3000. The points lie 200 and 2000 beyond it, and the
    // nearer to the band wins.
    EXPECT_EQ(Table().choose(0, one, 1, 2, 2), 0) << "3200 - 3000 is the smallest non-negative";
    const float bands[] = {3000, 3500, 4000, 4500};
    for (int n = 1; n <= 4; ++n) {
        Table().resetSets();
        // One point lies 100 short of the band and one 1000 beyond, so the farther is chosen. A
        // band one step too low would show: two players measured from 3000 would find the point at
        // 3400 first and get 0.
        p.file(p.add(bands[n - 1] - 100, 0), eGameDeathmatch);
        p.file(p.add(bands[n - 1] + 1000, 0), eGameDeathmatch);
        sNetSpawnPlayer players[4] = {};
        EXPECT_EQ(Table().choose(0, players, n, 2, 2), 1) << n << " players: band " << bands[n - 1];
    }
}

TEST_F(Spawning, TwoChoicesInARowDifferAndOnePointRepeats) {
    Points p;
    RpRandomSeed(3);
    for (int i = 0; i < 5; ++i) p.file(p.add(1000.0f * i, 0), eGameDeathmatch);
    // Seen from here the points lie 3000, 4000 and so on up to 7000 away. By the band alone point
    // 0 would win each time; the last choice has to be remembered and passed over for the answers
    // to differ.
    const sNetSpawnPlayer one[] = {{RwV3d{-3000, 0, 0}, 2}};
    int last = -1;
    for (int n = 0; n < 20; ++n) {
        const int c = Table().choose(0, one, 1, 2, 2);
        EXPECT_NE(c, last);
        last = c;
    }
    // With a single point there is nothing else to give, so the rule against repeats yields
    // instead of answering -1.
    Table().resetSets();
    p.file(p.add(0, 0), eGameDeathmatch);
    EXPECT_EQ(Table().choose(0, one, 1, 2, 2), 0);
    EXPECT_EQ(Table().choose(0, one, 1, 2, 2), 0);
}

TEST_F(Spawning, AnEmptyOrMissingSetChoosesNone) {
    const sNetSpawnPlayer one[] = {{RwV3d{0, 0, 0}, 2}};
    // A set number out of range gives -1 under each of these strategies, even with no list of
    // players, so a caller has to check for -1 before using the answer as an index.
    for (int strategy : {2, 3, 4, 5, 0}) {
        EXPECT_EQ(Table().choose(0, one, 1, strategy, 2), -1);
        EXPECT_EQ(Table().choose(-1, nullptr, 0, strategy, 2), -1);
        EXPECT_EQ(Table().choose(11, nullptr, 0, strategy, 2), -1);
    }
    EXPECT_EQ(Table().getSpawnMatrix(0), nullptr);
}

TEST_F(Spawning, WeaponSelectSlots) {
    EXPECT_EQ(GetWeaponSelectSlot(0), 2);
    EXPECT_EQ(GetWeaponSelectSlot(1), 3);
    // Indexes other than 0 and 1, negative ones included, fall back to slot 0.
    EXPECT_EQ(GetWeaponSelectSlot(2), 0);
    EXPECT_EQ(GetWeaponSelectSlot(-1), 0);
}

TEST_F(Spawning, SwappedSidesPutTeam4InTeam2sSet) {
    Points p;
    host(0b11);
    session().setGameType(eGameTeamDeathmatch);
    p.file(p.add(0, 0, 2), eGameTeamDeathmatch);
    p.file(p.add(0, 0, 4), eGameTeamDeathmatch);
    EXPECT_EQ(session().getSpawnSetOfTeam(4), 1);
    flow().setSidesSwapped(true);
    EXPECT_EQ(session().getSpawnSetOfTeam(4), 0);
    EXPECT_EQ(session().getSpawnSetOfTeam(2), 1);
    // The swap is undone first, because with it team 4 would read 0 in any case. Now the 0 comes
    // from deathmatch, where the teams do not have sets of their own.
    flow().setSidesSwapped(false);
    session().setGameType(eGameDeathmatch);
    EXPECT_EQ(session().getSpawnSetOfTeam(4), 0);
}

TEST_F(Spawning, TheFirstFrameAfterAResetAppliesMode3) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    session().restartLevel();
    flow().setState(NET_GAME_STATE_GAME);
    // The reset leaves mode 5, and only the next update turns it into 3. Code that runs between
    // the two still sees 5.
    EXPECT_EQ(session().localPlayerMode(), 5);
    session().update(1.0f);
    EXPECT_EQ(session().localPlayerMode(), 3);
    EXPECT_EQ(GetLevelShell().HudMode(), 1);
    // The countdown is cleared beforehand, so one found running afterwards could only come from
    // the change of mode.
    flow().setRespawnCountdown(0);
    session().setLocalPlayerMode(1);
    session().applyLocalPlayerMode();
    EXPECT_EQ(session().localPlayerMode(), 1);
    EXPECT_FALSE(flow().isRespawnCountdownRunning()) << "mode 1 from 3 sets no countdown";
}

TEST_F(Spawning, AClientsUnansweredRequestEndsTheGameAfterTenSeconds) {
    client(0b11, 1);
    flow().setState(NET_GAME_STATE_GAME);
    session().setLocalPlayerMode(0);
    session().applyLocalPlayerMode();
    ASSERT_TRUE(session().isRespawnRequested());
    // This update sends the request, message 8, and the wait counts from here: 10000 ms later the
    // game still runs, at 10001 ms it ends with error 7 and reason 6.
    session().updateLocalSpawn();
    EXPECT_EQ(newestId(), 8);
    EXPECT_TRUE(session().isSpawnPending());
    AdvanceMs(10000);
    session().updateLocalSpawn();
    EXPECT_EQ(game.error(), 0) << "10 s is not yet more than 10 s";
    AdvanceMs(1);
    session().updateLocalSpawn();
    EXPECT_EQ(game.error(), 7);
    EXPECT_EQ(game.reason(), 6);
}

TEST_F(Spawning, TheHostsGrantWaitsForTheFadeThenAnnounces) {
    Points p;
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    p.file(p.add(100, 200), eGameDeathmatch);
    StartFade(1, 0.5f);
    session().setLocalPlayerMode(0);
    session().applyLocalPlayerMode();
    // The host needs no answer from anyone: the one update both asks and grants. The avatar is
    // still held back, because a fade is running.
    session().updateLocalSpawn();
    EXPECT_TRUE(session().isSpawnGranted());
    EXPECT_EQ(session().grantedSpawnPoint(), 0);
    // Counted after the grant, so that the one message more at the end can only be the
    // announcement, 12, once the fade is over.
    const std::uint32_t before = queued();
    UpdateFade(10.0f);
    session().updateLocalSpawn();
    EXPECT_TRUE(session().isRespawnRequested()) << "the fade still runs";
    FinishFade();
    session().updateLocalSpawn();
    EXPECT_FALSE(session().isRespawnRequested());
    EXPECT_EQ(queued(), before + 1);
    EXPECT_EQ(newestId(), 12);
    EXPECT_EQ(GetLevelShell().HudMode(), 0);
}

TEST_F(Spawning, AHostWithNoPointGrantsNothing) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    sNetSpawnRequest request;
    request.team = 2;
    // The count is compared because a refusal sends nothing that could be looked at. The same
    // request is answered below once points are filed, and the grant goes to player 1 alone.
    const std::uint32_t before = queued();
    Deliver(request, 1);
    EXPECT_EQ(queued(), before) << "no grant of point 0 from an empty set";
    Points p;
    p.file(p.add(0, 0), eGameDeathmatch);
    p.file(p.add(500, 0), eGameDeathmatch);
    Deliver(request, 1);
    EXPECT_EQ(newestId(), 9);
    EXPECT_EQ(newestMask(), 0b10);
}

TEST_F(Spawning, AClientDropsAGrantOfAnUnfiledPoint) {
    client(0b11, 1);
    flow().setState(NET_GAME_STATE_GAME);
    sNetSpawnGrant grant;
    // The grant names a point by its index, so 4 means nothing until five points are filed.
    // Dropping it leaves no trace, and the same grant is taken afterwards.
    grant.spawnPoint = 4;
    grant.team = 2;
    Deliver(grant, 0);
    EXPECT_FALSE(session().isSpawnGranted());
    Points p;
    for (int i = 0; i < 5; ++i) p.file(p.add(float(i), 0), eGameDeathmatch);
    Deliver(grant, 0);
    EXPECT_TRUE(session().isSpawnGranted());
    EXPECT_EQ(session().grantedSpawnPoint(), 4);
}

TEST_F(Spawning, LevelParametersGiveNoDefinitionOutsideTheFiveWeapons) {
    cNetLevelParams params;
    // Making the object is enough to have it found as the current one; no call registers it.
    EXPECT_EQ(cNetLevelParams::Current(), &params);
    for (int index : {-1, 5, 100}) {
        EXPECT_EQ(params.getTeamWeaponDef(2, index), -1) << index;
        EXPECT_EQ(params.getTeamWeaponDef(4, index), -1) << index;
        EXPECT_TRUE(params.getTeamWeaponId(4, index).IsNone());
    }
    params.bindWeapons();
    EXPECT_EQ(params.getTeamWeaponDef(4, 0), -1) << "an id that matches nothing";
}

TEST_F(Spawning, APointThatDiesLeavesEverySet) {
    Points p;
    sNetSpawnPointInfo& a = p.add(0, 0, 6);
    sNetSpawnPointInfo& b = p.add(9, 0, 6);
    p.file(a, eGameTeamDeathmatch);
    p.file(b, eGameTeamDeathmatch);
    // The point leaves both sets, but its index stays as a gap. The other point keeps index 1, so
    // an index already handed out does not come to mean another point.
    Table().forget(&a);
    EXPECT_EQ(Table().set(0).count, 1);
    EXPECT_EQ(Table().set(1).count, 1);
    EXPECT_EQ(Table().getSpawnMatrix(0), nullptr) << "its index reads as none";
    EXPECT_NE(Table().getSpawnMatrix(1), nullptr);
    const sNetSpawnPlayer one[] = {{RwV3d{500, 0, 0}, 4}};
    EXPECT_EQ(Table().choose(0, one, 1, 3, 2), 1);
}

namespace {

// The avatars as a networked player trigger would make them.
class RecordingMaker final : public cNetAvatarMaker {
public:
    // Keeps what it was given for the checks and returns true, as if the avatar had been made.
    bool spawnLocalAvatar(const RwMatrix& at, int team, int weapon) override {
        spawnedAt = at;
        spawnedTeam = team;
        spawnedWeapon = weapon;
        ++spawns;
        return true;
    }
    void destroyLocalAvatar() override { ++destroyed; }
    // This counts the spectators standing now, up on create and down on destroy, while spawns and
    // destroyed only go up.
    void createSpectator() override { ++spectators; }
    void destroySpectator() override { --spectators; }
    RwMatrix spawnedAt{};
    int spawnedTeam = 0, spawnedWeapon = -1, spawns = 0, destroyed = 0, spectators = 0;
};

}  // namespace

TEST_F(Spawning, WithoutTheNetworkedTriggerTheLevelsPlayerStays) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    StandingAvatar player;
    session().setLocalAvatar(&player);
    session().applyLocalPlayerMode();
    EXPECT_EQ(session().localPlayerMode(), 3);
    EXPECT_EQ(session().localAvatar(), &player) << "no maker: nothing is taken down";
    EXPECT_FALSE(FadeRunning()) << "and no view fades in";
    // The avatar lives on this test's stack, so the session must let go of the pointer before the
    // test ends.
    session().setLocalAvatar(nullptr);
}

TEST_F(Spawning, TheMakerTakesDownTheAvatarAndPlacesTheRespawnUpright) {
    Points p;
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    sNetSpawnPointInfo& point = p.add(100, 200);
    // The point is tilted by about 37 degrees. Made upright, its up is (0, 1, 0), and its right
    // loses the 0.6 of height and is brought back to length 1: (0.8, 0, 0) becomes (1, 0, 0).
    point.matrix.right = RwV3d{0.8f, 0.6f, 0.0f};
    point.matrix.up = RwV3d{-0.6f, 0.8f, 0.0f};
    p.file(point, eGameDeathmatch);
    RecordingMaker maker;
    session().setAvatarMaker(&maker);
    StandingAvatar player;
    session().setLocalAvatar(&player);
    // The first change of mode takes down the avatar and puts a spectator in its place; the change
    // to mode 0 below removes the spectator before the new avatar is made.
    session().applyLocalPlayerMode();
    EXPECT_EQ(session().localAvatar(), nullptr);
    EXPECT_EQ(maker.destroyed, 1);
    EXPECT_EQ(maker.spectators, 1);
    session().setRespawnWeapon(1);
    session().setLocalPlayerMode(0);
    session().applyLocalPlayerMode();
    EXPECT_EQ(maker.spectators, 0);
    // Two updates are needed: the first gets the grant, and the second, with the fade finished,
    // makes the avatar.
    session().updateLocalSpawn();
    FinishFade();
    session().updateLocalSpawn();
    ASSERT_EQ(maker.spawns, 1);
    EXPECT_EQ(maker.spawnedWeapon, 1);
    EXPECT_EQ(maker.spawnedAt.up.y, 1.0f) << "made upright";
    EXPECT_NEAR(maker.spawnedAt.right.x, 1.0f, 1e-5f);
    EXPECT_EQ(maker.spawnedAt.pos.x, 100.0f);
    // The maker is a local too and must not stay known to the session after the test.
    session().setAvatarMaker(nullptr);
}

TEST_F(Spawning, RequestsWithNoPointToGiveStillCountAsAFlood) {
    host(0b111);
    flow().setState(NET_GAME_STATE_GAME);
    sNetSpawnRequest request;
    request.team = 2;
    // No points are filed, so each request is refused, yet each still counts. Four are put up
    // with; the fifth costs player 1 his place, and bit 1 of the mask goes out.
    for (int i = 0; i < 4; ++i) Deliver(request, 1, 10 + i);
    EXPECT_TRUE(game.session()->players() & 0b10) << "four refused requests are a slow client";
    Deliver(request, 1, 20);
    EXPECT_FALSE(game.session()->players() & 0b10) << "the flooding player is dropped, not the session";
    EXPECT_EQ(game.error(), 0);
}
