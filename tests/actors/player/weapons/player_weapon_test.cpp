// The player weapons: the permission tables, the fire interval and its
// flash rule, the empty click, reloads whole and a round at a time, the
// recoil cap, the muzzle obstruction band, the drum, the three throw kinds
// and the view-model events.

#include "actors/player_fixture.h"

#include "actors/player/weapons/player_thrown_weapon.h"
#include "framework/run_state.h"
#include "render/fade.h"

#include <gtest/gtest.h>

namespace {

constexpr int kRiflePlayerWeapon = 8;
constexpr int kRevolver = 4;
constexpr int kGrenade = 19;

class PlayerWeaponTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The numbers the tests below count with: a clip of 8, an interval of 6 frames, a recoil
        // cap of 10 and kicks of 1 in each stance. A test that needs others changes the
        // definition, which its weapon reads as it goes.
        for (int type : {kRiflePlayerWeapon, kRevolver, kGrenade}) {
            PlayerWeaponDef* d = GetPlayerWeaponDef(type);
            d->clipSize = 8;
            d->fireInterval = 6.0f;
            d->usesAmmo = 1;
            d->muzzleSpeed = 100.0f;
            d->damage = 10;
            d->fireAnim = 0xF1;
            d->idleAnim = 0x1D;
            d->reloadAnim = 0xAE;
            d->reloadStartAnim = 0x51;
            d->reloadInsertAnim = 0x52;
            d->reloadEndAnim = 0x53;
            for (int s = 0; s < kStances; ++s) {
                d->spreadMax[s] = 10.0f;
                d->kickYaw[s] = 1.0f;
                d->kickPitch[s] = 1.0f;
            }
        }
        trigger->m_startWeapon = kRiflePlayerWeapon;
        trigger->m_carried[0] = kRiflePlayerWeapon;
        ASSERT_NE(MakePlayer(), nullptr);
        rifle = player->Weapon(kRiflePlayerWeapon);
        ASSERT_NE(rifle, nullptr);
    }
    // Points at the player's own weapon, so it is good only as long as the player lives.
    PlayerWeapon* rifle = nullptr;
};

TEST_F(PlayerWeaponTest, ClassesFollowTheWeaponTypes) {
    EXPECT_EQ(player->Weapon(0)->weaponClass, PlayerWeapon::eClassRocket);
    EXPECT_EQ(player->Weapon(29)->weaponClass, PlayerWeapon::eClassVehicleGun);
    EXPECT_EQ(player->Weapon(kGrenade)->weaponClass, PlayerWeapon::eClassThrown);
    EXPECT_EQ(rifle->weaponClass, PlayerWeapon::eClassBase);
    EXPECT_EQ(player->Weapon(29)->partner, player->Weapon(30));
    EXPECT_EQ(player->Weapon(30)->isSecondary, 1);
    EXPECT_EQ(player->Weapon(35)->partner, player->Weapon(36));
}

TEST_F(PlayerWeaponTest, PermissionTables) {
    struct Case {
        // The first row sets the weapon's state and the second gives the expected answers. An
        // empty clip still allows firing, even with nothing in reserve, because the press has to
        // reach Fire to make its click. Melee and stance stay possible during a reload; a running
        // melee blocks reload, fire and a second melee.
        int rounds, reserve, reloading, ready, meleeActive, state;
        int needs, canReload, canFire, canMelee, canStance;
    };
    const Case cases[] = {
        {0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1},  // empty with reserve
        {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1},  // empty, nothing left
        {3, 5, 0, 1, 0, 0, 0, 1, 1, 1, 1},  // part full
        {8, 5, 0, 1, 0, 0, 0, 0, 1, 1, 1},  // full clip
        {0, 5, 1, 0, 0, 0, 0, 0, 0, 1, 1},  // reloading
        {3, 5, 0, 1, 1, 0, 0, 0, 0, 0, 1},  // melee running
        {3, 5, 0, 1, 0, 13, 0, 1, 0, 0, 0},  // on a ladder
        {3, 5, 0, 1, 0, 5, 0, 1, 1, 0, 0},   // in a vehicle
    };
    for (const Case& c : cases) {
        rifle->rounds = c.rounds;
        rifle->reserve = c.reserve;
        rifle->reloading = c.reloading;
        rifle->ready = c.ready;
        rifle->meleeActive = c.meleeActive;
        player->m_state = c.state;
        SCOPED_TRACE(testing::Message() << c.rounds << "/" << c.reserve << " state " << c.state);
        EXPECT_EQ(rifle->NeedsReload(), c.needs);
        EXPECT_EQ(rifle->CanReload(), c.canReload);
        EXPECT_EQ(rifle->CanFire(), c.canFire);
        EXPECT_EQ(rifle->CanMelee(), c.canMelee);
        EXPECT_EQ(rifle->CanChangeStance(), c.canStance);
    }
    // The last case leaves the player in the vehicle state, which would otherwise stay for the
    // checks below.
    player->m_state = 0;
    // Thrown items and vehicle guns never reload.
    EXPECT_EQ(player->Weapon(kGrenade)->CanReload(), 0);
    EXPECT_EQ(player->Weapon(29)->NeedsReload(), 0);
}

TEST_F(PlayerWeaponTest, ElevenFramesAfterAShotIsRapidFireTwelveIsNot) {
    rifle->rounds = 8;
    ASSERT_EQ(rifle->Fire(), 1);
    EXPECT_EQ(rifle->rapidShots, 0);
    // Five frames are short of the interval of 6, so this shot is refused and costs no round.
    rifle->AdvanceClock(5.0f);
    EXPECT_EQ(rifle->Fire(), 0) << "too early";
    rifle->timeSinceShot = 11.0f;
    ASSERT_EQ(rifle->Fire(), 1);
    EXPECT_EQ(rifle->rapidShots, 1);
    rifle->timeSinceShot = 12.0f;
    ASSERT_EQ(rifle->Fire(), 1);
    // Twelve frames end the rapid fire: the count goes back to zero and the shot has its flash.
    EXPECT_EQ(rifle->rapidShots, 0);
    EXPECT_EQ(rifle->flashThisShot, 1);
    // Three of the four calls fired: 8 - 3 = 5 rounds, and as many projectiles.
    EXPECT_EQ(rifle->rounds, 5);
    EXPECT_EQ(ProjectileManager::LiveCount(1), 3);
}

TEST_F(PlayerWeaponTest, AnEmptyClipClicksAndSpawnsNothingDespiteReserve) {
    rifle->rounds = 0;
    rifle->reserve = 20;
    // The counter is compared with its value before the shot, since making the player may already
    // have counted effects.
    const int effects = rifle->effects;
    EXPECT_EQ(rifle->Fire(), 0);
    EXPECT_EQ(rifle->fireMode, 1);
    EXPECT_EQ(rifle->effects, effects + 1);
    EXPECT_EQ(ProjectileManager::LiveCount(1), 0);
    // Fire does not reload by itself; the reserve is moved by the reload functions.
    EXPECT_EQ(rifle->reserve, 20);
}

TEST_F(PlayerWeaponTest, FinishReloadMovesWhatFitsAndNeverLessThanNothing) {
    rifle->rounds = 3;
    rifle->reserve = 2;
    rifle->reloading = 1;
    rifle->FinishReload();
    // There is room for 8 - 3 = 5 but the reserve has only 2, so 2 move.
    EXPECT_EQ(rifle->rounds, 5);
    EXPECT_EQ(rifle->reserve, 0);
    EXPECT_EQ(rifle->reloading, 0);
    // An over-full clip (clip size lowered) moves no rounds back out.
    GetPlayerWeaponDef(kRiflePlayerWeapon)->clipSize = 0;
    // With a clip of 0 the room is 0 - 4 = -4. Taken as it is, that would empty the clip and raise
    // the reserve to 10, so a negative room has to count as none.
    rifle->rounds = 4;
    rifle->reserve = 6;
    rifle->FinishReload();
    EXPECT_EQ(rifle->rounds, 4);
    EXPECT_EQ(rifle->reserve, 6);
}

// None of the reload clips is in the banks here: each step is done at once
// (the clips' own steps are the view animation tests').
TEST_F(PlayerWeaponTest, AReloadWhoseClipsTheBanksLackIsDoneAsItStarts) {
    struct Case {
        const char* what;
        int singly, rounds, reserve;
        int roundsAfter, reserveAfter;
    };
    const Case cases[] = {
        {"whole, a full clip", 0, 2, 20, 8, 14},
        {"whole, what the reserve has", 0, 2, 3, 5, 0},
        {"a round at a time, a full clip", 1, 2, 20, 8, 14},
        {"a round at a time, one in reserve", 1, 2, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both ways must end with the same counts: from 2 of 8 with 20 in reserve, 6 rounds move
        // and 14 stay.
        GetPlayerWeaponDef(kRiflePlayerWeapon)->reloadsSingly = c.singly;
        rifle->rounds = c.rounds;
        rifle->reserve = c.reserve;
        ASSERT_EQ(rifle->StartReload(), 1);
        EXPECT_EQ(rifle->rounds, c.roundsAfter);
        EXPECT_EQ(rifle->reserve, c.reserveAfter);
        EXPECT_EQ(rifle->reloading, 0);
        EXPECT_EQ(rifle->reloadStep, 0);
        EXPECT_EQ(rifle->ready, 1);
    }
    // The last case leaves 3 rounds in the clip and none in reserve, so there is room but nothing
    // to load.
    EXPECT_EQ(rifle->StartReload(), 0) << "nothing in reserve";
}

TEST_F(PlayerWeaponTest, AKickAboveTheCapLeavesTheOffsetAsItWas) {
    rifle->rounds = 8;
    ASSERT_EQ(rifle->Fire(), 1);
    const float yaw = rifle->recoilYaw, pitch = rifle->recoilPitch;
    EXPECT_GE(pitch, 2.0f) << "the first kick of a burst adds 2";
    // The pitch is already at 2 or more, so a cap of 0.5 is passed by whatever the next kick adds.
    // The kick is then dropped whole: the offset is not cut down to the cap, which is why exact
    // equality is expected.
    for (int s = 0; s < kStances; ++s) GetPlayerWeaponDef(kRiflePlayerWeapon)->spreadMax[s] = 0.5f;
    rifle->timeSinceShot = 100.0f;
    ASSERT_EQ(rifle->Fire(), 1);
    EXPECT_EQ(rifle->recoilYaw, yaw);
    EXPECT_EQ(rifle->recoilPitch, pitch);
    // The shot still counts toward the burst although its kick was refused.
    EXPECT_EQ(rifle->burstShots, 2);
}

TEST_F(PlayerWeaponTest, TheObstructionBand) {
    bool obstructed = false;
    // The arguments are the distance, the near edge and the far edge. The result falls from 1 at
    // the near edge to 0 at the far one, and is 1 again without a wall, so it must be read
    // together with the flag: 1 alone does not tell the two ends apart.
    EXPECT_FLOAT_EQ(PlayerWeapon::ObstructionT(20.0f, 20.0f, 60.0f, &obstructed), 1.0f);
    EXPECT_TRUE(obstructed) << "at the near edge: the muzzle matrix, full recoil";
    EXPECT_FLOAT_EQ(PlayerWeapon::ObstructionT(60.0f, 20.0f, 60.0f, &obstructed), 0.0f);
    EXPECT_TRUE(obstructed) << "at the far edge: the camera, no recoil";
    EXPECT_FLOAT_EQ(PlayerWeapon::ObstructionT(181.0f, 20.0f, 60.0f, &obstructed), 1.0f);
    EXPECT_FALSE(obstructed) << "no wall: the camera, full recoil";
    // A band of no width is not a division by zero.
    EXPECT_FLOAT_EQ(PlayerWeapon::ObstructionT(30.0f, 30.0f, 30.0f, &obstructed), 1.0f);
    EXPECT_TRUE(obstructed);
}

TEST_F(PlayerWeaponTest, ObstructionDistanceSeesAWallAndSkipsAnEmptyTest) {
    AddWalls({{50.0f, 0}});
    GetPlayerWeaponDef(kRiflePlayerWeapon)->obstructMax = 60.0f;
    RwMatrix view;
    RwMatrixSetIdentity(&view);
    view.pos = RwV3d{0.0f, 0.0f, 0.0f};
    EXPECT_NEAR(rifle->ObstructionDistance(view), 50.0f, 0.5f);
    GetPlayerWeaponDef(kRiflePlayerWeapon)->obstructMax = 0.0f;
    // Without a test the distance is three times the maximum plus one: 3 x 0 + 1 = 1, and 3 x -5 +
    // 1 = -14 below. For a maximum of 60 that is the 181 used for no wall in the band test.
    EXPECT_FLOAT_EQ(rifle->ObstructionDistance(view), 1.0f);
    GetPlayerWeaponDef(kRiflePlayerWeapon)->obstructMax = -5.0f;
    EXPECT_FLOAT_EQ(rifle->ObstructionDistance(view), -14.0f);
}

TEST_F(PlayerWeaponTest, TheDrumTurnsByAShareOfTheClip) {
    PlayerWeaponDef* d = GetPlayerWeaponDef(kRevolver);
    d->clipSize = 6;
    PlayerWeapon* revolver = player->Weapon(kRevolver);
    // The clip size was changed after the player was made, so the weapon is set up again before it
    // is equipped.
    revolver->Init(player, nullptr, kRevolver, 0);
    revolver->Equip(0, 0);
    // A full turn shared by the clip: 360 / 6 = 60 degrees a shot.
    EXPECT_FLOAT_EQ(revolver->drumStep, 60.0f);
    ASSERT_EQ(revolver->Fire(), 1);
    EXPECT_FLOAT_EQ(revolver->drumAngle, 60.0f);
    d->clipSize = 0;
    // Equip works the step out again by itself. An empty clip size gives no turn instead of a
    // division by zero.
    revolver->Equip(0, 0);
    EXPECT_FLOAT_EQ(revolver->drumStep, 0.0f);
}

TEST_F(PlayerWeaponTest, ThrowKindsAndTheLongFuse) {
    auto* grenade = static_cast<PlayerThrownWeapon*>(player->Weapon(kGrenade));
    PlayerWeaponDef* d = GetPlayerWeaponDef(kGrenade);
    d->fuseTime = 90.0f;
    d->throwSpeed = 20.0f;
    struct Case {
        int a, b, kind;
        float fuse;
    };
    // The first flag gives kind 5, the second kind 6, and neither kind 2. Only the second replaces
    // the definition's fuse of 90 by 18000.
    for (const Case& c : {Case{1, 0, 5, 90.0f}, Case{0, 1, 6, 18000.0f}, Case{0, 0, 2, 90.0f}}) {
        grenade->Throw(c.a, c.b);
        EXPECT_EQ(grenade->throwParams.kind, c.kind);
        EXPECT_FLOAT_EQ(grenade->throwParams.fuseTime, c.fuse);
    }
}

TEST_F(PlayerWeaponTest, ThrowEndReturnsToThePreviousWeapon) {
    auto* grenade = static_cast<PlayerThrownWeapon*>(player->Weapon(kGrenade));
    // Sets up a grenade taken out for one throw: the rifle is remembered as the weapon to return
    // to and is put away, so finding it equipped later proves the return.
    player->m_previousWeapon = kRiflePlayerWeapon;
    player->m_currentWeapon = kGrenade;
    player->m_tempWeapon = 1;
    rifle->Unequip();
    grenade->rounds = 1;
    ASSERT_EQ(grenade->Fire(), 1);
    // The order matters: the release event marks the throw as done, and the end of the clip then
    // hands back to the previous weapon.
    grenade->HandleAnimEvent(PlayerWeapon::eEventThrowRelease, nullptr, 0);
    EXPECT_EQ(grenade->throwDone, 1);
    grenade->HandleAnimEvent(PlayerWeapon::eEventAnimEnd, nullptr, 0);
    EXPECT_EQ(player->m_currentWeapon, kRiflePlayerWeapon);
    EXPECT_EQ(rifle->equipped, 1);
    EXPECT_EQ(player->m_tempWeapon, 0);
    // No draw clip in the banks: no draw to wait for, the rifle fires.
    EXPECT_EQ(rifle->switchState, PlayerWeapon::eSwitchNone);
    // Rules out the fire interval, so CanFire depends on the switch being over.
    rifle->timeSinceShot = 100.0f;
    EXPECT_EQ(rifle->CanFire(), 1);
}

TEST_F(PlayerWeaponTest, ViewModelEventsShorterThanTheirDataAreIgnored) {
    rifle->rounds = 8;
    // The shot prepares the flash that the event then shows; a test without a shot has to set
    // flashThisShot itself.
    ASSERT_EQ(rifle->Fire(), 1);
    const std::uint8_t flash[8] = {'F', 'I', 'R', 'E', 1, 0, 0, 0};
    int effects = rifle->effects;
    // Four bytes hold only the tag. The event needs the word after it too, so it does nothing.
    rifle->HandleAnimEvent(PlayerWeapon::eEventMuzzleFlash, flash, 4);
    EXPECT_EQ(rifle->effects, effects);
    rifle->HandleAnimEvent(PlayerWeapon::eEventMuzzleFlash, flash, 8);
    EXPECT_EQ(rifle->effects, effects + 1);

    // 2400 kind 6 puts the rounds in while reloading; other kinds do not.
    rifle->rounds = 2;
    rifle->reserve = 10;
    rifle->reloading = 1;
    std::int32_t kind = 5;
    rifle->HandleAnimEvent(PlayerWeapon::eEventRoundsIn, reinterpret_cast<const std::uint8_t*>(&kind), 4);
    EXPECT_EQ(rifle->rounds, 2);
    kind = 6;
    rifle->HandleAnimEvent(PlayerWeapon::eEventRoundsIn, reinterpret_cast<const std::uint8_t*>(&kind), 2);
    EXPECT_EQ(rifle->rounds, 2) << "too short";
    rifle->HandleAnimEvent(PlayerWeapon::eEventRoundsIn, reinterpret_cast<const std::uint8_t*>(&kind), 4);
    // The clip had room for 6: 2 + 6 = 8, and the reserve drops from 10 to 4.
    EXPECT_EQ(rifle->rounds, 8);
    EXPECT_EQ(rifle->reserve, 4);

    // 3000 kind 1 throws a shell case only from an empty clip.
    const std::int32_t shell[3] = {1, 7, 9};
    effects = rifle->effects;
    rifle->HandleAnimEvent(PlayerWeapon::eEventShellCase, reinterpret_cast<const std::uint8_t*>(shell), 12);
    EXPECT_EQ(rifle->effects, effects);
    rifle->rounds = 0;
    // Now the clip is empty but only two of the three words are given, so the length alone stops
    // the event.
    rifle->HandleAnimEvent(PlayerWeapon::eEventShellCase, reinterpret_cast<const std::uint8_t*>(shell), 8);
    EXPECT_EQ(rifle->effects, effects);
    rifle->HandleAnimEvent(PlayerWeapon::eEventShellCase, reinterpret_cast<const std::uint8_t*>(shell), 12);
    EXPECT_EQ(rifle->effects, effects + 1);
}

// Here the banks hold no clips: each step whose clip is missing waits for no
// end, the death clip's too, so the fade starts at once (PlayerDeathTest
// steps by real clips).
TEST_F(PlayerWeaponTest, ADeathWhoseClipsTheBanksLackGoesOnAtOnceToTheFadeAndTheRespawn) {
    static int respawns = 0;
    // A static lives for the whole run, so it is set to zero here in case the test is repeated in
    // one process.
    respawns = 0;
    GetPlayerWeaponServices().respawnLocalPlayer = [] { ++respawns; };
    ResetFades();
    player->m_health = 0.0f;
    player->Update(1.0f);
    EXPECT_EQ(player->m_state, PlayerEntity::eDead);
    // One update runs through all steps, as none has a clip to wait for.
    EXPECT_EQ(rifle->deathStep, 3);
    EXPECT_EQ(GetFadeState().active, 1);
    EXPECT_EQ(GetFadeState().kind, 1);
    ASSERT_NE(GetFadeState().fadeOutDone, nullptr);
    // Nothing advances the fade in this test, so its callback is called by hand. The respawn hangs
    // on the end of the fade and not on the death itself.
    GetFadeState().fadeOutDone();
    EXPECT_EQ(respawns, 1);
    rifle->HandleAnimEvent(PlayerWeapon::eEventAnimEnd, nullptr, 0);
    EXPECT_EQ(rifle->deathStep, 3) << "the sequence ends with the freeze";
    GetPlayerWeaponServices() = PlayerWeaponServices{};
    // The fade and the services are global. A callback left in place could respawn the player from
    // within a later test.
    SetFadeCallback(nullptr, 1);
    ResetFades();
}

// A death while the game is paused (a match's pause menu kills, and its
// world runs on) waits for the pause to end, then runs to the respawn.
TEST_F(PlayerWeaponTest, ADeathWhileThePauseIsOnStartsOnceItIsOver) {
    static int respawns = 0;
    respawns = 0;
    GetPlayerWeaponServices().respawnLocalPlayer = [] { ++respawns; };
    ResetFades();
    RunState |= eRunPaused;
    player->m_health = 0.0f;
    player->Update(1.0f);
    player->Update(1.0f);
    // The player counts as dead even while paused; only the weapon's death sequence waits.
    EXPECT_EQ(player->m_state, PlayerEntity::eDead);
    EXPECT_EQ(rifle->deathStep, 0) << "nothing while paused";
    // Cleared before the assertion that can leave the test early, so the pause does not stay on
    // for the tests after it.
    RunState &= ~eRunPaused;
    player->Update(1.0f);
    EXPECT_EQ(rifle->deathStep, 3);
    ASSERT_NE(GetFadeState().fadeOutDone, nullptr);
    GetFadeState().fadeOutDone();
    EXPECT_EQ(respawns, 1);
    // The player is still dead, and a further update must not start the sequence again.
    player->Update(1.0f);
    EXPECT_EQ(rifle->deathStep, 3) << "once";
    GetPlayerWeaponServices() = PlayerWeaponServices{};
    SetFadeCallback(nullptr, 1);
    ResetFades();
}

}  // namespace
