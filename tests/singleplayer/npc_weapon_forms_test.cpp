// The campaign's NPC weapon: single shots and bursts counted and reported to
// the holder's script, a free-firing automatic that costs no rounds, and an
// empty clip reported and reloaded unless the ammunition is infinite.

#include <gtest/gtest.h>

#include "actors/defs/npc_weapon_defs.h"
#include "actors/npc_weapon_fixture.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectiles.h"
#include "actors/soldiers/npc_weapon.h"
#include "actors/soldiers/soldier_variants.h"
#include "framework/game_clock.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "singleplayer/soldiers/soldier_forms.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRifle = 0;
// The definition and LoadWeaponData must be given the same id, or the rifle would refer to data
// that was not loaded.
const GodID kRifleData{0x77, 1};

// Runs the shared NPC weapon with the campaign's fire step and empty-clip handler installed. Arm()
// prepares a rifle and its holder, the tests then fire frame by frame, and the messages for the
// script collect in Posted(), which each test clears before the part it counts.
class NpcWeaponFormsTest : public NPCWeaponFixture {
protected:
    void SetUp() override {
        NPCWeaponFixture::SetUp();
        // A fixed seed makes the random draws repeat from run to run.
        RpRandomSeed(3);
        SoldierVariants& v = GetSoldierVariants();
        v.fireStep = SinglePlayer::FireStep;
        v.emptyClip = SinglePlayer::EmptyClip;
    }
    void TearDown() override {
        // The table of variants is global, so the campaign's functions would otherwise stay
        // installed for later tests.
        GetSoldierVariants() = SoldierVariants{};
        // The weapon has to go while the fixture's world and holder still exist, hence before the
        // base teardown.
        m_weapon.reset();
        Posted().clear();
        NPCWeaponFixture::TearDown();
    }

    // A rifle of three shots a burst, two bursts, in a holder's hands with
    // its model in the world, aiming ahead.
    NPCWeapon& Arm(bool automatic, int clip = 30) {
        // The definition is changed in place and must be complete before Equip, which is given
        // only its index.
        NPCWeaponDef* d = GetNPCWeaponDef(kRifle);
        d->weaponDataId = kRifleData;
        d->projectileSpeed = 50.0f;
        d->clipSize = clip;
        d->shotInterval = 6.0f;
        // Equal minimum and maximum leave the draw a single outcome, so the tests can count on 3
        // shots and 2 bursts whatever the seed.
        d->shotsMin = d->shotsMax = 3;
        d->burstsMin = d->burstsMax = 2;
        d->automatic = automatic ? 1 : 0;
        LoadWeaponData(kRifleData);
        m_holder = Target({0, 0, -300}, 10, 0x222);
        m_holder->soldier = true;
        m_holder->ClearState(eEntityCollision);
        m_weapon = std::make_unique<NPCWeapon>();
        m_weapon->Equip(m_holder, kRifle);
        if (RpClump* model = m_weapon->model.Get()) {
            const RwV3d hand{0, 0, -300};
            // The model's frame is put where the holder stands, then marked as changed so that its
            // world matrix is brought up to date.
            RwFrameTranslate(RpClumpGetFrame(model), &hand, rwCOMBINEREPLACE);
            RwFrameUpdateObjects(RpClumpGetFrame(model));
        }
        m_weapon->AddModelToWorld();
        m_weapon->hasShotLocation = 1;
        // The aim point lies straight ahead on +z, 1300 units from the hand at z -300.
        m_weapon->shotLocation = {0, 0, 1000};
        // The holder gets a plain pointer; m_weapon stays the owner.
        m_holder->held = m_weapon.get();
        // The first burst drawn, as for a holder with an AI.
        m_weapon->UpdateBursts(0);
        return *m_weapon;
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const PostedMessage& m : Posted()) names.push_back(m.name);
        return names;
    }
    // Message arguments are raw 32-bit words; copying the bytes reads one as a float without
    // converting its value.
    static float FloatOf(std::uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    ShotTarget* m_holder = nullptr;
    std::unique_ptr<NPCWeapon> m_weapon;
};

TEST_F(NpcWeaponFormsTest, ThreeSingleShotsReportTwiceThenEndTheBurst) {
    NPCWeapon& w = Arm(false);
    ASSERT_EQ(w.equipped, 1);
    ASSERT_EQ(w.shotsLeft, 3);
    ASSERT_EQ(w.burstsLeft, 2);
    Posted().clear();
    for (int shot = 1; shot <= 3; ++shot) {
        // A single shot leaves firing at 0, so the request is made anew for each round of the
        // loop.
        w.SetReady(1, nullptr);
        w.UpdateFiring(1.0f);
        ASSERT_EQ(w.rounds, 30 - shot);
        // The third shot ends the burst and posts SingleBurstFinished instead, so these checks
        // hold for the first two only.
        if (shot < 3) {
            ASSERT_EQ(Posted().size(), static_cast<std::size_t>(shot));
            const PostedMessage& m = Posted().back();
            EXPECT_EQ(m.name, "SingleShotFinished");
            ASSERT_EQ(m.args.size(), 1u);
            // Of the 6 frames between shots, one has passed in this update; the 5 left are about
            // 0.083 seconds at 60 frames a second.
            EXPECT_FLOAT_EQ(FloatOf(m.args[0]), 5.0f / 60.0f) << "the countdown after the shot, in seconds";
            EXPECT_FLOAT_EQ(w.shotTimer, 0.0f);
            EXPECT_EQ(w.firing, 0);
            EXPECT_EQ(m_holder->firingSwitch, 0);
            EXPECT_EQ(w.shotsLeft, 3 - shot);
        }
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"SingleShotFinished", "SingleShotFinished", "SingleBurstFinished"}));
    // One of the two bursts is used up, and the shot count has gone from 3 down and back to a
    // fresh 3.
    EXPECT_EQ(w.burstsLeft, 1);
    EXPECT_EQ(w.shotsLeft, 3) << "the next burst drawn";
    // Without a request nothing fires.
    const int rounds = w.rounds;
    // Firing is switched on by hand with no request behind it, which must not be enough for a
    // shot.
    w.firing = 1;
    w.fireRequested = 0;
    w.UpdateFiring(1.0f);
    EXPECT_EQ(w.rounds, rounds);
}

TEST_F(NpcWeaponFormsTest, AFreeFiringAutomaticCountsItsBurstAndCostsNoRounds) {
    NPCWeapon& w = Arm(true);
    w.fireAtNoTarget = 1;
    w.SetReady(1, nullptr);
    Posted().clear();
    int frames = 0;
    // The first loop runs until a shot is counted, the second until the burst is reported. Both
    // stop after 100 frames, so a weapon that never fires fails the checks below instead of
    // hanging the test.
    while (w.shotsLeft == 3 && frames < 100) {
        w.UpdateFiring(1.0f);
        ++frames;
    }
    for (int i = 0; i < 100 && Posted().empty(); ++i) w.UpdateFiring(1.0f);
    EXPECT_EQ(w.rounds, 30) << "free fire costs nothing";
    EXPECT_EQ(Names(), std::vector<std::string>{"SingleBurstFinished"});
    EXPECT_EQ(w.shotMarker, 3);
}

TEST_F(NpcWeaponFormsTest, AnEmptyClipIsReportedAndReloadedUnlessInfinite) {
    // A clip of 8 instead of the default 30 shows that the reload takes its size from the
    // definition.
    NPCWeapon& w = Arm(false, 8);
    w.rounds = 0;
    Posted().clear();
    const std::size_t live = ProjectileManager::LiveCount(0);
    // -1 means that no shot left the weapon; the infinite case below returns 0.
    EXPECT_EQ(w.Fire(nullptr), -1);
    EXPECT_EQ(Names(), std::vector<std::string>{"OutOfAmmo"});
    EXPECT_EQ(w.rounds, 8) << "reloaded";
    EXPECT_EQ(w.firing, 0);
    EXPECT_EQ(m_holder->firingSwitch, 0);
    EXPECT_EQ(ProjectileManager::LiveCount(0), live) << "no shot";
    // Once per empty shot.
    w.rounds = 0;
    // The same empty clip is now met through the frame update, which must add exactly one more
    // report.
    w.SetReady(1, nullptr);
    w.UpdateFiring(1.0f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"OutOfAmmo", "OutOfAmmo"}));
    EXPECT_EQ(w.shotsLeft, 3) << "an empty shot is not counted";
    // Infinite ammunition fires on with an empty clip.
    w.rounds = 0;
    w.unlimitedAmmo = 1;
    EXPECT_EQ(w.Fire(nullptr), 0);
    // The clip is neither reloaded to 8 nor counted down to -1, and the message count stays at the
    // two from before.
    EXPECT_EQ(w.rounds, 0);
    EXPECT_EQ(ProjectileManager::LiveCount(0), live + 1);
    EXPECT_EQ(Names().size(), 2u);
}

// The other program's weapon fires with an empty clip and counts nothing.
TEST_F(NpcWeaponFormsTest, TheSharedFormNeitherCountsNorReports) {
    // Default variants replace the ones that SetUp installed, before the weapon is armed and its
    // burst drawn.
    GetSoldierVariants() = SoldierVariants{};
    NPCWeapon& w = Arm(false);
    w.rounds = 0;
    Posted().clear();
    w.SetReady(1, nullptr);
    w.UpdateFiring(1.0f);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(w.shotsLeft, 3);
    // The shared form does not stop at an empty clip: it fires and takes the round off all the
    // same, from 0 to -1.
    EXPECT_EQ(w.rounds, -1) << "fired at the holder's shot point from an empty clip";
}

}  // namespace
