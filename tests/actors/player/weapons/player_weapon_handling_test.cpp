// The player's weapon handling and aiming: the hand's switches, the
// script's weapon setter, the ammunition counts, the zoom-then-fire types,
// the friendly-aim rule, the relaxing between shots, the crosshair's
// candidates and the aim assist.

#include "actors/player_fixture.h"

#include "actors/player/player_aiming.h"
#include "actors/player/weapons/player_weapon_handling.h"
#include "actors/soldiers/soldier_entity.h"
#include "test_entity.h"
#include "world/banks/weapon_banks.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <new>
#include <string>

namespace {

constexpr int kRiflePlayerWeaponHandling = 8;
constexpr int kPistol = 4;
constexpr int kInputSwitch = 13;
constexpr int kInputNextItem = 14;

// Kept outside the fixture so that the lambda installed in SetUp can read it without a capture. A
// test changes the option by writing here.
int g_aimOption = 0;

// Looks up a posture code of class 2 instead of fixing one in the test. If none of the 128 codes
// had that class, the 0 returned is the code the standing cases use, and the prone cases would
// fail visibly.
int ProneCode() {
    for (int code = 0; code < 128; ++code)
        if (SoldierEntity::PostureClassOf(code) == 2) return code;
    return 0;
}

class PlayerHandlingTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Besides the two carried weapons, type 0 serves the zoom-then-fire test and type 32 the
        // carried object.
        for (int type : {kRiflePlayerWeaponHandling, kPistol, 0, 32}) {
            PlayerWeaponDef* d = GetPlayerWeaponDef(type);
            d->clipSize = 8;
            d->fireInterval = 6.0f;
            d->usesAmmo = 1;
            d->muzzleSpeed = 100.0f;
            d->damage = 10;
            // The values are the same for each stance, so the expected numbers do not depend on
            // the stance the player happens to be in.
            for (int s = 0; s < kStances; ++s) {
                d->spreadMax[s] = 10.0f;
                d->spreadRecovery[s] = 5.0f;
                d->zoomMagnification[s] = 2.0f;
                d->playerZoomTime[s] = 4.0f;
                d->viewModelZoomTime[s] = 4.0f;
            }
        }
        trigger->m_startWeapon = kRiflePlayerWeaponHandling;
        trigger->m_carried[0] = kRiflePlayerWeaponHandling;
        trigger->m_carried[1] = kPistol;
        trigger->m_startCounts[kRiflePlayerWeaponHandling] = 40;
        trigger->m_startCounts[kPistol] = 40;
        ASSERT_NE(MakePlayer(), nullptr);
        g_aimOption = 0;
        GetPlayerCombatServices().friendlyAimOption = [] { return g_aimOption; };
        // Drops the messages posted while the player was made, so CountPosted sees only those of
        // the test.
        Posted().clear();
    }
    void TearDown() override {
        // The services are shared by the whole program. Putting the defaults back keeps this
        // fixture's functions out of later tests.
        GetPlayerCombatServices() = PlayerCombatServices{};
        PlayerTest::TearDown();
    }
    int CountPosted(const char* name) {
        return static_cast<int>(std::count_if(Posted().begin(), Posted().end(),
                                              [&](const PostedMessage& m) { return m.name == name; }));
    }
    bool Logged(const std::string& line) {
        const auto& log = RecordingShell().log;
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Makes a soldier by hand: entity memory, placement new, the side in the low bits of the kind
    // word (side 2 gives 0x22), then the list, a frame and a half height. The half height of 90 is
    // the h of the crosshair windows below. As the memory comes from GameEntity::Allocate, the
    // soldier is ended with GameEntity::DestroyNow and not with delete.
    static SoldierEntity* Soldier(int side, const RwV3d& at) {
        void* memory = GameEntity::Allocate(SoldierEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* s = new (memory) SoldierEntity();
        s->SetKindWord(0x20u | static_cast<std::uint32_t>(side));
        GameEntity::AddToList(s, eListSoldiers);
        s->m_rootFrameRef.Set(TestFrameAt(at));
        s->m_halfHeight = 90.0f;
        return s;
    }
    // The crosshair record of a view from the player's eye straight along +z.
    PlayerAimRecord Record() {
        PlayerAimRecord r;
        r.player = player;
        // The range is read from the tuning when the record is made, so a test that changes tuning
        // 12 has to do so before calling Record.
        r.range = trigger->AimTuning(12);
        RwMatrixSetIdentity(&r.view);
        r.view.pos = RwV3d{0.0f, 120.0f, 0.0f};
        return r;
    }
};

TEST_F(PlayerHandlingTest, TheSwitchInputTakesTheOtherCarriedWeaponAndTheCarriedObjectIsPutDown) {
    ASSERT_EQ(player->m_currentWeapon, kRiflePlayerWeaponHandling);
    SetInput(kInputSwitch, 1.0f);
    Step();
    // Letting go right after the step makes it one press; held, the input would still be on in
    // later steps.
    SetInput(kInputSwitch, 0.0f);
    EXPECT_EQ(player->m_currentWeapon, kPistol) << "no holster or draw clip: at once";
    EXPECT_EQ(player->m_activeCarried, 1);
    EXPECT_TRUE(player->Weapon(kPistol)->equipped);
    EXPECT_FALSE(player->Weapon(kRiflePlayerWeaponHandling)->equipped);

    // Leaving the carried object empties its slot and tells the script.
    player->SetWeapon(32, 1, 0);
    EXPECT_EQ(player->m_currentWeapon, 32);
    // Remembered before the pick-up, because the hand then moves to the rifle's slot and the
    // emptied one could no longer be found through m_activeCarried.
    const int hand = player->m_activeCarried;
    EXPECT_EQ(player->m_carried[hand], 32);
    player->PickUpWeapon(kRiflePlayerWeaponHandling);
    EXPECT_EQ(player->m_carried[hand], -1);
    EXPECT_EQ(CountPosted("PickedUpWeapon"), 1);
    // Types outside 0..38 are ignored; -1 too.
    EXPECT_EQ(player->PickUpWeapon(39), 0);
    EXPECT_EQ(player->PickUpWeapon(-1), 0);
    player->SetWeapon(39, 1, 0);
    // Of the negative types only -1 has a meaning for SetWeapon, shown in the setter's own test;
    // -7 changes nothing.
    player->SetWeapon(-7, 1, 0);
    EXPECT_EQ(player->m_currentWeapon, kRiflePlayerWeaponHandling);
}

TEST_F(PlayerHandlingTest, TheNextItemInputSelectsTheNextItemTheInventoryHolds) {
    player->m_inventory.m_counts[2] = 1;
    player->m_inventory.m_counts[5] = 3;
    // From item 2 the search passes 3 and 4, which have no count, and stops at 5.
    player->m_inventory.m_selected = 2;
    SetInput(kInputNextItem, 1.0f);
    Step();
    SetInput(kInputNextItem, 0.0f);
    EXPECT_EQ(player->m_inventory.m_selected, 5);
    player->m_inventory.Reset();
}

TEST_F(PlayerHandlingTest, TheScriptsWeaponSetterFillsSlotsSelectsAndTurnsWeaponsOff) {
    struct Case {
        const char* what;
        // With select set the weapon is taken in hand. With other set it goes into the slot not in
        // hand, otherwise into the hand's slot. The second row of numbers is the expected result.
        int type, select, other;
        int hand, carried0, carried1;
    } cases[] = {
        {"into the other slot, not selected", 2, 0, 1, kRiflePlayerWeaponHandling, kRiflePlayerWeaponHandling, 2},
        {"selected into the hand", 3, 1, 0, 3, 3, kPistol},
        {"selected into the other slot switches to it", 3, 1, 1, 3, kRiflePlayerWeaponHandling, 3},
        {"already carried in the other slot, selected", kPistol, 1, 0, kPistol, kPistol, kRiflePlayerWeaponHandling},
        {"into the hand's slot, not selected: the hand moves over", 2, 0, 0, kRiflePlayerWeaponHandling, 2, kRiflePlayerWeaponHandling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the rifle in hand in slot 0 and the pistol in slot 1. The setter
        // first brings the rifle into the hand by the normal way, then the fields are forced,
        // since an earlier case may have left other types in the slots.
        player->SetWeapon(kRiflePlayerWeaponHandling, 1, 0);
        player->m_carried[0] = kRiflePlayerWeaponHandling;
        player->m_carried[1] = kPistol;
        player->m_activeCarried = 0;
        player->m_currentWeapon = kRiflePlayerWeaponHandling;
        player->SetWeapon(c.type, c.select, c.other);
        EXPECT_EQ(player->m_currentWeapon, c.hand);
        // When the pistol from slot 1 is selected into slot 0, the two weapons change places, so
        // no type is carried twice. When type 2 goes unselected into the hand's slot 0, the rifle
        // moves to slot 1, the hand follows it and the pistol is dropped.
        EXPECT_EQ(player->m_carried[0], c.carried0);
        EXPECT_EQ(player->m_carried[1], c.carried1);
        // The rule behind all the cases: the active slot holds the current weapon, whichever way
        // the setter moved things.
        EXPECT_EQ(player->m_carried[player->m_activeCarried], player->m_currentWeapon) << "the hand's slot";
    }
    // With -1 and select set, the weapons are turned off and the crosshair changes. With select 0
    // and other 1, below, -1 only empties a slot.
    player->SetWeapon(-1, 1, 0);
    EXPECT_EQ(player->m_weaponEnabled, 0);
    EXPECT_EQ(RecordingShell().log.back(), "crosshair 3");
    player->SetWeapon(-1, 0, 1);
    EXPECT_EQ(player->m_carried[player->m_activeCarried ? 0 : 1], -1) << "the slot not in hand emptied";
}

TEST_F(PlayerHandlingTest, AmmunitionCountsShowAtMostTwoAndThreeDigits) {
    struct Case {
        int loaded, reserve;
        bool object;
        const char* shownLoaded;
        const char* shownReserve;
    } cases[] = {
        {150, 1200, false, "hudmsg 1 -1 99", "hudmsg 2 -1 999"},
        {99, 999, false, "hudmsg 1 -1 99", "hudmsg 2 -1 999"},
        {7, 40, false, "hudmsg 1 -1 7", "hudmsg 2 -1 40"},
        {7, 40, true, "hudmsg 1 -1 0", "hudmsg 2 -1 0"},
    };
    for (const Case& c : cases) {
        RecordingShell().Reset();
        ShowAmmoCount(c.object, c.loaded, c.reserve);
        // Asserted before the indexing below: one message for the loaded rounds, then one for the
        // reserve.
        ASSERT_EQ(RecordingShell().log.size(), 2u);
        EXPECT_EQ(RecordingShell().log[0], c.shownLoaded);
        EXPECT_EQ(RecordingShell().log[1], c.shownReserve);
    }
}

TEST_F(PlayerHandlingTest, FireAndReloadThroughTheControllerAndTheStealthNoticeOnce) {
    PlayerWeapon* w = player->CurrentWeapon();
    const int before = w->rounds;
    ASSERT_GT(before, 0);
    player->m_stealth = 1;
    SetInput(PlayerEntity::eInputFire, 1.0f);
    Step();
    EXPECT_EQ(w->rounds, before - 1);
    EXPECT_EQ(player->m_fired, 1);
    // Eight more frames with a fire interval of 6 leave room for at least one further shot.
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_LT(w->rounds, before - 1) << "held, it fires again after its interval";
    // At least two shots have gone off by now, so a count of one shows that the notice belongs to
    // the spell and not to the shot.
    EXPECT_EQ(CountPosted("PlayerBlewStealth"), 1) << "once for the spell of firing";
    SetInput(PlayerEntity::eInputFire, 0.0f);
    Step();
    SetInput(PlayerEntity::eInputReload, 1.0f);
    Step();
    SetInput(PlayerEntity::eInputReload, 0.0f);
    // Depending on the reload clips, the reload is either still running or already finished within
    // the step, so both outcomes pass.
    EXPECT_TRUE(w->reloading || w->rounds == w->def->clipSize);
}

TEST_F(PlayerHandlingTest, TheZoomingTypesZoomFirstAndFireOnceTheZoomIsFull) {
    PlayerWeaponDef* d = GetPlayerWeaponDef(0);
    d->canZoom = 1;
    player->SetWeapon(0, 1, 0);
    PlayerWeapon* w = player->CurrentWeapon();
    ASSERT_EQ(player->m_currentWeapon, 0);
    // A single round makes the shot easy to see: the count goes from 1 to 0 and the loop below
    // ends.
    w->rounds = 1;
    w->reserve = 3;
    SetInput(PlayerEntity::eInputFire, 1.0f);
    Step();
    // The trigger is let go after one frame, so the later shot can only come from the remembered
    // m_zoomToFire.
    SetInput(PlayerEntity::eInputFire, 0.0f);
    EXPECT_EQ(w->rounds, 1) << "no shot before the zoom";
    EXPECT_EQ(player->m_zoomToFire, 1);
    int frames = 0;
    // The limit of 20 frames turns a shot that never comes into a failure instead of an endless
    // loop.
    while (w->rounds == 1 && frames < 20) {
        Step();
        ++frames;
    }
    EXPECT_EQ(w->rounds, 0) << "the shot goes off by itself once the zoom is full";
    // The zoom times are 4, so a shot in fewer frames would mean that the zoom was not waited for.
    EXPECT_GE(frames, 4);
    EXPECT_EQ(player->m_zoomToFire, 0) << "and only that one shot";
}

TEST_F(PlayerHandlingTest, AFriendUnderTheCrosshairRefusesAFreshPressButNotABurst) {
    SoldierEntity* friendly = Soldier(1, RwV3d{0.0f, 0.0f, 500.0f});
    ASSERT_NE(friendly, nullptr);
    PlayerWeapon* w = player->CurrentWeapon();
    struct Case {
        const char* what;
        int option;
        bool burstFirst;
        bool fires;
    } cases[] = {
        {"fresh press, option on", 1, false, false},
        {"fresh press, option off", 0, false, true},
        {"burst begun at an enemy", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_aimOption = c.option;
        // A full clip and a long time since the last shot leave the friend under the crosshair as
        // the only reason to refuse.
        w->rounds = 8;
        w->timeSinceShot = 100.0f;
        SetInput(PlayerEntity::eInputFire, 0.0f);
        player->m_aimTarget = 0;
        // One step without fire and without a target ends the press of the case before, so the
        // next press counts as fresh.
        Step();
        if (c.burstFirst) {
            SetInput(PlayerEntity::eInputFire, 1.0f);
            Step();
            Step();
            // The burst has just fired. Without this its own fire interval of 6 could hold back
            // the shot that the case is about.
            w->timeSinceShot = 100.0f;
        }
        // Counted after the burst, so only a shot fired with the friend under the crosshair
        // changes the result.
        const int before = w->rounds;
        StoreEntityHandle(&player->m_aimTarget, friendly);
        SetInput(PlayerEntity::eInputFire, 1.0f);
        // The update's own crosshair search finds nothing here: keep the
        // friend under the crosshair by hand.
        player->PreUpdate(1.0f);
        player->UpdateWeaponInputs(1.0f);
        EXPECT_EQ(w->rounds < before, c.fires);
    }
    SetInput(PlayerEntity::eInputFire, 0.0f);
}

TEST_F(PlayerHandlingTest, SpreadAndRecoilRelaxBetweenShotsAndNoScaleLetsThemGo) {
    PlayerWeapon* w = player->CurrentWeapon();
    w->timeSinceShot = 10.0f;
    w->spreadLevel = 4.0f;
    w->recoilPitch = 2.0f;
    const float offset = w->viewOffsets[0].x;
    player->PreUpdate(1.0f);
    EXPECT_FLOAT_EQ(w->spreadLevel, 2.0f) << "4 - 5 x 4 / 10";
    // The recoil relaxes by the same share as the spread: 5 x 2 / 10 = 1 of the 2 goes, and the
    // view offset moves by that 1.
    EXPECT_FLOAT_EQ(w->recoilPitch, 1.0f);
    EXPECT_FLOAT_EQ(w->viewOffsets[0].x, offset + 1.0f) << "the view takes back what relaxed";
    w->timeSinceShot = 1.0f;
    player->PreUpdate(1.0f);
    EXPECT_FLOAT_EQ(w->spreadLevel, 2.0f) << "not within two frames of a shot";
    w->timeSinceShot = 10.0f;
    // The maximum is the divisor of the relaxing. At zero there is no share to compute, so spread
    // and recoil are expected to drop to nothing at once.
    for (int s = 0; s < kStances; ++s) w->def->spreadMax[s] = 0.0f;
    player->PreUpdate(1.0f);
    EXPECT_FLOAT_EQ(w->spreadLevel, 0.0f);
    EXPECT_FLOAT_EQ(w->recoilPitch, 0.0f);
}

TEST_F(PlayerHandlingTest, TheAlternateModeKeepsTheZoomWhenTheAimIsLetGo) {
    player->CurrentWeapon()->def->canZoom = 1;
    SetInput(PlayerEntity::eInputAim, 1.0f);
    // Six frames are more than the zoom time of 4, so the zoom is complete before the aim is let
    // go.
    for (int i = 0; i < 6; ++i) Step();
    ASSERT_EQ(player->m_zoomed, 1);
    player->CurrentWeapon()->altMode = 1;
    SetInput(PlayerEntity::eInputAim, 0.0f);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(player->m_zoomed, 1);
    // The aim is still released, so once the alternate mode ends nothing holds the zoom, and ten
    // frames are enough to leave it.
    player->CurrentWeapon()->altMode = 0;
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(player->m_zoomed, 0);
}

TEST_F(PlayerHandlingTest, CrosshairCandidatesByToleranceAndHeightWindow) {
    // Tolerance: 30 unmarked, 70 growing to 90 at 2000 for a marked one.
    struct Case {
        const char* what;
        int side;
        // The soldier stands at x and z with its feet at y; note that z comes before y. At 1000 a
        // marked soldier's tolerance is 70 + 20 x 1000 / 2000 = 80, so 40 off is found, while the
        // fixed 30 of an unmarked one refuses it. With a half height of 90 the standing window is
        // 54 to 180 above the feet and the prone one 13.5 to 45. Each pair of rows lies 0.1 to
        // either side of a limit.
        float x, z, y;
        int posture;
        bool found;
    } cases[] = {
        {"marked 40 off at 1000", 2, 40.0f, 1000.0f, 0.0f, 0, true},
        {"unmarked 40 off at 1000", 4, 40.0f, 1000.0f, 0.0f, 0, false},
        {"unmarked exactly at 30", 4, 30.0f, 1000.0f, 0.0f, 0, true},
        {"marked behind", 2, 0.0f, -1000.0f, 0.0f, 0, false},
        // The crosshair at 120: standing window 0.6..2 x 90 above the feet.
        {"standing, crosshair just above 0.6 h", 2, 0.0f, 1000.0f, 120.0f - 54.1f, 0, true},
        {"standing, crosshair just below 0.6 h", 2, 0.0f, 1000.0f, 120.0f - 53.9f, 0, false},
        {"standing, crosshair just below 2 h", 2, 0.0f, 1000.0f, 120.0f - 179.9f, 0, true},
        {"standing, crosshair just above 2 h", 2, 0.0f, 1000.0f, 120.0f - 180.1f, 0, false},
        {"prone, crosshair just below 0.5 h", 2, 0.0f, 1000.0f, 120.0f - 44.9f, 2, true},
        {"prone, crosshair just above 0.5 h", 2, 0.0f, 1000.0f, 120.0f - 45.1f, 2, false},
        {"prone, crosshair just above 0.15 h", 2, 0.0f, 1000.0f, 120.0f - 13.6f, 2, true},
        {"prone, crosshair just below 0.15 h", 2, 0.0f, 1000.0f, 120.0f - 13.4f, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SoldierEntity* s = Soldier(c.side, RwV3d{c.x, c.y, c.z});
        ASSERT_NE(s, nullptr);
        s->m_posture = c.posture == 2 ? ProneCode() : 0;
        // A fresh record for each case, so no earlier candidate's target or score can decide this
        // one.
        PlayerAimRecord r = Record();
        player->ConsiderCrosshairCandidate(s, nullptr, 0.5f, &r);
        EXPECT_EQ(r.target == s->GetHandle(), c.found) << "posture class " << s->GetPostureClass();
        if (c.found && c.side == 2) {
            // The cosine is kept below 1: straight ahead reads 0.26 degrees.
            EXPECT_NEAR(r.angle, std::atan2(c.x, c.z) * 57.29578f, 0.3f);
        }
        // Removed before the next case so that one soldier exists at a time.
        GameEntity::DestroyNow(s);
    }
}

TEST_F(PlayerHandlingTest, AFriendlyTargetShowsTheOverFriendCrosshairFadingWithDistance) {
    struct Case {
        float z;
        // The crosshair is opaque at distance 0 and down to 0.3 at 3000. The case at 5000 shows
        // that it fades no further.
        const char* alpha;
    } cases[] = {{3000.0f, "alpha 95 0.300"}, {5000.0f, "alpha 95 0.300"}, {0.0f, "alpha 95 1.000"}};
    for (const Case& c : cases) {
        SoldierEntity* s = Soldier(1, RwV3d{0.0f, 120.0f, c.z});
        PlayerAimRecord r = Record();
        r.target = s->GetHandle();
        // Logged searches the whole log, so lines of the case before have to go first.
        RecordingShell().Reset();
        player->UpdateCrosshairFeedback(r);
        EXPECT_TRUE(Logged("friendly 1"));
        EXPECT_TRUE(Logged(c.alpha)) << c.z;
        GameEntity::DestroyNow(s);
    }
}

TEST_F(PlayerHandlingTest, TheAimAssistOffKeepsTheLookScaleAndOnSnapsTowardTheTarget) {
    // The enemy is 300 to the right at 1000 ahead, and atan(0.3) is 16.7 degrees, the angle given
    // to the record below.
    SoldierEntity* enemy = Soldier(2, RwV3d{300.0f, 120.0f, 1000.0f});
    ASSERT_NE(enemy, nullptr);
    enemy->m_hitPoints = 100;
    trigger->m_aimTuning[0] = 0;
    PlayerAimRecord r = Record();
    r.target = enemy->GetHandle();
    r.bestScore = 0.9f;
    r.angle = 16.7f;
    player->UpdateAimAssist(r);
    EXPECT_FLOAT_EQ(player->m_lookScale, 1.0f) << "assist off";
    EXPECT_EQ(player->m_aimAssist.active, 0);

    // On: a turn to the right let go while the enemy lies to the right.
    struct Case {
        float released;
        bool snaps;
    } cases[] = {{1.0f, true}, {-1.0f, false}};
    for (const Case& c : cases) {
        trigger->m_aimTuning[0] = 1;
        trigger->m_aimTuning[2] = 1;
        RwMatrix* m = RwFrameGetMatrix(player->GetRootFrame());
        // The case before may have turned the body, so each starts again looking straight along
        // +z. RwFrameUpdateObjects marks the frame as changed; without it RwFrameGetLTM could
        // return the old matrix.
        RwMatrixSetIdentity(m);
        m->pos = RwV3d{0.0f, 120.0f, 0.0f};
        RwFrameUpdateObjects(player->GetRootFrame());
        player->m_aimAssist = PlayerEntity::AimAssistState{};
        // The last turn input is put into the state while the controller now reads 0, which is how
        // the assist sees a stick being let go.
        player->m_aimAssist.turnInput = c.released;
        SetInput(PlayerEntity::eInputTurn, 0.0f);
        for (int frame = 0; frame < 8; ++frame) {
            // Taken anew each frame, as the assist turns the body and the next step has to start
            // from the view this gave.
            r.view = *RwFrameGetLTM(player->GetRootFrame());
            player->UpdateAimAssist(r);
        }
        EXPECT_EQ(player->m_aimAssist.active, 1);
        const RwMatrix* after = RwFrameGetLTM(player->GetRootFrame());
        // The view's right is +x: the body turned toward the enemy or not.
        if (c.snaps) {
            // An x of 0.05 is a turn of about 3 degrees, well short of the enemy's 16.7 but
            // clearly not rounding.
            EXPECT_GT(after->at.x, 0.05f);
        } else {
            EXPECT_NEAR(after->at.x, 0.0f, 1e-5f);
        }
    }
    GameEntity::DestroyNow(enemy);
}

// The aiming's tunings of nothing or less: no range finds no target and
// strafes at the near speed; no near distance gives no help near the
// target.
TEST_F(PlayerHandlingTest, AimingTuningsOfNothingFindNothingAndHelpNothing) {
    SoldierEntity* enemy = Soldier(2, RwV3d{0.0f, 120.0f, 1000.0f});
    ASSERT_NE(enemy, nullptr);
    enemy->m_hitPoints = 100;
    // The tunings are stored as words. A float goes in as its bit pattern, while a switch such as
    // tuning 0 is a plain integer.
    auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    trigger->m_aimTuning[0] = 1;          // assist on
    trigger->m_aimTuning[24] = bits(3.0f);  // strafe speeds S0 and S1, standing
    trigger->m_aimTuning[27] = bits(1.0f);
    struct Case {
        float range;
        float strafe;
    } ranges[] = {{0.0f, 3.0f}, {-5.0f, 3.0f}, {2000.0f, 3.0f + 2.0f * 1000.0f / 2000.0f}};
    for (const Case& c : ranges) {
        SCOPED_TRACE(c.range);
        trigger->m_aimTuning[12] = bits(c.range);
        // A target is put in place first, so the zero expected below shows that the search clears
        // an old target and does not merely fail to set one.
        StoreEntityHandle(&player->m_aimTarget, enemy);
        player->UpdateCrosshairTarget();
        if (c.range <= 0.0f) {
            EXPECT_EQ(player->m_aimTarget, 0u) << "no ray, no target";
        }
        PlayerAimRecord r = Record();
        // Set by hand, since the assist has to be tried with a target even where the search finds
        // none.
        r.target = enemy->GetHandle();
        r.bestScore = 0.5f;
        player->UpdateAimAssist(r);
        EXPECT_NEAR(player->m_aimAssist.strafeSpeed, c.strafe, 1e-3f);
    }

    // The help near the target (T[8] x (1 - d / T[7])) is none without a
    // near distance: the look scale is the one without help.
    trigger->m_aimTuning[12] = bits(2000.0f);
    trigger->m_aimTuning[8] = bits(0.0f);
    // Gives the assist a strength, so that the help can show in the look scale at all.
    player->m_aimAssistStrength[0] = 0.4f;
    auto scaleWith = [&](float near, float help) {
        trigger->m_aimTuning[7] = bits(near);
        trigger->m_aimTuning[8] = bits(help);
        // The assist keeps state between calls. Starting from a new one each time leaves near and
        // help as the only differences between the results.
        player->m_aimAssist = PlayerEntity::AimAssistState{};
        PlayerAimRecord r = Record();
        r.target = enemy->GetHandle();
        r.bestScore = 0.5f;
        player->UpdateAimAssist(r);
        return player->m_lookScale;
    };
    const float without = scaleWith(5000.0f, 0.0f);
    // At 1000 of 5000 the help is 0.5 x (1 - 0.2) = 0.4. Put into the same formula, a near
    // distance of -1 would give 0.5 x 1001, and 0 would divide by zero, so both have to be caught
    // before it.
    EXPECT_GT(scaleWith(5000.0f, 0.5f), without) << "a near distance helps";
    EXPECT_FLOAT_EQ(scaleWith(0.0f, 0.5f), without);
    EXPECT_FLOAT_EQ(scaleWith(-1.0f, 0.5f), without);
    GameEntity::DestroyNow(enemy);
}

// Zoom times of nothing or less count as reached: the first zoomed step
// has the full magnification.
TEST_F(PlayerHandlingTest, ZoomTimesOfNothingCountAsReached) {
    for (float time : {0.0f, -2.0f}) {
        SCOPED_TRACE(time);
        PlayerWeaponDef* d = GetPlayerWeaponDef(kRiflePlayerWeaponHandling);
        // The weapon and the player's view each have a zoom time per stance; all are set so that
        // the current stance does not matter.
        for (int s = 0; s < kStances; ++s) d->playerZoomTime[s] = d->viewModelZoomTime[s] = time;
        PlayerWeapon* w = player->CurrentWeapon();
        ASSERT_NE(w, nullptr);
        w->zoomClock = 0.0f;
        player->m_zoomed = 1;
        player->m_unzooming = 0;
        player->UpdateZoom(1.0f);
        EXPECT_EQ(player->m_zoomChanging, 0);
        EXPECT_FLOAT_EQ(player->m_zoomFactor, 2.0f);
        // The field of view is the trigger's tangent divided by the magnification of 2, with no
        // part of the zoom left to run.
        EXPECT_FLOAT_EQ(player->m_fov, trigger->m_fovTan / 2.0f);
        player->m_zoomed = 0;
    }
}

// Another is healed only in a multiplayer session: a hurt comrade before
// the player with a medical kit in hand is a heal target there, and not in
// a single-player game.
TEST_F(PlayerHandlingTest, OthersAreHealedOnlyInAMultiplayerSession) {
    TestEntity::Options o;
    o.list = 0;
    o.withFrame = true;
    o.position = RwV3d{0.0f, 120.0f - 0.5f * player->m_halfHeight, 100.0f};
    TestEntity* hurt = TestEntity::Create(o);
    ASSERT_NE(hurt, nullptr);
    player->m_inventory.AddItem(PlayerInventory::kMedicalKit, 1);
    // The single-player case comes first, so its empty heal target cannot be confused with one
    // left by the session.
    for (int session : {0, 1}) {
        SCOPED_TRACE(session);
        // The plus turns each lambda into a plain function pointer. Two lambdas have different
        // types, and the conditional needs a common one.
        GetPlayerCombatServices().multiplayerSession = session ? +[] { return 1; } : +[] { return 0; };
        Step();
        EXPECT_EQ(player->m_healTarget != 0, session == 1);
    }
    GameEntity::DestroyNow(hurt);
}

// The free bank slot: the first of 0, 1, 2 that neither carried weapon's
// bank is in; a weapon of no bank, or one whose bank is in no slot, holds
// none.
TEST_F(PlayerHandlingTest, TheFreeWeaponSlotIsTheFirstTheCarriedBanksLeave) {
    struct Case {
        const char* what;
        int rifleBank, pistolBank;
        // In the banks and the slots, -1 stands for none. Free means not used by a carried weapon,
        // not empty: with {3, 7, 9} slot 0 is free although bank 3 is loaded there. In the last
        // row the pistol's -1 must not match the empty slot 0, or the answer would be 2.
        int banks[3];
        int free;
    } cases[] = {
        {"no banks", -1, -1, {-1, -1, -1}, 0},
        {"rifle 0, pistol 1", 7, 9, {7, 9, -1}, 2},
        {"rifle 1, pistol 2", 7, 9, {3, 7, 9}, 0},
        {"rifle 0, pistol 2", 7, 9, {7, -1, 9}, 1},
        {"rifle 1, the pistol's bank in none", 7, 9, {-1, 7, -1}, 0},
        {"a bankless pistol leaves the empty slot free", 7, -1, {-1, 7, -1}, 0},
    };
    ASSERT_EQ(player->m_carried[0], kRiflePlayerWeaponHandling);
    ASSERT_EQ(player->m_carried[1], kPistol);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GetPlayerWeaponDef(kRiflePlayerWeaponHandling)->weaponBank = c.rifleBank;
        GetPlayerWeaponDef(kPistol)->weaponBank = c.pistolBank;
        for (int slot = 0; slot < 3; ++slot) WeaponBanks::Slot(slot)->loaded = c.banks[slot];
        EXPECT_EQ(player->GetFreeWeaponSlot(), c.free);
    }
    // The slots are shared state; left filled, they would be seen by later tests.
    WeaponBanks::Reset();
}

}  // namespace
