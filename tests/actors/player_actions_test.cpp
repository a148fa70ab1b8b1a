// The player's context actions, melee, shot effects, weapon banks, zoom,
// footsteps and the scripted walk.

#include "player_fixture.h"

#include "actors/effect_particle_ids.h"
#include "actors/player_rocket_weapon.h"
#include "actors/projectile_kinds.h"
#include "actors/projectile_services.h"
#include "audio/sound_layer.h"
#include "framework/game_clock.h"
#include "god/god_level_surface_table.h"
#include "input/camera_shaker.h"
#include "platform/rwa/rwa_library.h"
#include "levelobjects/level_sound.h"
#include "render/particle_systems.h"
#include "world/banks/weapon_banks.h"
#include "world/entity/entity_services.h"
#include "world/proximity/proximity.h"
#include "world/proximity/trigger_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives a player built by the base fixture and checks what it does through its state and through
// the text lines that the sound recorder logs. A test typically sets fields and injected input by
// hand, then calls one update method or sends one animation event, so timing is set by the frame
// lengths passed in. Two weapon definitions are given the same numbers before each test, which the
// expected damages, spacings and speeds build on. Sound setup, camera shaker, services, clock mode
// and run state are global, so values changed there outlive the player, and a new test has to put
// back what it touches.
constexpr int kRifle = 8;
constexpr int kRocket = 0;

// Adds known weapon numbers and a carried rifle to the base fixture. The definitions and the sound
// setup are edited in place, so a test can change one field and the player's weapons see it at
// once.
class PlayerActionsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Copies the whole sound setup before a test edits aliases, footstep sounds or spacings;
        // TearDown writes this copy back.
        m_sound = GetLevelSound().Globals();
        RecordingSound().log.clear();
        g_cameraShaker.Reset();
        // Both weapons get the same figures. Later expectations are derived from them: a melee hit
        // does 40, targets at 60 and 180 lie either side of the range of 100, and a trail flies at
        // 10 times the muzzle speed of 100.
        for (int type : {kRifle, kRocket}) {
            PlayerWeaponDef* d = GetPlayerWeaponDef(type);
            d->clipSize = 8;
            d->fireInterval = 6.0f;
            d->usesAmmo = 1;
            d->muzzleSpeed = 100.0f;
            d->damage = 10;
            d->meleeDamage = 40.0f;
            d->meleeRange = 100.0f;
            // A bank of -1 means the weapon has no bank to stream; the bank test sets real numbers
            // where it needs them.
            d->weaponBank = -1;
        }
        // The trigger has to be filled in before MakePlayer, because the player takes its start
        // weapon, carried weapons and view from it.
        trigger->m_startWeapon = kRifle;
        trigger->m_carried[0] = kRifle;
        trigger->m_fovTan = 1.0f;
        ASSERT_NE(MakePlayer(), nullptr);
        // Borrowed from the player, so it is valid just as long as the player is.
        rifle = player->Weapon(kRifle);
    }
    void TearDown() override {
        GetLevelSound().Globals() = m_sound;
        RecordingSound().log.clear();
        g_cameraShaker.Reset();
        // The melee test installs a callback here; without this reset, later tests would go on
        // asking it about friendly fire.
        GetProjectileServices().friendlyFire = nullptr;
        WeaponBanks::Reset();
        // Also runs after tests that made no table or have already freed theirs, so it has to
        // accept having nothing to free.
        LevelSurfaceTableFree();
        RecordingSound().voicesPlaying = true;
        PlayerTest::TearDown();
    }
    // Counts the log lines that begin with the prefix: rfind with position 0 can match at the
    // start of the line and nowhere else. Prefixes let a check leave out trailing fields, but a
    // short one matches widely, so "play f" counts both "play f0,1" and "play fe,1".
    static int Count(const std::vector<std::string>& log, const std::string& prefix) {
        int n = 0;
        for (const std::string& line : log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    PlayerWeapon* rifle = nullptr;
    GlobalSoundSetup m_sound;
};

// Sends the melee event at one target per case and reads the hit the target recorded. With
// friendly fire on, a soldier of the same side is still struck and still makes the hit sound, but
// with damage 0, while an object of that side takes the full 40.
TEST_F(PlayerActionsTest, MeleeSparesTheOwnTeamUnlessFriendlyFireIsOn) {
    // The player is side 1, its feet 50 below the blow's centre at y 70.
    struct Case {
        const char* what;
        std::uint32_t side;
        bool soldier;
        bool friendlyFire;
        float distance;
        bool struck;
        // Expected damage, compared when the target was struck; a case without a hit leaves it at
        // 0.
        float damage;
    };
    const Case cases[] = {
        {"an enemy in reach", 2, true, false, 60.0f, true, 40.0f},
        {"an enemy out of reach", 2, true, false, 180.0f, false, 0.0f},
        {"a friend", 1, true, false, 60.0f, false, 0.0f},
        {"a friendly soldier with friendly fire", 1, true, true, 60.0f, true, 0.0f},
        {"a friendly object with friendly fire", 1, false, true, 60.0f, true, 40.0f},
    };
    // The index 53 is decimal while the log prints ids in hexadecimal, so the id is chosen as 0x53
    // to make the log line read "play 53,1".
    GetLevelSound().Globals().aliases[53] = GodID{0x53, 1};
    AddWalls({{5000.0f, 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Static because the lambda captures nothing and so can't read an ordinary local. Its
        // initializer runs once, hence the separate assignment for each case.
        static bool friendly = false;
        friendly = c.friendlyFire;
        GetProjectileServices().friendlyFire = [] { return friendly ? 1 : 0; };
        // The side goes into the low bits of the last argument, beside the 0x20 that every case
        // shares.
        ShotTarget* target = Target(RwV3d{0.0f, 70.0f, c.distance}, 5.0f, 0x20 | c.side);
        ASSERT_NE(target, nullptr);
        target->soldier = c.soldier;
        RecordingSound().log.clear();
        rifle->HandleAnimEvent(PlayerWeapon::eEventMelee, nullptr, 0);
        // Has to stop the test on a mismatch, because the block below reads hits[0].
        ASSERT_EQ(target->hits.size(), c.struck ? 1u : 0u);
        if (c.struck) {
            const HitRecord& hit = target->hits[0];
            EXPECT_EQ(hit.melee, 1);
            EXPECT_EQ(hit.flags, 0x201u);
            EXPECT_EQ(hit.shooter, player);
            EXPECT_FLOAT_EQ(hit.damage, c.damage);
            EXPECT_FLOAT_EQ(hit.damage2, c.damage);
            EXPECT_EQ(Count(RecordingSound().log, "play 53,1"), 1) << "the melee-hit sound";
        } else {
            EXPECT_EQ(Count(RecordingSound().log, "play 53,1"), 0);
        }
        // Each case makes its own target, so the old one has to go before the next blow or it
        // could be struck instead.
        GameEntity::DestroyNow(target);
    }
}

// Follows one rifle through an empty click, a shot, its muzzle flash and its looping sound, then
// fires the rocket. The parts build on each other: rounds, definition changes and the sound log
// carry over unless they are reset.
TEST_F(PlayerActionsTest, ShotsShakeClickFlashAndTrail) {
    // The empty click is the level's sound 42 at the head.
    GetLevelSound().Globals().aliases[42] = GodID{0x42, 1};
    rifle->rounds = 0;
    EXPECT_EQ(rifle->Fire(), 0);
    EXPECT_EQ(Count(RecordingSound().log, "play 42,1"), 1);

    // Type 8 runs preset 2 of the level camera's shaker; a flash spawns at
    // the muzzle only when the shot flashes.
    rifle->rounds = 8;
    // Far beyond the fire interval of 6, so the shot isn't refused for coming too soon after the
    // last one.
    rifle->timeSinceShot = 100.0f;
    ASSERT_EQ(rifle->Fire(), 1);
    EXPECT_EQ(g_cameraShaker.MainPreset(), 2);
    // The event's data is two 32-bit words, a tag and then the particle's id, copied into a byte
    // buffer because events carry raw bytes.
    const std::uint32_t flashWords[2] = {0x46495245u, effect_particles::kHit};  // 'FIRE', the flash
    std::uint8_t flash[8];
    std::memcpy(flash, flashWords, sizeof flash);
    // Sets the shot's flash decision by hand, so the same event can be tried both ways: 0 must
    // spawn nothing, 1 exactly one system.
    rifle->flashThisShot = 0;
    rifle->HandleAnimEvent(PlayerWeapon::eEventMuzzleFlash, flash, 8);
    EXPECT_EQ(LiveParticleSystems(effect_particles::kHit), 0);
    rifle->flashThisShot = 1;
    rifle->HandleAnimEvent(PlayerWeapon::eEventMuzzleFlash, flash, 8);
    ASSERT_EQ(LiveParticleSystems(effect_particles::kHit), 1);
    // The flash keeps to the muzzle (here, without a view model, the eye).
    ParticleSystem* system = NewestParticleSystem(effect_particles::kHit);
    EXPECT_EQ(system->owner, player->GetHandle());
    // Notes the spawn position, then moves the emitter 50 up; a single particle update has to
    // bring it back, which shows that the position is followed and not just set at the start.
    const RwV3d muzzle = system->emitter.pos;
    system->emitter.pos.y += 50.0f;
    UpdateParticleSystems(1.0f);
    EXPECT_FLOAT_EQ(system->emitter.pos.y, muzzle.y) << "back at the muzzle";

    // A looping fire sound starts once and ends with its end sound when a
    // reload begins.
    PlayerWeaponDef* d = rifle->def;
    // Set after the first shot, so the loop starts with the next one. Two shots then log a single
    // start of f5, because the second finds the loop already playing.
    d->fireSoundLoops = 1;
    d->fireSoundId = GodID{0xF5, 1};
    d->fireEndSoundId = GodID{0xFE, 1};
    RecordingSound().log.clear();
    rifle->timeSinceShot = 100.0f;
    ASSERT_EQ(rifle->Fire(), 1);
    rifle->timeSinceShot = 100.0f;
    ASSERT_EQ(rifle->Fire(), 1);
    EXPECT_EQ(Count(RecordingSound().log, "play f5,1"), 1);
    // Gives the reload some rounds to draw on.
    rifle->reserve = 10;
    rifle->StartReload();
    EXPECT_EQ(rifle->fireSoundPlaying, 0);
    EXPECT_EQ(Count(RecordingSound().log, "play fe,1"), 1);

    // The rocket carries its trail and shakes the camera entity.
    struct Camera final : PlayerCamera {
        // Keeps the three arguments in call order, so one comparison checks them all.
        void Shake(float a, float t, float d) override { shakes.push_back({a, t, d}); }
        bool HeadBone(RwMatrix*) override { return false; }
        int Mode() const override { return 0; }
        void SetFieldOfView(float) override {}
        void ClearContact() override {}
        std::vector<std::vector<float>> shakes;
    } camera;
    // The camera is a local of this test, so the player's pointer to it is cleared at the end,
    // before the camera goes out of scope.
    player->m_cameraEntity = &camera;
    PlayerWeapon* launcher = player->Weapon(kRocket);
    launcher->def->rocketTrailParticle = effect_particles::kFleshPuff;
    ASSERT_EQ(launcher->Fire(), 1);
    ASSERT_EQ(camera.shakes.size(), 1u);
    EXPECT_EQ(camera.shakes[0], (std::vector<float>{6.0f, 8.0f, 5.0f}));
    ASSERT_EQ(LiveParticleSystems(effect_particles::kFleshPuff), 1);
    // Its emitter flies at ten times the rocket's speed.
    const float* v = NewestParticleSystem(effect_particles::kFleshPuff)->sprite.emitterVelocity;
    // Compares the length of the velocity, so the direction of the shot doesn't matter: 10 times
    // 100 gives 1000, with a small tolerance for the square root.
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 10.0f * launcher->def->muzzleSpeed, 1e-2f);
    player->m_cameraEntity = nullptr;
}

// Walks through the answers of RequestWeaponStream: -1 when the bank is already loaded, 0 when no
// request can be made, and 1 once a request stands.
TEST_F(PlayerActionsTest, WeaponBanksAreAskedForOnlyWhenNotThere) {
    rifle->def->weaponBank = 7;
    PlayerWeaponDef* other = GetPlayerWeaponDef(10);
    other->weaponBank = 9;
    // The carried rifle's bank holds slot 0: the free slot is 1.
    WeaponBanks::Slot(0)->loaded = 7;
    EXPECT_EQ(player->GetFreeWeaponSlot(), 1);
    EXPECT_TRUE(player->IsWeaponStreamed(kRifle));
    EXPECT_EQ(player->RequestWeaponStream(kRifle), -1) << "already there";
    EXPECT_FALSE(player->IsWeaponStreamed(10));
    // With streaming switched off the call returns 0 and, as the next check shows, leaves no
    // request behind.
    player->m_canStream = 0;
    EXPECT_EQ(player->RequestWeaponStream(10), 0);
    EXPECT_FALSE(WeaponBanks::IsRequested(9));
    player->m_canStream = 1;
    other->weaponBank = -1;
    EXPECT_EQ(player->RequestWeaponStream(10), 0) << "no bank";
    other->weaponBank = 9;
    // The request goes to the slot named here: bank 9 is then expected in slot 2.
    player->m_streamSlot = 2;
    EXPECT_EQ(player->RequestWeaponStream(10), 1);
    EXPECT_TRUE(WeaponBanks::IsSlotRequested(2, 9));
    EXPECT_EQ(player->RequestWeaponStream(10), 1) << "the request's state";
}

// A vehicle trigger whose consent can be switched and which counts attachments, so a test can tell
// one press from two.
struct TestVehicleTrigger final : PlayerVehicleTrigger {
    int CanUse(GameEntity*) const override { return usable ? 1 : 0; }
    int AttachEntity(GameEntity*) override {
        ++attached;
        return 1;
    }
    bool usable = true;
    int attached = 0;
};

// SetVehicleInProximity asks the trigger first and stores it if it agrees; UpdateVehicleActions
// then offers the action, and on a press attaches the player and drops the trigger.
TEST_F(PlayerActionsTest, TheVehicleActionTakesOnePressAndLetsTheTriggerGo) {
    TestVehicleTrigger vehicle;
    vehicle.usable = false;
    player->SetVehicleInProximity(&vehicle);
    EXPECT_EQ(player->m_vehicleTrigger, nullptr) << "a trigger that refuses the player";
    vehicle.usable = true;
    player->SetVehicleInProximity(&vehicle);
    ASSERT_EQ(player->m_vehicleTrigger, &vehicle);
    player->UpdateVehicleActions();
    EXPECT_EQ(player->m_actions[1], 1);
    EXPECT_EQ(player->m_actions[2], 0);
    SetInput(PlayerEntity::eInputAction, 1.0f);
    player->UpdateVehicleActions();
    EXPECT_EQ(vehicle.attached, 1);
    EXPECT_EQ(player->m_vehicleTrigger, nullptr);
    // The press is used up: the action is no longer armed, so holding the button doesn't count as
    // another press.
    EXPECT_EQ(player->m_actionArmed, 0);
    // Without a trigger both vehicle actions go.
    player->UpdateVehicleActions();
    EXPECT_EQ(player->m_actions[1], 0);
    EXPECT_EQ(vehicle.attached, 1);
    // A thrown item in hand offers nothing.
    player->m_tempWeapon = 1;
    player->SetVehicleInProximity(&vehicle);
    player->UpdateVehicleActions();
    EXPECT_EQ(player->m_actions[1], 0);
}

// Replaces the mounted-weapon services with recorders and follows a gun from being offered,
// through being taken and left, to being occupied by someone else. The action item at the end goes
// through the same update.
TEST_F(PlayerActionsTest, MountedWeaponsAndActionItemsInReach) {
    // The service callbacks capture nothing, so what they share has to be static. Statics outlive
    // a run of the test, which is why both are reset before use.
    static GameEntity* user = nullptr;
    static std::vector<std::string> calls;
    user = nullptr;
    calls.clear();
    // The services are global: a full copy is kept, and just the four entries needed here are
    // replaced.
    const EntityServices saved = GetEntityServices();
    EntityServices s = saved;
    s.mountedWeaponUser = [](GameEntity*) { return user; };
    s.mountedWeaponTake = [](GameEntity*, GameEntity* who) {
        user = who;
        calls.push_back("take");
    };
    s.mountedWeaponLeave = [](GameEntity*, GameEntity*) {
        user = nullptr;
        calls.push_back("leave");
    };
    s.postMessage = [](const char* name, AIObject*, const std::uint32_t*, int) { calls.push_back(name); };
    SetEntityServices(s);
    ShotTarget* gun = Target(RwV3d{0.0f, 0.0f, 500.0f}, 5.0f, 0x24);
    ASSERT_NE(gun, nullptr);

    StoreEntityHandle(&player->m_mountedWeapon, gun);
    player->UpdateReachActions();
    EXPECT_EQ(player->m_actions[5], 1) << "use it";
    // The gun is stored again before the next update, as something in reach has to be reported
    // anew each frame while the player isn't on it.
    StoreEntityHandle(&player->m_mountedWeapon, gun);
    EXPECT_EQ(player->m_actions[4], 0);
    SetInput(PlayerEntity::eInputAction, 1.0f);
    player->UpdateReachActions();
    ASSERT_EQ(player->m_state, PlayerEntity::eMountedWeapon);
    EXPECT_EQ(player->m_mountedWeapon, gun->GetHandle()) << "kept while on it";
    EXPECT_EQ(calls, (std::vector<std::string>{"take"}));
    SetInput(PlayerEntity::eInputAction, 0.0f);
    // Taking the gun used up the press. Letting go of the button and arming the action by hand
    // makes the next press count as a new one.
    player->m_actionArmed = 1;
    player->UpdateReachActions();
    EXPECT_EQ(player->m_actions[4], 1) << "leave it";
    SetInput(PlayerEntity::eInputAction, 1.0f);
    player->UpdateReachActions();
    EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "leave");
    EXPECT_EQ(player->m_mountedWeapon, 0u) << "off the gun, it is forgotten until in reach again";

    // Someone else on the gun: it is not there for the player.
    user = gun;
    StoreEntityHandle(&player->m_mountedWeapon, gun);
    player->m_actionArmed = 1;
    player->UpdateReachActions();
    EXPECT_EQ(player->m_actions[4] + player->m_actions[5], 0);

    // An action item posts "ActionItem" once and is cleared each frame.
    StoreEntityHandle(&player->m_actionItem, gun);
    player->m_actionArmed = 1;
    player->UpdateReachActions();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "ActionItem");
    EXPECT_EQ(player->m_actionItem, 0u);
    EXPECT_EQ(player->m_actions[9], 0);

    GameEntity::DestroyNow(gun);
    SetEntityServices(saved);
}

// Is both a trigger, so that it can hold a slot in the trigger grid, and a level exit that the
// player can question and end the level through.
struct TestLevelExit final : Trigger, PlayerLevelExit {
    int GetTriggerType() const override { return 36; }
    bool Enabled() const override { return enabled; }
    void EndLevel() override { ++ended; }
    bool enabled = false;
    int ended = 0;
};

TEST_F(PlayerActionsTest, AnEnabledLevelExitAndAnIconTriggerOfferTheirActions) {
    TestLevelExit exit;
    Trigger icon;
    icon.SetActionIcon(3);
    // The proximity data refers to triggers by slot number, not by pointer, so both need a valid
    // slot before the node is built.
    const int exitSlot = ProximityTriggerSlot(&exit), iconSlot = ProximityTriggerSlot(&icon);
    ASSERT_GE(exitSlot, 0);
    ASSERT_GE(iconSlot, 0);
    // The player stands in both.
    TriggerCellNode node{static_cast<std::int16_t>(exitSlot), static_cast<std::int16_t>(iconSlot), nullptr};
    // The node holds two triggers, and a mask of 3 sets the two lowest bits, one for each of them.
    player->m_proximity.cell = &node;
    player->m_proximity.mask = 3;

    player->UpdateReachActions();
    EXPECT_EQ(player->m_actions[0], 0) << "a disabled exit offers nothing";
    // Falls back to an empty string because back() on an empty vector is undefined; an empty log
    // then fails the comparison instead of crashing.
    EXPECT_EQ(RecordingShell().log.empty() ? std::string() : RecordingShell().log.back(), "icon 3");
    exit.enabled = true;
    player->UpdateReachActions();
    EXPECT_EQ(player->m_actions[0], 1);
    SetInput(PlayerEntity::eInputAction, 1.0f);
    player->UpdateReachActions();
    EXPECT_EQ(exit.ended, 1);
    // The input is still held down here, so a second end would mean that holding the button
    // repeats the action.
    player->UpdateReachActions();
    EXPECT_EQ(exit.ended, 1) << "one press, one end";
    // The state points at a node on this test's stack, so it is emptied before the node goes away.
    player->m_proximity = ProximityState{};
}

// Checks both sources of the listener's position: the camera's head bone when HeadBone returns
// true, otherwise the player's root frame. Either way the listener sits 3 units back along the
// view.
TEST_F(PlayerActionsTest, TheListenerTakesTheCameraHeadBoneInItsBoneMode) {
    struct Camera final : PlayerCamera {
        void Shake(float, float, float) override {}
        bool HeadBone(RwMatrix* out) override {
            if (!boneMode) return false;
            // An identity matrix looks along +z, so moving 3 back from z 30 gives 27 and leaves x
            // at 10.
            RwMatrixSetIdentity(out);
            out->pos = RwV3d{10.0f, 20.0f, 30.0f};
            return true;
        }
        int Mode() const override { return boneMode ? 1 : 0; }
        void SetFieldOfView(float) override {}
        void ClearContact() override {}
        bool boneMode = true;
    } camera;
    RwaListener listener;
    RwaListener* saved = AudioListener();
    // Swaps in a local listener and keeps the current output; the saved listener has to be put
    // back before the local one goes out of scope.
    AudioSetOutput(AudioOutput(), &listener);
    player->m_cameraEntity = &camera;
    player->UpdateAudioListener();
    EXPECT_FLOAT_EQ(listener.position[0], 10.0f);
    EXPECT_FLOAT_EQ(listener.position[2], 27.0f) << "3 behind the bone along its view";
    EXPECT_FALSE(player->CanZoom()) << "no zoom while the camera plays its own animation";
    camera.boneMode = false;
    player->UpdateAudioListener();
    const RwMatrix* m = RwFrameGetLTM(player->GetRootFrame());
    EXPECT_FLOAT_EQ(listener.position[1], m->pos.y - 3.0f * m->at.y);
    EXPECT_FLOAT_EQ(listener.position[2], m->pos.z - 3.0f * m->at.z);
    player->m_cameraEntity = nullptr;
    AudioSetOutput(AudioOutput(), saved);
}

// Steps the zoom in frames of length 2 against a zoom time of 4, so one call is half the way and
// two are all of it.
TEST_F(PlayerActionsTest, TheZoomNarrowsTheViewOverItsTimeAndBack) {
    PlayerWeaponDef* d = rifle->def;
    d->canZoom = 1;
    // Filling in every stance keeps the result independent of the one the player happens to be in.
    for (int s = 0; s < kStances; ++s) {
        d->zoomMagnification[s] = 2.0f;
        d->playerZoomTime[s] = 4.0f;
        d->viewModelZoomTime[s] = 4.0f;
    }
    SetInput(PlayerEntity::eInputAim, 1.0f);
    player->UpdateZoomInput(2.0f);
    EXPECT_EQ(player->m_zoomed, 1);
    EXPECT_EQ(player->m_zoomChanging, 1);
    EXPECT_FLOAT_EQ(player->m_fov, 0.75f) << "half way to 1 / 2";
    // The factor moves from 1 to 2 on its own line, so half way it is 1.5, not the 1.33 that the
    // inverse of the view's 0.75 would give.
    EXPECT_FLOAT_EQ(player->m_zoomFactor, 1.5f);
    player->UpdateZoomInput(2.0f);
    // One call more than the zoom time needs: it has to settle at exactly 0.5 without running past
    // it.
    player->UpdateZoomInput(2.0f);
    EXPECT_EQ(player->m_zoomChanging, 0);
    EXPECT_FLOAT_EQ(player->m_fov, 0.5f);
    EXPECT_FLOAT_EQ(player->m_zoomFactor, 2.0f);
    SetInput(PlayerEntity::eInputAim, 0.0f);
    for (int i = 0; i < 4; ++i) player->UpdateZoomInput(2.0f);
    EXPECT_EQ(player->m_zoomed, 0);
    EXPECT_EQ(player->m_unzooming, 0);
    EXPECT_FLOAT_EQ(player->m_fov, 1.0f);

    // No magnification set: the zoom changes nothing (no division by 0).
    for (int s = 0; s < kStances; ++s) d->zoomMagnification[s] = 0.0f;
    SetInput(PlayerEntity::eInputAim, 1.0f);
    for (int i = 0; i < 4; ++i) player->UpdateZoomInput(2.0f);
    EXPECT_FLOAT_EQ(player->m_fov, 1.0f);
    // A weapon that cannot zoom never does.
    SetInput(PlayerEntity::eInputAim, 0.0f);
    // Twelve frames with the aim released bring the player fully out of the zoom, so the last
    // check starts unzoomed.
    for (int i = 0; i < 6; ++i) player->UpdateZoomInput(2.0f);
    d->canZoom = 0;
    SetInput(PlayerEntity::eInputAim, 1.0f);
    player->UpdateZoomInput(2.0f);
    EXPECT_EQ(player->m_zoomed, 0);
}

// Adds up movement until the stance's spacing is reached, then counts a step. At spacing 10, 25
// frames at full speed cover 25 and give 2 steps; at half speed they cover 12.5 and give 1.
TEST_F(PlayerActionsTest, FootstepsFollowTheDistanceByStance) {
    GlobalSoundSetup& g = GetLevelSound().Globals();
    g.footstep[0] = GodID{0xF0, 1};
    g.footstep[1] = GodID{0xF1, 1};
    g.footstepSpacing[0] = 10.0f;
    g.footstepSpacing[1] = 20.0f;
    struct Case {
        int stance;
        float forward, strafe;
        int zoomed;
        int frames;
        int steps;
    };
    const Case cases[] = {
        {0, 1.0f, 0.0f, 0, 25, 2},   // a step each 10 frames at full speed
        {0, 1.0f, 1.0f, 0, 25, 2},   // diagonal speed is still at most 1
        {0, 0.5f, 0.0f, 0, 25, 1},
        {0, 1.0f, 0.0f, 1, 25, 1},   // zoomed: 14.5 frames apart
        {1, 1.0f, 0.0f, 0, 25, 1},
        {2, 1.0f, 0.0f, 0, 25, 0},   // no spacing for prone
        {0, 0.0f, 0.0f, 0, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stance " << c.stance << " forward " << c.forward << " zoomed " << c.zoomed);
        player->m_stance = c.stance;
        player->m_zoomed = c.zoomed;
        // A case can end part of the way to its next step, 5 of 10 in the first one, so the
        // remainder is cleared to keep it out of the next count.
        player->m_footstepDistance = 0.0f;
        player->m_footsteps = 0;
        SetInput(PlayerEntity::eInputMove, c.forward);
        SetInput(PlayerEntity::eInputStrafe, c.strafe);
        for (int i = 0; i < c.frames; ++i) player->UpdateFootsteps(1.0f);
        EXPECT_EQ(player->m_footsteps, c.steps);
    }
    player->m_zoomed = 0;
}

// Checks which sound a step picks: the stance chooses the alias and the volume, and the surface
// row's value2 chooses the variant by key. The untagged cases also check that the surface index
// itself is changed.
TEST_F(PlayerActionsTest, AFootstepPlaysTheSurfacesSubAliasAtTheStancesVolume) {
    GlobalSoundSetup& g = GetLevelSound().Globals();
    g.footstep[0] = GodID{0xF0, 1};
    g.footstep[1] = GodID{0xF1, 1};
    g.footstepSpacing[0] = g.footstepSpacing[1] = 10.0f;
    g.footstepVolume[0] = 0.5f;
    g.footstepVolume[1] = 0.25f;
    // Surface 0 sounds as key 0x100, 3 as 0x103, the ladder's 18 as 0x118.
    ASSERT_TRUE(LevelSurfaceTableMake(20, 3));
    LevelSurfaceRow(0)->value2 = 0x100;
    LevelSurfaceRow(3)->value2 = 0x103;
    // The table is made with 20 rows so that row 18 exists, while the last case's 40 falls outside
    // it.
    LevelSurfaceRow(18)->value2 = 0x118;
    const std::string warning = "play 9fafd39b,ab43c2e3";
    struct Case {
        int stance;
        int state;
        int surface;
        int warningSwitch;
        // Null means that no indexed play may appear at all; volume is null in the same case.
        const char* play;  // the expected indexed play, or none
        const char* volume;
        int surfaceAfter;
        int warnings;
    };
    const Case cases[] = {
        {0, PlayerEntity::eOnFoot, 3, 1, "indexed f0,1 key 103", "volume 1 x 0.5", 3, 0},
        {1, PlayerEntity::eOnFoot, 3, 0, "indexed f1,1 key 103", "volume 1 x 0.25", 3, 0},
        // Untagged: surface 0 from then on, heard as the warning when on.
        {0, PlayerEntity::eOnFoot, -5, 1, "indexed f0,1 key 100", "volume 1 x 0.5", 0, 1},
        {0, PlayerEntity::eOnFoot, -5, 0, "indexed f0,1 key 100", "volume 1 x 0.5", 0, 0},
        // A ladder counts as surface 18 and leaves the ground's alone.
        {0, PlayerEntity::eOnLadder, -5, 1, "indexed f0,1 key 118", "volume 1 x 0.5", -5, 0},
        // A surface outside the table chooses no sound.
        {0, PlayerEntity::eOnFoot, 40, 1, nullptr, nullptr, 40, 0},
    };
    SetInput(PlayerEntity::eInputMove, 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stance " << c.stance << " state " << c.state << " surface " << c.surface);
        player->m_stance = c.stance;
        player->m_state = c.state;
        player->m_surfaceIndex = c.surface;
        player->m_footstepDistance = 0.0f;
        g.untaggedSurfaceWarning = c.warningSwitch;
        RecordingSound().log.clear();
        // Eleven frames at full speed pass the spacing of 10 once and stay short of 20, so each
        // case makes exactly one step.
        for (int i = 0; i < 11; ++i) player->UpdateFootsteps(1.0f);
        const std::vector<std::string>& log = RecordingSound().log;
        EXPECT_EQ(Count(log, "indexed"), c.play ? 1 : 0);
        if (c.play) {
            EXPECT_EQ(Count(log, c.play), 1);
        }
        if (c.volume) {
            EXPECT_EQ(Count(log, c.volume), 1);
        }
        // The prefix covers both footstep ids, f0 and f1, and can't match the warning, whose id
        // begins with 9.
        EXPECT_EQ(Count(log, "play f"), 0) << "never the plain alias";
        EXPECT_EQ(Count(log, warning), c.warnings);
        EXPECT_EQ(player->m_surfaceIndex, c.surfaceAfter);
    }
    LevelSurfaceTableFree();
    player->m_state = PlayerEntity::eOnFoot;
}

// The event's data is an alias of 8 bytes followed by a flag at byte 8. The same event is sent
// three times: without the flag, with it, and cut to 8 bytes, which must play nothing.
TEST_F(PlayerActionsTest, TheSoundEventPlaysTheSurfaceVariantOnlyWithItsFlag) {
    ASSERT_TRUE(LevelSurfaceTableMake(4, 3));
    LevelSurfaceRow(2)->value2 = 0x102;
    player->m_surfaceIndex = 2;
    std::uint8_t event[12] = {};
    const std::uint32_t alias[2] = {0xB0, 7};
    std::memcpy(event, alias, sizeof alias);
    RecordingSound().log.clear();
    rifle->HandleAnimEvent(PlayerWeapon::eEventSound, event, sizeof event);
    event[8] = 1;
    rifle->HandleAnimEvent(PlayerWeapon::eEventSound, event, sizeof event);
    rifle->HandleAnimEvent(PlayerWeapon::eEventSound, event, 8);  // shorter than its data
    const std::vector<std::string>& log = RecordingSound().log;
    EXPECT_EQ(Count(log, "play b0,7"), 1) << "without the flag: the alias itself";
    EXPECT_EQ(Count(log, "indexed b0,7 key 102"), 1) << "with it: the variant of the surface underfoot";
    // Two lines in total shows that the short event logged nothing under any name.
    EXPECT_EQ(log.size(), 2u);
    LevelSurfaceTableFree();
}

// Uses whole player updates, because the loop is started by firing and ended by a check made in
// the frame. The first part starts a real loop; the cases then plant one by hand and vary what
// should end it.
TEST_F(PlayerActionsTest, TheLoopingFireSoundEndsWhenFireIsLetGoOrTheClipRunsDry) {
    PlayerWeaponDef* d = GetPlayerWeaponDef(kRifle);
    d->fireSoundLoops = 1;
    d->fireSoundId = GodID{0xA1, 1};
    d->fireEndSoundId = GodID{0xA2, 1};
    // Refers to the live input record, because release is a field of its own beside the input's
    // value.
    InputRecord& fire = g_controllerInput.Ports()[0].inputs[PlayerEntity::eInputFire];
    // Held over two shots the loop starts once.
    SetInput(PlayerEntity::eInputFire, 1.0f);
    player->Update(1.0f);
    rifle->timeSinceShot = 100.0f;
    player->Update(1.0f);
    EXPECT_EQ(Count(RecordingSound().log, "play a1,1"), 1);
    EXPECT_EQ(rifle->fireSoundPlaying, 1);
    // With the value back at 0 no new shots are fired during the cases, so held or let go is told
    // by releaseValue alone.
    SetInput(PlayerEntity::eInputFire, 0.0f);

    struct Case {
        const char* what;
        bool paused;
        // Nonzero means let go, and the paused case uses -1 to show that a negative value counts
        // too.
        std::int32_t release;
        int rounds;
        bool ends;
    };
    const Case cases[] = {
        {"held, rounds left", false, 0, 5, false},
        {"let go", false, 1, 5, true},
        {"let go while paused", true, -1, 5, true},
        {"paused, still held", true, 0, 5, false},
        {"the clip ran dry", false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Planted anew for each case, since a case that ends the loop clears both the flag and the
        // voice.
        rifle->fireSoundPlaying = 1;
        rifle->fireVoice = 1;
        rifle->rounds = c.rounds;
        fire.releaseValue = c.release;
        RunState = c.paused ? static_cast<std::uint32_t>(eRunPaused) : 0u;
        RecordingSound().log.clear();
        player->Update(1.0f);
        const std::vector<std::string>& log = RecordingSound().log;
        EXPECT_EQ(Count(log, "stop 1"), c.ends ? 1 : 0);
        EXPECT_EQ(Count(log, "play a2,1"), c.ends ? 1 : 0) << "the end sound";
        EXPECT_EQ(rifle->fireSoundPlaying, c.ends ? 0 : 1);
        EXPECT_EQ(rifle->fireVoice, c.ends ? 0u : 1u);
    }
    // The run state and the input record are global, so a leftover pause or release would reach
    // later tests.
    fire.releaseValue = 0;
    RunState = 0;
}

// The playing flag and the voice are separate: when the voice ends by itself the voice is cleared
// but the flag stays, so a later release still plays the end sound and has no voice left to stop.
TEST_F(PlayerActionsTest, ALoopWhoseVoiceEndedLetsItGoAndStillEndsOnRelease) {
    PlayerWeaponDef* d = GetPlayerWeaponDef(kRifle);
    d->fireEndSoundId = GodID{0xA2, 1};
    rifle->fireSoundPlaying = 1;
    rifle->fireVoice = 1;
    // Makes the recorder report that voices have finished, as if the sound had run out by itself.
    RecordingSound().voicesPlaying = false;
    player->Update(1.0f);
    EXPECT_EQ(Count(RecordingSound().log, "stop 1"), 1);
    EXPECT_EQ(rifle->fireVoice, 0u) << "the voice is let go";
    EXPECT_EQ(rifle->fireSoundPlaying, 1);
    RecordingSound().voicesPlaying = true;
    InputRecord& fire = g_controllerInput.Ports()[0].inputs[PlayerEntity::eInputFire];
    fire.releaseValue = 1;
    RecordingSound().log.clear();
    player->Update(1.0f);
    fire.releaseValue = 0;
    EXPECT_EQ(Count(RecordingSound().log, "play a2,1"), 1);
    EXPECT_EQ(Count(RecordingSound().log, "stop"), 0) << "nothing more to stop";
    EXPECT_EQ(rifle->fireSoundPlaying, 0);
}

// Spacing, full forward input and the on-foot state are all set so that 30 frames would otherwise
// give steps; the quit flag is then the reason that none come.
TEST_F(PlayerActionsTest, FootstepsReadNoMovementWhileQuitting) {
    GlobalSoundSetup& g = GetLevelSound().Globals();
    g.footstepSpacing[0] = 10.0f;
    SetInput(PlayerEntity::eInputMove, 1.0f);
    player->m_state = PlayerEntity::eOnFoot;
    // Quitting reads no movement.
    RunState |= eRunQuitRequested;
    player->m_footsteps = 0;
    for (int i = 0; i < 30; ++i) player->UpdateFootsteps(1.0f);
    EXPECT_EQ(player->m_footsteps, 0);
}

// While the walk runs, ReadInput returns the scripted values in place of the controller's.
// m_scriptedControl tells the phase: 2 while turning, 1 while walking and 0 once the controls are
// handed back.
TEST_F(PlayerActionsTest, TheScriptedWalkSteersThenWalksAndGivesUp) {
    // The player faces +z; the target lies behind it.
    player->StartScriptedWalk(RwV3d{0.0f, 0.0f, -2000.0f});
    EXPECT_EQ(player->m_state, PlayerEntity::eScriptedWalk);
    EXPECT_EQ(player->m_weaponEnabled, 0);
    player->Update(1.0f);
    EXPECT_NE(player->m_scriptedTurn, 0.0f) << "turning toward it";
    EXPECT_FLOAT_EQ(player->m_scriptedForward, 0.0f);
    EXPECT_FLOAT_EQ(player->ReadInput(PlayerEntity::eInputTurn), player->m_scriptedTurn);
    EXPECT_FLOAT_EQ(player->m_scriptedControl, 2.0f);

    // Facing it: the second phase walks.
    player->StopScriptedWalk();
    // The target is straight ahead but 120 higher; the turn stays at 0, so height doesn't affect
    // the steering.
    player->StartScriptedWalk(RwV3d{0.0f, 120.0f, 2000.0f});
    player->Update(1.0f);
    EXPECT_FLOAT_EQ(player->m_scriptedTurn, 0.0f);
    EXPECT_FLOAT_EQ(player->m_scriptedControl, 1.0f);
    EXPECT_FLOAT_EQ(player->ReadInput(PlayerEntity::eInputMove), 1.0f);

    // After 600 frames the walk gives up and hands the controls back.
    player->m_scriptedTime = 600.0f;
    player->m_state = PlayerEntity::eScriptedWalk;
    player->Update(1.0f);
    EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot);
    EXPECT_FLOAT_EQ(player->m_scriptedControl, 0.0f);
    EXPECT_EQ(player->m_weaponEnabled, 1);
    // A value the script doesn't use, so reading 0.25 back proves that it comes from the
    // controller.
    SetInput(PlayerEntity::eInputMove, 0.25f);
    EXPECT_FLOAT_EQ(player->ReadInput(PlayerEntity::eInputMove), 0.25f);
}

// On the first frame of a slow-motion period the vertical speed is multiplied by half the frame
// length: -10 times 0.5 gives -5. With a frame of 6 the factor is 3, so -2 becomes -6.
TEST_F(PlayerActionsTest, SlowMotionSlowsTheFallOnceAPeriod) {
    const std::int32_t mode = GameClockMode;
    struct Step {
        std::int32_t mode;
        float dt;
        float before, after;
    };
    // The order matters, because the player remembers that a period has begun. The third step, in
    // normal time, ends the period so that the fourth starts a new one.
    const Step steps[] = {
        {2, 1.0f, -10.0f, -5.0f},   // the period begins: one step of 0.5
        {2, 1.0f, -10.0f, -10.0f},  // and only once
        {0, 1.0f, -10.0f, -10.0f},  // normal time
        {2, 6.0f, -2.0f, -6.0f},    // a new period with a long frame: a step of 3
    };
    for (const Step& s : steps) {
        GameClockMode = s.mode;
        player->m_verticalSpeed = s.before;
        player->ApplySlowMotion(s.dt);
        EXPECT_FLOAT_EQ(player->m_verticalSpeed, s.after) << "mode " << s.mode << " dt " << s.dt;
    }
    // The clock mode is global, so the value found at the start is put back for later tests.
    GameClockMode = mode;
}

}  // namespace
