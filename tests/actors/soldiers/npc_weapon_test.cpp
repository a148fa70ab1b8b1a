// The NPC weapon: equipping a definition with its model from the database,
// bursts and their counts, the aim walk, one shot per switch-on, rounds, the
// grenade throw solution, spread by difficulty, and shots that reach a
// target with the definition's damage.

#include <gtest/gtest.h>

#include "actors/projectiles/effect_particle_ids.h"
#include "actors/soldiers/npc_weapon.h"
#include "actors/defs/npc_weapon_defs.h"
#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectiles.h"
#include "bankwriter/model_writer.h"
#include "core/settings_record.h"
#include "framework/anim_textures.h"
#include "framework/game_clock.h"
#include "framework/tex_dict_list.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "actors/npc_weapon_fixture.h"
#include "actors/projectile_fixture.h"
#include "render/particle_systems.h"
#include "world/banks/model_ext_plugin.h"
#include "world/banks/model_records.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

// Drives an NPC weapon by hand and reads the results from its counters, the projectiles it spawned
// and the messages its holder posted. A test first fills in a definition with Define, then calls
// Arm, which loads the weapon data, creates a holder and equips the weapon. After that it steps
// UpdateBursts or UpdateFiring one frame at a time, or calls Fire or ThrowGrenadeAt directly. The
// definition stays shared with the weapon, so a change made after Arm still takes effect, and a
// grenade throw writes its solved speed back into it.
constexpr int kRifleNpcWeapon = 0;     // group type 0
constexpr int kPistolNpcWeapon = 4;    // group type 2
constexpr int kGrenadeNpcWeapon = 5;   // group type 8
// Define gives this ID to whichever definition it fills, grenades included, so the one load in Arm
// serves them all.
const GodID kRifleData{0x77, 1};

class NPCWeaponTest : public NPCWeaponFixture {
protected:
    // The weapon goes first, while the world and the model it refers to are still up; the fixture
    // then takes those down.
    void TearDown() override {
        m_weapon.reset();
        NPCWeaponFixture::TearDown();
    }

    // Returns the table's own entry, not a copy. Tests keep the pointer to change values later and
    // to read back what the weapon wrote.
    NPCWeaponDef* Define(int index) {
        NPCWeaponDef* d = GetNPCWeaponDef(index);
        d->weaponDataId = kRifleData;
        d->projectileSpeed = 50.0f;
        d->projectile.damage = 12.0f;
        d->clipSize = 30;
        d->shotInterval = 6.0f;
        // Equal bounds leave nothing to the random draw: 3 shots to a burst and 2 bursts to an
        // order unless a test widens them.
        d->shotsMin = d->shotsMax = 3;
        d->burstsMin = d->burstsMax = 2;
        return d;
    }
    // A soldier of side 2 at the origin holding the weapon, its model in the world.
    NPCWeapon& Arm(int index, ShotTarget** holderOut = nullptr) {
        // The data must be loaded before Equip, which leaves the weapon empty when its
        // definition's data can't be found.
        LoadWeaponData(kRifleData);
        ShotTarget* holder = Target({0, 0, -300}, 10, 0x222);
        holder->soldier = true;
        holder->ClearState(eEntityCollision);
        m_weapon = std::make_unique<NPCWeapon>();
        m_weapon->Equip(holder, index);
        // The holder keeps the model in its hand.
        if (RpClump* model = m_weapon->model.Get()) {
            const RwV3d hand{0, 0, -300};
            // Replacing puts the frame exactly at the hand instead of adding to the offset it
            // already had. The update that follows marks the frame as changed, so that its world
            // matrix, and with it the muzzle, is worked out again.
            RwFrameTranslate(RpClumpGetFrame(model), &hand, rwCOMBINEREPLACE);
            RwFrameUpdateObjects(RpClumpGetFrame(model));
        }
        if (holderOut) *holderOut = holder;
        // The reference is good until TearDown or another call to Arm, which replaces the weapon.
        return *m_weapon;
    }

    std::unique_ptr<NPCWeapon> m_weapon;
};

TEST_F(NPCWeaponTest, EquipTakesTheModelRoundsAndSpawnFlags) {
    Define(kRifleNpcWeapon);
    ShotTarget* holder = nullptr;
    NPCWeapon& w = Arm(kRifleNpcWeapon, &holder);
    ASSERT_EQ(w.equipped, 1);
    EXPECT_NE(w.model.Get(), nullptr);
    // The rounds start at the definition's clipSize, which Define set to 30.
    EXPECT_EQ(w.rounds, 30);
    EXPECT_EQ(w.spawnFlags, 0x202u);
    EXPECT_FLOAT_EQ(w.aimOffset, -25.0f) << "group 0 aims from below";
    EXPECT_EQ(GetNPCWeaponDef(kRifleNpcWeapon)->projectile.kind, 0);
    // The weapon still holds the rifle, so this call must change nothing. It takes an Unequip,
    // which sets defIndex back to -1, before another definition can go in.
    w.Equip(holder, kPistolNpcWeapon);
    EXPECT_EQ(w.defIndex, kRifleNpcWeapon) << "only an empty weapon equips";
    w.Unequip();
    EXPECT_EQ(w.defIndex, -1);
    EXPECT_EQ(w.model.Get(), nullptr);

    // No weapon data: the weapon stays empty.
    GetNPCWeaponDef(7)->weaponDataId = GodID{0x99, 9};
    w.Equip(holder, 7);
    EXPECT_EQ(w.defIndex, -1);
    EXPECT_EQ(w.equipped, 0);
}

TEST_F(NPCWeaponTest, BurstCountsTakeEitherBoundOrderAndAtLeastOne) {
    NPCWeaponDef* d = Define(kRifleNpcWeapon);
    NPCWeapon& w = Arm(kRifleNpcWeapon);
    d->burstsMin = 5;
    d->burstsMax = 2;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // With no bursts left, UpdateBursts starts a new order and draws its count. Over 200 draws
        // the chance of missing one of the four values is practically nil, so the set can be
        // compared exactly.
        w.burstsLeft = 0;
        w.UpdateBursts(0);
        seen.insert(w.burstsLeft);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));

    // No AI controller: short band for the next burst, medium distance for a new order.
    d->shotsMin = d->shotsMax = 2;
    d->shotsAdjust[eBandShort] = -7;
    d->burstsAdjust[eBandMedium] = -9;
    d->minMediumRange = 100.0f;
    d->minLongRange = 200.0f;
    // The draw is between 2 and 5, and the adjustment of -9 takes it to between -7 and -4, which
    // is raised to 1.
    w.burstsLeft = 0;
    w.UpdateBursts(0);
    EXPECT_EQ(w.burstsLeft, 1) << "brought to 0 or below: 1";
    // With bursts still left, UpdateBursts sets up the next burst's shots instead of a new order:
    // 2 - 7 = -5, raised to 1.
    w.burstsLeft = 3;
    w.UpdateBursts(0);
    EXPECT_EQ(w.shotsLeft, 1);
    d->minLongRange = 100.0f;  // the medium distance is long now
    d->burstsAdjust[eBandLong] = 4;
    d->burstsMin = d->burstsMax = 1;
    // Equal bounds draw 1, and the long band's adjustment of 4 makes it 5.
    w.burstsLeft = 0;
    w.UpdateBursts(0);
    EXPECT_EQ(w.burstsLeft, 5);
}

TEST_F(NPCWeaponTest, ANonAutomaticWeaponFiresOncePerSwitchOn) {
    Define(kRifleNpcWeapon);
    ShotTarget* holder = nullptr;
    NPCWeapon& w = Arm(kRifleNpcWeapon, &holder);
    w.AddModelToWorld();
    w.SetReady(1, nullptr);
    // The shot leaves on the first update and switches firing off, so the other four add nothing.
    for (int i = 0; i < 5; ++i) w.UpdateFiring(1.0f);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 1);
    EXPECT_EQ(w.rounds, 29);
    EXPECT_EQ(w.firing, 0);
    EXPECT_EQ(holder->firingSwitch, 0) << "the holder's firing is switched off";
    w.SetReady(1, nullptr);
    // This update comes 5 frames after the first shot, less than the interval of 6, so a new
    // switch-on does not wait out the old interval.
    w.UpdateFiring(1.0f);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 2);
}

TEST_F(NPCWeaponTest, AnAutomaticWeaponFiresEveryIntervalAndUnlimitedAmmoKeepsTheCount) {
    NPCWeaponDef* d = Define(kRifleNpcWeapon);
    d->automatic = 1;
    NPCWeapon& w = Arm(kRifleNpcWeapon);
    w.AddModelToWorld();
    w.unlimitedAmmo = 1;
    w.SetReady(1, nullptr);
    // With an interval of 6, thirteen updates are just enough for the third shot.
    for (int i = 0; i < 13; ++i) w.UpdateFiring(1.0f);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 3) << "frames 1, 7 and 13";
    EXPECT_EQ(w.rounds, 30);
}

TEST_F(NPCWeaponTest, TheAimWalksUpWhileFiringAndFallsBack) {
    NPCWeaponDef* d = Define(kRifleNpcWeapon);
    // Automatic fire keeps the weapon switched on after its first shot, as the aim walk needs. The
    // long interval keeps further shots out of the test.
    d->automatic = 1;
    d->shotInterval = 1000.0f;
    d->aimSettleTime = 3.0f;
    d->aimRiseRate = 40.0f;
    d->aimFallRate = -30.0f;
    NPCWeapon& w = Arm(kRifleNpcWeapon);
    w.AddModelToWorld();
    w.SetReady(1, nullptr);
    for (int i = 0; i < 3; ++i) w.UpdateFiring(1.0f);
    EXPECT_FLOAT_EQ(w.aimOffset, -25.0f) << "settling";
    w.UpdateFiring(1.0f);
    EXPECT_FLOAT_EQ(w.aimOffset, 15.0f);
    w.UpdateFiring(1.0f);
    w.UpdateFiring(1.0f);
    // The limit is checked before the step: from 15 the aim goes to 55, and as 55 is still under
    // 75 it takes a full step of 40 to 95. There it stops.
    EXPECT_FLOAT_EQ(w.aimOffset, 95.0f) << "the last step may pass 75";
    w.UpdateFiring(1.0f);
    EXPECT_FLOAT_EQ(w.aimOffset, 95.0f);
    w.SetReady(0, nullptr);
    for (int i = 0; i < 3; ++i) w.UpdateFiring(1.0f);
    // Three steps of -30 from 95 give 5. The next reaches -25, the starting value, and the
    // remaining two are held there.
    EXPECT_FLOAT_EQ(w.aimOffset, 5.0f);
    for (int i = 0; i < 3; ++i) w.UpdateFiring(1.0f);
    EXPECT_FLOAT_EQ(w.aimOffset, -25.0f) << "not below the floor";
    EXPECT_FLOAT_EQ(w.aimSettleTimer, 3.0f);
}

TEST_F(NPCWeaponTest, TheThrowSolution) {
    // A target 60 degrees up: a drawn angle above 20 gives 75, else itself.
    const float e = 100.0f, h = 100.0f * std::tan(60.0f * 3.14159265f / 180.0f);
    EXPECT_EQ(SolveThrow(e, h, 21, -1.0f).pitch, 75);
    EXPECT_EQ(SolveThrow(e, h, 90, -1.0f).pitch, 75);
    EXPECT_EQ(SolveThrow(e, h, 20, -1.0f).pitch, 20);
    EXPECT_EQ(SolveThrow(e, h, 0, -1.0f).pitch, 0);
    // Level ground at 45 degrees: v^2 = g e / sin(2P).
    EXPECT_NEAR(SolveThrow(100.0f, 0.0f, 45, -0.5f).speed, std::sqrt(0.5f * 100.0f), 1e-3f);
    EXPECT_FLOAT_EQ(SolveThrow(0.0f, 50.0f, 30, -0.5f).speed, 0.0f) << "no distance, no speed";
    EXPECT_FLOAT_EQ(SolveThrow(0.0f, 50.0f, 30, -0.5f).elevation, 0.0f);
    // |k| at most 0.0001: no speed. A pitch of 0 with no height gives k 0.
    EXPECT_FLOAT_EQ(SolveThrow(100.0f, 0.0f, 0, -0.5f).speed, 0.0f);
    // q below 0 (the target above the launch line) gives -q, kept as written.
    const ThrowSolution steep = SolveThrow(100.0f, 200.0f, 10, -0.5f);
    EXPECT_GT(steep.speed, 0.0f);
}

TEST_F(NPCWeaponTest, AGrenadeThrowKeepsTheRoundsAndAFarTargetIsThrownAtTheLimit) {
    NPCWeaponDef* d = Define(kGrenadeNpcWeapon);
    d->projectile.gravity = -0.5f;
    NPCWeapon& w = Arm(kGrenadeNpcWeapon);
    EXPECT_EQ(w.spawnFlags, 0x402u);
    EXPECT_EQ(d->projectile.kind, 2);
    const RwV3d far{0, 0, 5000};
    // The target is 5300 from the holder but the limit is 1000. Equal angle bounds fix the pitch
    // at 45, so the expected speed is the root of 500, about 22.4.
    ASSERT_EQ(w.ThrowGrenadeAt(&far, 45, 45, 1000.0f, 0.0f, -1.0f), 0);
    EXPECT_EQ(w.rounds, 30);
    const float muzzleY = -300.0f;  // the box's position, no 'FIRE' point
    (void)muzzleY;
    EXPECT_NEAR(d->projectileSpeed, std::sqrt(0.5f * 1000.0f), 0.5f) << "as if at the limit, at the real height";
    ASSERT_NE(w.LastProjectile(), nullptr);
    EXPECT_GT(w.LastProjectile()->velocity.y, 0.0f) << "pitched up";

    // Nothing thrown before: the distance limit is 0, so elevation and speed are 0.
    GetNPCThrowParams() = NPCThrowParams{};
    w.Fire(&far);
    EXPECT_FLOAT_EQ(d->projectileSpeed, 0.0f);
}

TEST_F(NPCWeaponTest, SpreadScalesByDifficultyRowThreeAndAShotLocationTakesNone) {
    NPCWeaponDef* d = Define(kRifleNpcWeapon);
    ShotTarget* holder = nullptr;
    NPCWeapon& w = Arm(kRifleNpcWeapon, &holder);
    holder->spreadYaw = 10.0f;
    const RwV3d ahead{0, 0, 0};  // 300 along +z from the holder
    SettingsRecord* const saved = GetSettingsRecord();
    SettingsRecord settings{};
    settings.difficulty = 1;
    SetSettingsRecord(&settings);
    // Row 3 at difficulty 1 now multiplies the spread by 0, so the 10 degrees set on the holder
    // vanish.
    SetDifficultyScale(3, 1, 0.0f);
    w.Fire(&ahead);
    ASSERT_NE(w.LastProjectile(), nullptr);
    EXPECT_NEAR(w.LastProjectile()->velocity.x, 0.0f, 1e-3f) << "scaled to nothing";
    SetSettingsRecord(nullptr);  // no difficulty: the scale is 1
    float widest = 0.0f;
    for (int i = 0; i < 20; ++i) {
        w.Fire(&ahead);
        widest = std::max(widest, std::fabs(w.LastProjectile()->velocity.x));
    }
    EXPECT_GT(widest, 0.5f);
    // The widest sideways speed is that of a shot turned the full 10 degrees: 50 * sin(10), about
    // 8.68.
    EXPECT_LE(widest, d->projectileSpeed * std::sin(10.0f * 3.14159265f / 180.0f) + 1e-3f);
    w.hasShotLocation = 1;
    w.shotLocation = ahead;
    // No target is passed, because the stored shot location takes its place.
    w.Fire(nullptr);
    EXPECT_NEAR(w.LastProjectile()->velocity.x, 0.0f, 1e-3f) << "a chosen location takes no spread";
    EXPECT_EQ(w.LastProjectile()->userValue, 77);
    // The local record dies with the test, so the global pointer goes back to the one found at the
    // start.
    SetSettingsRecord(saved);
}

TEST_F(NPCWeaponTest, BurstsFromADefinitionReachATargetWithItsDamage) {
    NPCWeaponDef* d = Define(kRifleNpcWeapon);
    d->automatic = 1;
    d->projectileSpeed = 60.0f;
    AddWalls({});
    ShotTarget* holder = nullptr;
    NPCWeapon& w = Arm(kRifleNpcWeapon, &holder);
    ShotTarget* enemy = Target({0, 0, 0}, 20, 0x221);
    w.AddModelToWorld();
    w.hasShotLocation = 1;
    w.shotLocation = {0, 0, 0};
    w.SetReady(1, nullptr);
    // Each pass plays one game frame: fire, move the projectiles, then advance the clock. At a
    // speed of 60 a shot needs about 5 frames for the 300 to the enemy.
    for (int frame = 0; frame < 30; ++frame) {
        w.UpdateFiring(1.0f);
        ProjectilesUpdate(1.0f);
        GameTime += 1.0f;
    }
    EXPECT_GE(enemy->hits.size(), 3u);
    EXPECT_FLOAT_EQ(enemy->hits[0].damage, 12.0f);
    EXPECT_EQ(enemy->hits[0].shooter, holder);
    // Each round spent must be either still in flight or among the enemy's hits.
    EXPECT_EQ(w.rounds, 30 - static_cast<int>(ProjectileManager::LiveCount(0) + enemy->hits.size()));

    // Stopping ends the order: the model leaves the world, the holder's
    // script hears it and the holder's firing goes off.
    Posted().clear();
    EXPECT_EQ(w.StopFiring(), 1);
    EXPECT_EQ(w.inWorld, 0);
    EXPECT_EQ(holder->firingSwitch, 0);
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0].name, "AllBurstsFinished");
    EXPECT_EQ(w.StopFiring(), 0);
    EXPECT_EQ(Posted().size(), 1u) << "once out of the world, nothing more";
    Posted().clear();
}

TEST_F(NPCWeaponTest, CountsAndAnglesAreDrawnIn64BitsBetweenEitherBound) {
    NPCWeaponDef* d = Define(kRifleNpcWeapon);
    NPCWeapon& w = Arm(kRifleNpcWeapon);
    // The bounds are reversed and span 2^32 values, more than 32 bits can count. Negative draws
    // are raised to 1.
    d->shotsMin = std::numeric_limits<std::int32_t>::max();
    d->shotsMax = std::numeric_limits<std::int32_t>::min();
    for (int i = 0; i < 20; ++i) {
        w.burstsLeft = 2;
        w.UpdateBursts(0);
        EXPECT_GE(w.shotsLeft, 1) << "a full range draws without overflow";
    }
    d->shotsMin = d->shotsMax = std::numeric_limits<std::int32_t>::max();
    d->shotsAdjust[eBandShort] = 0;
    w.burstsLeft = 2;
    w.UpdateBursts(0);
    // The largest count must come back exactly; a draw through float would round it up to 2^31.
    EXPECT_EQ(w.shotsLeft, std::numeric_limits<std::int32_t>::max());
}

TEST_F(NPCWeaponTest, ThrowEdgeCases) {
    NPCWeaponDef* d = Define(kGrenadeNpcWeapon);
    d->projectile.gravity = -0.5f;
    NPCWeapon& w = Arm(kGrenadeNpcWeapon);
    // A target straight above the muzzle: no horizontal way, elevation and speed 0.
    const RwV3d above{0, 500, -300.01f};
    ASSERT_EQ(w.ThrowGrenadeAt(&above, 10, 20, 1000.0f, 0.0f, -1.0f), 0);
    EXPECT_FLOAT_EQ(d->projectileSpeed, 0.0f);
    // Bounds in either order.
    const RwV3d far{0, 0, 500};
    ASSERT_EQ(w.ThrowGrenadeAt(&far, 45, 45, 1000.0f, 0.0f, -1.0f), 0);
    const float at45 = d->projectileSpeed;
    ASSERT_EQ(w.ThrowGrenadeAt(&far, 45, 45, 1000.0f, 0.0f, -1.0f), 0);
    EXPECT_FLOAT_EQ(d->projectileSpeed, at45);
    // q below 0 gives the speed -q, kept as written: a target above the launch line.
    const ThrowSolution steep = SolveThrow(100.0f, 200.0f, 10, -0.5f);
    const float u = std::cos(10.0f * 3.14159265f / 180.0f), v = std::sin(10.0f * 3.14159265f / 180.0f);
    // The divisor is about 0.985 * (197.0 - 17.4) = 176.9, so q is -2500 / 176.9, about -14.1.
    // That size is the speed itself, with no root taken.
    const float q = 0.5f * -0.5f * 100.0f * 100.0f / (u * (200.0f * u - 100.0f * v));
    ASSERT_LT(q, 0.0f);
    EXPECT_NEAR(steep.speed, -q, 1e-3f);
}

TEST_F(NPCWeaponTest, AZeroAimDirectionFiresAlongTheModel) {
    Define(kRifleNpcWeapon);
    NPCWeapon& w = Arm(kRifleNpcWeapon);
    RwV3d muzzle;
    ASSERT_TRUE(w.GetMuzzlePosition(&muzzle));
    // Aiming at the muzzle itself gives a direction of length 0, which can't be normalised without
    // dividing by zero. The shot takes the model's direction at the full speed of 50.
    w.Fire(&muzzle);
    ASSERT_NE(w.LastProjectile(), nullptr);
    const RwV3d& v = w.LastProjectile()->velocity;
    EXPECT_NEAR(v.z, 50.0f, 1e-3f) << "the model's at-axis (+z)";
    EXPECT_FALSE(std::isnan(v.x));
}

TEST_F(NPCWeaponTest, AFullPoolStillSpendsTheRoundAndUnequipStopsTheMuzzleSystems) {
    Define(kRifleNpcWeapon);
    NPCWeapon& w = Arm(kRifleNpcWeapon);
    std::vector<Projectile*> keep;
    // These spawns use up the pool, so the weapon's own shot finds no free projectile.
    for (int i = 0; i < 768; ++i) {
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        const RwV3d v{0, 0, 1};
        ProjectileParams* p = &GetNPCWeaponDef(kRifleNpcWeapon)->projectile;
        keep.push_back(ProjectileManager::Spawn(0x202, nullptr, &m, &v, 0, p, nullptr));
    }
    const RwV3d ahead{0, 0, 0};
    w.Fire(&ahead);
    EXPECT_EQ(w.LastProjectile(), nullptr) << "the shot is lost";
    EXPECT_EQ(w.rounds, 29) << "but the round is spent";
    RwMatrix at;
    RwMatrixSetIdentity(&at);
    ParticleSystem* flash = SpawnParticleSystem(effect_particles::kHit, &at, 0, 0, 0, 0);
    ParticleSystem* smoke = SpawnParticleSystem(effect_particles::kHit, &at, 0, 0, 0, 0);
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(smoke, nullptr);
    w.AttachMuzzleParticle(0, flash);
    // Slot 1 stays empty, so Unequip has to pass over a gap between two used slots.
    w.AttachMuzzleParticle(2, smoke);
    ASSERT_EQ(LiveParticleSystems(effect_particles::kHit), 2);
    w.Unequip();
    EXPECT_EQ(LiveParticleSystems(effect_particles::kHit), 0) << "both stopped";
    EXPECT_EQ(w.muzzleHandles[0].system, nullptr);
    EXPECT_EQ(w.muzzleHandles[2].system, nullptr);
}

TEST_F(NPCWeaponTest, TheMuzzleFollowerFindsItsWeaponThroughTheHoldersHandle) {
    Define(kRifleNpcWeapon);
    ShotTarget* holder = nullptr;
    NPCWeapon& w = Arm(kRifleNpcWeapon, &holder);
    // The follower goes from the handle to the holder, from there to its held weapon, and then
    // looks for the system among the muzzle handles. Without this link the search ends at the
    // holder.
    holder->held = &w;
    RwMatrix spawn;
    RwMatrixSetIdentity(&spawn);
    ParticleSystem* flash = SpawnParticleSystem(effect_particles::kHit, &spawn, 0, 0, 0, 0);
    ParticleSystem* other = SpawnParticleSystem(effect_particles::kHit, &spawn, 0, 0, 0, 0);
    ASSERT_NE(flash, nullptr);
    w.AttachMuzzleParticle(1, flash);
    EXPECT_EQ(w.muzzleHandles[1].system, flash);
    const EntityHandle handle = holder->GetHandle();
    RwMatrix at;
    ASSERT_TRUE(FollowMuzzleParticle(handle, flash, &at));
    EXPECT_FLOAT_EQ(at.pos.z, -300.0f) << "the model's muzzle, in the hand";
    EXPECT_FALSE(FollowMuzzleParticle(handle, other, &at)) << "not one of its muzzles";
    // Each update moves the system to the muzzle.
    UpdateParticleSystems(1.0f);
    EXPECT_FLOAT_EQ(flash->emitter.pos.z, -300.0f);
    EXPECT_FLOAT_EQ(other->emitter.pos.z, 0.0f);
    // The weapon belongs to the test and outlives its holder. The handle no longer leads to an
    // entity, so the follower fails even though the muzzle slot is still filled.
    GameEntity::DestroyNow(holder);
    EXPECT_FALSE(FollowMuzzleParticle(handle, flash, &at)) << "the holder is gone";
    // Moved away from the muzzle on purpose: if the update still followed the weapon, z would
    // return to -300.
    flash->emitter.pos.z = 5.0f;
    UpdateParticleSystems(1.0f);
    EXPECT_EQ(w.muzzleHandles[1].system, flash) << "it lives on";
    EXPECT_FLOAT_EQ(flash->emitter.pos.z, 5.0f) << "where it was";
}

}  // namespace
