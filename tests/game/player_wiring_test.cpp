// The player as the game wires it, in the running demo level: the trigger's
// restart creates a plain player in its level-globals slot, which rides the
// trigger's spline over the crate and stands on it with its loadout, its eye
// carrying the level camera from the host's view; the natives reach it; a throw reaches the grenade
// message; and the demo's pad script walks it off the crate (hurt by the
// drop), through the stances and into a jump.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_thrown_weapon.h"
#include "actors/player/weapons/player_weapon.h"
#include "disctool/demo_combat.h"
#include "disctool/demo_player.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "game/player_wiring.h"
#include "game/session_wiring.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "script/natives/services/native_services.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"
#include "world/proximity/proximity_trigger_services.h"
#include "input/controller_input.h"
#include "actors/defs/player_weapon_defs.h"
#include "cmdstream/command_stream_writer.h"
#include "cmdstream/level_object_writer.h"
#include "audio/sound_layer.h"
#include "disctool/demo_weapons.h"
#include "god/god_database.h"
#include "godwriter/god_writer.h"
#include "levelobjects/trigger/trigger_services.h"
#include "platform/rw/rw_frame.h"
#include "platform/rwa/rwa_library.h"
#include "world/banks/god_weapon_def.h"
#include "world/banks/weapon_banks.h"
#include "framework/level_camera.h"
#include "platform/rw/rw_camera.h"
#include "render/host_view.h"
#include "core/name_hash.h"
#include "world/animation/anim_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Compares axis by axis, so the tolerance bounds each axis and not the distance: with 1.5 on every
// axis two points may lie about 2.6 apart and still pass. The checks are non-fatal, so one call
// reports every axis that is off.
void ExpectNear(const RwV3d& a, const RwV3d& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Brings the demo to the state the tests below start from: the ride is over and the player stands
// on the crate. What can only be seen on the way there, the host's view before the player and the
// ride's length and height, is recorded in members, because it is past by the time a test body
// runs.
class RunningPlayerTest : public RunningDemo {
protected:
    void SetUp() override {
        // A fatal failure inside the base set-up returns only from that function. The wrapper
        // stops here as well, so the loop below never drives a level that did not start.
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        // Gives the trigger up to 60 frames to create the player and stops at the first frame that
        // has one.
        for (int frame = 0; frame < 60 && !Player(); ++frame) {
            Frame();
            // Sampled only after a frame that still has no player, so the value kept belongs to
            // the last frame before he appears. If he were there after the very first frame, it
            // would stay false and the camera test would fail.
            if (!Player()) m_hostViewHeld = HostViewActive();
        }
        // Fatal, because everything below reads through the player.
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text() << "\nframe " << PadStandInFrame();
        // The trigger's ride, from the start.
        m_rodeAtStart = Player()->m_state == PlayerEntity::eOnSpline;
        // The highest point is tracked over the whole ride, since the position at its end says
        // nothing of how high the spline went.
        m_rideTop = Player()->GetPosition()->y;
        // The cap of 300 keeps a ride that never ends from hanging the run. Such a ride leaves the
        // count at 300, outside the range the first test accepts.
        while (Player()->m_state == PlayerEntity::eOnSpline && m_rideFrames < 300) {
            Frame();
            ++m_rideFrames;
            m_rideTop = std::max(m_rideTop, Player()->GetPosition()->y);
        }
        // Time to drop from the spline's end and settle, as the tests expect him on foot and on
        // the ground from their first line.
        for (int frame = 0; frame < 20; ++frame) Frame();
    }
    void TearDown() override {
        PadStandInSetSchedule({});
        RunningDemo::TearDown();
    }
    bool m_hostViewHeld = false;
    bool m_rodeAtStart = false;
    int m_rideFrames = 0;
    float m_rideTop = 0.0f;
};

TEST_F(RunningPlayerTest, ThePlayerRidesTheTriggersSplineAtStartAndItsEyeTakesTheCameraFromTheHostsView) {
    EXPECT_TRUE(m_hostViewHeld) << "before the player, the host's view holds the camera";
    EXPECT_TRUE(m_rodeAtStart) << "the ride asked for at load starts with the player";
    // Together with the next check this accepts 31 to 119 frames: long enough to be a real ride,
    // and well short of the cap in the set-up.
    EXPECT_GT(m_rideFrames, 30);
    EXPECT_LT(m_rideFrames, 120);
    EXPECT_GT(m_rideTop, kDemoPlayerStart[1] + 10.0f) << "up over the crate";
    PlayerEntity* p = Player();
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);
    ExpectNear(*p->GetPosition(), RwV3d{kDemoRideEnd[0], kDemoRideEnd[1], kDemoRideEnd[2]}, 1.5f);
    EXPECT_EQ(p->m_onGround, 1) << "down on the crate";
    EXPECT_FLOAT_EQ(p->m_health, 1.0f);
    // The eye carries the level camera; the host's view has let it go.
    EXPECT_FALSE(HostViewActive());
    // Only the position and the view direction are compared below, so a camera rolled about its
    // view axis would not be noticed here. The direction gets the tighter tolerance, as its
    // components are small numbers beside world positions.
    RwMatrix eye;
    p->EyeMatrix(&eye);
    const RwMatrix* camera = RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()));
    ExpectNear(camera->pos, eye.pos, 0.01f);
    ExpectNear(camera->at, eye.at, 1e-4f);
}

TEST_F(RunningPlayerTest, TheTriggersRestartMakesThePlayerInItsSlotOnTheCrate) {
    PlayerEntity* p = Player();
    PlayerTrigger* t = p->Trigger();
    // The link is checked both ways: the player knows his trigger, and the trigger's slot leads
    // back to the same player.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Player(), p);
    EXPECT_EQ(p->m_currentWeapon, 2);
    EXPECT_EQ(p->m_inventory[10], 2) << "two grenades";
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);
    EXPECT_EQ(p->m_onGround, 1);
    // The position is that of the eye and not of the feet: the crate's top at 60 plus the eye
    // height. On the floor the same player reads the eye height alone, as the pad script test
    // expects.
    EXPECT_NEAR(p->GetPosition()->y, 60.0f + kDemoPlayerEye, 0.5f) << "on the crate, where the ride ended";
    EXPECT_FLOAT_EQ(p->m_health, 1.0f) << "the first landing is harmless";
    // The world's hooks read it.
    EXPECT_EQ(GetEntityServices().playerState(p), PlayerEntity::eOnFoot);
    EXPECT_FLOAT_EQ(GetEntityServices().playerTriggerHeight(p), 50.0f);
}

TEST_F(RunningPlayerTest, TheNativesReachThePlayerAndAnEmptySlotChangesNothing) {
    PlayerEntity* p = Player();
    const ScriptNativeServices& natives = GetScriptNativeServices();
    ASSERT_NE(natives.setPlayerState, nullptr);
    // The state is read back with no frame in between, so the native has to act at once and not by
    // a request taken up later. He is put on foot again before the lock is tried.
    natives.setPlayerState(p, 8);
    EXPECT_EQ(p->m_state, 8);
    natives.setPlayerState(p, PlayerEntity::eOnFoot);
    EXPECT_EQ(LevelGlobalGet(3), nullptr);
    ASSERT_NE(natives.lockPlayerMovement, nullptr);
    natives.lockPlayerMovement(p, 1);
    // The lock shows as a mask on the input of the player's own port, not as a state of the
    // player. Unlocking must bring the flags back to exactly 0, so no other flag may be left
    // behind either.
    EXPECT_EQ(g_controllerInput.Port(p->m_padPort).inputs[42].flags, kInputMasked);
    natives.lockPlayerMovement(p, 0);
    EXPECT_EQ(g_controllerInput.Port(p->m_padPort).inputs[42].flags, 0);
}

TEST_F(RunningPlayerTest, TheWorldsHooksCarryAndConfineThePlayer) {
    PlayerEntity* p = Player();
    const EntityServices& world = GetEntityServices();
    // Two calls tell the cases apart: a hook that kept the first value would leave 8, one that
    // stored without a limit would leave 30, and only the limit gives 20.
    world.playerHeadRoom(p, 8.0f);
    world.playerHeadRoom(p, 30.0f);
    EXPECT_FLOAT_EQ(p->m_headRoom, 20.0f) << "at most 20";
    // The player serves as his own carrier, which spares the test a second entity. The call with 1
    // attaches him, and the later one with no carrier and 0 puts him back on foot.
    world.playerRide(p, p, 0, 0, 1);
    EXPECT_EQ(p->m_state, PlayerEntity::eAttached);
    EXPECT_EQ(world.playerState(p), PlayerEntity::eAttached);
    world.playerRide(p, nullptr, 0, 0, 0);
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);
    GetProximityTriggerServices().setConfinedArea(p, 3);
    EXPECT_EQ(p->m_confinedArea, 3);
    // The trigger's hooks: the definition's bank, a ride on no path.
    const PlayerTriggerServices& trigger = GetPlayerTriggerServices();
    EXPECT_EQ(trigger.weaponBank(2), GetPlayerWeaponDef(2)->weaponBank);
    // For a type with no bank to give, the hook answers -1, which cannot be mistaken for bank 0,
    // the rifle's.
    EXPECT_EQ(trigger.weaponBank(40), -1);
    const RwV3d end{0.0f, 0.0f, 0.0f};
    // With no path there is nothing to ride, so the call must leave him on foot and not in the
    // spline state.
    trigger.startSplinePath(p, nullptr, &end);
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);
}

TEST_F(RunningPlayerTest, TheLoadoutAsksForItsWeaponAssetsAndAStreamTriggerForABank) {
    // The carried rifle's weapon asset came in full, for carried slot 0.
    GodAsset* asset = GodAssetFind(GodKey(kDemoPlayerRifleKey));
    ASSERT_NE(asset, nullptr);
    ASSERT_EQ(asset->GetType(), GodWeaponDef::kType);
    EXPECT_EQ(asset->state, 2);
    EXPECT_EQ(static_cast<GodWeaponDef*>(asset)->bankSlot, 0);

    // A weapon stream trigger reaches the player's bank request.
    PlayerEntity* p = Player();
    PlayerWeaponDef* d = GetPlayerWeaponDef(10);
    // This type has no bank in the demo, so the test lends it bank 9 to have something to ask for.
    // The definition is shared by the whole process, hence the saved value that goes back at the
    // end.
    const std::int32_t bank = d->weaponBank;
    d->weaponBank = 9;
    ASSERT_NE(GetTriggerServices().requestWeaponStream, nullptr);
    GetTriggerServices().requestWeaponStream(p, 10);
    // The request may still be waiting or may already have been given a slot, depending on how far
    // the loader is. Either one shows that it arrived; a negative slot means the bank is in none.
    EXPECT_TRUE(WeaponBanks::IsRequested(9) || WeaponBanks::FindSlotOfBank(9) >= 0);
    d->weaponBank = bank;
}

TEST_F(RunningPlayerTest, TheListenerFollowsThePlayersEarsAndItHasAScriptObject) {
    PlayerEntity* p = Player();
    Frame();
    RwaListener* listener = AudioListener();
    ASSERT_NE(listener, nullptr);
    const RwMatrix* m = RwFrameGetLTM(p->GetRootFrame());
    // The ears sit 3 units behind the root frame along its view direction. With the root at z = 10
    // looking along +z, the listener is expected at z = 7.
    EXPECT_NEAR(listener->position[0], m->pos.x - 3.0f * m->at.x, 0.01f);
    EXPECT_NEAR(listener->position[1], m->pos.y - 3.0f * m->at.y, 0.01f);
    EXPECT_NEAR(listener->position[2], m->pos.z - 3.0f * m->at.z, 0.01f);
    // The script object is checked twice: the stored handle is not 0, and looking it up yields an
    // object.
    EXPECT_NE(p->m_aiObject, 0u);
    EXPECT_NE(p->GetAIObject(), nullptr);
    EXPECT_NE(p->m_collisionAtomic.Get(), nullptr);
}

TEST_F(RunningPlayerTest, AThrowReachesTheGrenadeMessage) {
    auto* grenade = static_cast<PlayerThrownWeapon*>(Player()->Weapon(19));
    ASSERT_NE(grenade, nullptr);
    // The counter is not reset for a test, so only its growth by one is checked, not its value.
    const int before = PlayerWiringThrowsReported();
    // The release event is handed to the weapon directly, in place of the throw clip that would
    // raise it, so the test needs neither pad input nor the clip's timing.
    grenade->HandleAnimEvent(PlayerWeapon::eEventThrowRelease, nullptr, 0);
    EXPECT_EQ(PlayerWiringThrowsReported(), before + 1);
}

TEST_F(RunningPlayerTest, ThePadScriptWalksOffTheCrateThroughTheStancesAndJumps) {
    // The script is laid out from the next frame on, so that none of its changes lies in the past
    // when the schedule is set.
    const std::uint32_t start = PadStandInFrame() + 1;
    std::vector<PadDeviceChange> changes;
    std::string error;
    ASSERT_TRUE(PadScriptParse(DemoPadScript(start), &changes, &error)) << error;
    PadStandInSetSchedule(std::move(changes));
    PlayerEntity* p = Player();
    // Runs on to a frame counted from the script's start. It only goes forward: for a frame
    // already passed it does nothing, so the checkpoints below must stay in rising order.
    auto until = [&](std::uint32_t frame) {
        while (PadStandInFrame() < start + frame) Frame();
    };
    const float startZ = p->GetPosition()->z;
    // The 20 frames after the walk's end leave time to finish the fall and come to rest on the
    // floor.
    until(kDemoPadWalkTo + 20);
    EXPECT_GT(p->GetPosition()->z, startZ + 30.0f) << "walked forward";
    EXPECT_GE(p->m_footsteps, 1) << "with footsteps";
    EXPECT_NEAR(p->GetPosition()->y, kDemoPlayerEye, 0.5f) << "down on the floor";
    // The loss grows in a straight line from none at the safe height to all of it at the lethal
    // one. A drop halfway between the two would leave 0.5; here the drop is the crate's 60.
    const float expected = 1.0f - (60.0f - kDemoSafeFall) / (kDemoLethalFall - kDemoSafeFall);
    EXPECT_NEAR(p->m_health, expected, 0.005f) << "the drop of the crate's height hurt";
    // The few frames after each press let the change pass from the pad through the input to the
    // player before it is read.
    until(kDemoPadCrouch + 3);
    EXPECT_EQ(p->m_stance, 1);
    until(kDemoPadProne + 3);
    EXPECT_EQ(p->m_stance, 2);
    // Getting up passes through the crouch again: from 2 to 1 here, and from 1 to 0 at the next
    // press.
    until(kDemoPadRise + 3);
    EXPECT_EQ(p->m_stance, 1);
    until(kDemoPadStand + 3);
    EXPECT_EQ(p->m_stance, 0);
    // Taken while he stands unzoomed. Zooming must halve it, and ending the zoom must give back
    // exactly this value.
    const float fov = p->m_fov;
    until(kDemoPadZoom + 3);
    EXPECT_EQ(p->m_zoomed, 1);
    EXPECT_NEAR(p->m_fov, fov / 2.0f, 1e-4f) << "the rifle's magnification";
    until(kDemoPadZoomEnd + 3);
    EXPECT_EQ(p->m_zoomed, 0);
    EXPECT_FLOAT_EQ(p->m_fov, fov);
    until(kDemoPadJump + 3);
    EXPECT_EQ(p->m_state, PlayerEntity::eJumping);
    EXPECT_GT(p->GetPosition()->y, kDemoPlayerEye + 5.0f);
    // Long enough to have landed. The health is still what the drop from the crate left, so the
    // landing took nothing more.
    until(kDemoPadJump + 40);
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);
    EXPECT_NEAR(p->m_health, expected, 0.005f) << "a jump below the safe height";
}

TEST_F(RunningPlayerTest, ThePadScriptsCrouchPlaysTheRiflesViewClipThenTheIdle) {
    const std::uint32_t start = PadStandInFrame() + 1;
    std::vector<PadDeviceChange> changes;
    std::string error;
    ASSERT_TRUE(PadScriptParse(DemoPadScript(start), &changes, &error)) << error;
    PadStandInSetSchedule(std::move(changes));
    PlayerEntity* p = Player();
    ASSERT_NE(p->m_anim, nullptr) << "the player has its view model's animation object";
    auto until = [&](std::uint32_t frame) {
        while (PadStandInFrame() < start + frame) Frame();
    };
    // The newest layer is the clip started last, so during a blend this names the clip being
    // blended in and not the one fading out. Clips are known by the hash of their name.
    auto playing = [&] { return p->m_anim->GetNewestLayerKey(); };
    // Read just before the press, so that the crouch clip seen afterwards can only come from it.
    until(kDemoPadCrouch - 2);
    EXPECT_EQ(playing(), Fnv1Hash32(kDemoRifleIdleClip)) << "the rifle's idle";
    until(kDemoPadCrouch + 2);
    EXPECT_EQ(p->m_stance, 1);
    EXPECT_EQ(playing(), Fnv1Hash32(kDemoRifleCrouchClip)) << "going down plays the rifle's crouch";
    // The rate is the share of the blend done in one frame at 30 frames a second. A clip of half a
    // second would give 1/15, which completes in 15 frames, just as the clip ends.
    EXPECT_FLOAT_EQ(p->m_stanceBlendRate, 1.0f / (kDemoRifleCrouchSeconds * 30.0f));
    EXPECT_EQ(p->CurrentWeapon()->stanceAnimPending, 1);
    // The last frame before the prone press. The crouch has to be over by now, since the next
    // stance change would start a clip of its own and hide the return to the idle.
    until(kDemoPadProne - 1);
    EXPECT_EQ(p->m_stanceChanging, 0) << "the blend took one length of the clip";
    EXPECT_EQ(playing(), Fnv1Hash32(kDemoRifleIdleClip)) << "its end brought the idle back";
    EXPECT_EQ(p->CurrentWeapon()->atRest, 1);
    EXPECT_EQ(p->CurrentWeapon()->stanceAnimPending, 0);
}

// The rifle's asset names its weapon bank, which the game start loads; the
// grenade's asset carries no bank entry: it names no bank, and nothing is
// loaded for it (bank 0 would be the rifle's).
TEST_F(RunningPlayerTest, TheGameStartGivesEachDefinitionItsWeaponAssetsBankAndABanklessAssetLoadsNone) {
    GodAsset* rifle = GodAssetFind(GodKey(kDemoPlayerRifleKey));
    ASSERT_NE(rifle, nullptr);
    ASSERT_EQ(rifle->GetType(), GodWeaponDef::kType);
    // The asset holds its bank as an unsigned number and the definition as a signed one. Bank 0
    // passes over as 0, while the grenade's kNoBank below has to arrive as -1.
    EXPECT_EQ(static_cast<GodWeaponDef*>(rifle)->weaponBank, 0u);
    EXPECT_EQ(GetPlayerWeaponDef(kDemoPlayerRifleType)->weaponBank, 0);
    GodAsset* grenade = GodAssetFind(GodKey(kDemoPlayerGrenadeAssetKey));
    ASSERT_NE(grenade, nullptr);
    ASSERT_EQ(grenade->GetType(), GodWeaponDef::kType);
    EXPECT_EQ(static_cast<GodWeaponDef*>(grenade)->weaponBank, GodWeaponDef::kNoBank);
    EXPECT_EQ(GetPlayerWeaponDef(kDemoPlayerGrenade)->weaponBank, -1);
    EXPECT_EQ(GetPlayerWeaponDef(10)->weaponBank, -1) << "a type without an asset keeps its bank";
    int loaded = 0;
    for (int slot = 0; slot < kWeaponBankSlots; ++slot) {
        // A slot holding -1 is empty. Counting the slots with bank 0 also catches the same bank
        // loaded twice, which the check of each slot alone would let through.
        const int bank = WeaponBanks::Slot(slot)->loaded;
        EXPECT_TRUE(bank == -1 || bank == 0) << "slot " << slot << " holds bank " << bank;
        if (bank == 0) ++loaded;
    }
    EXPECT_EQ(loaded, 1) << "the rifle's bank, once";
    ASSERT_NE(Player()->CurrentWeapon(), nullptr);
    EXPECT_EQ(Player()->m_currentWeapon, kDemoPlayerRifleType) << "he holds the rifle";
}

}  // namespace

namespace {

// The demo level without the rifle's weapon asset in its database file (its
// record there answers to another id):
// the player trigger asks for it all the same, and no file brings it.
void WithoutTheRiflesAsset(std::vector<DemoLevelFile>& files) {
    // The key is a pair of words, and the search below matches both against the record.
    const GodID rifle = GodKey(kDemoPlayerRifleKey);
    const std::string tail = "GODDATA.DFF";
    for (DemoLevelFile& f : files) {
        // The length is tested first: for a shorter path the unsigned subtraction would wrap round
        // and the compare would throw.
        if (f.path.size() < tail.size() || f.path.compare(f.path.size() - tail.size(), tail.size(), tail) != 0) continue;
        std::vector<std::uint8_t>& b = f.bytes;
        auto word = [&b](std::size_t at) {
            // Puts the word together from its bytes, lowest first, so it works at any offset and
            // on any host: 19 07 00 00 in hex reads as 1817. Each byte is widened before the shift
            // to keep the top one out of a signed int.
            return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
                   static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
        };
        // Its game data chunk (1817): the record's header, kind 8; the
        // record is given another id, so that the stream stays whole and no
        // record answers the rifle's.
        for (std::size_t at = 0; at + 40 <= b.size(); ++at) {
            // The scan moves byte by byte, as the chunk may start anywhere. All four words have to
            // agree, so that a stray 1817 in other data is not taken for the record.
            if (word(at) != 1817 || word(at + 12) != 8 || word(at + 28) != rifle.first ||
                word(at + 32) != rifle.second)
                continue;
            // Flipping bits with a nonzero mask is sure to change the byte, 0x10 to 0x4A for
            // instance, and leaves every length and offset in the file as it was.
            b[at + 28] ^= 0x5A;
            return;
        }
    }
    // Without this a changed file layout would leave the asset in place, and the test would fail
    // later for a reason hard to trace.
    ADD_FAILURE() << "the demo's database file holds no chunk of the rifle's asset";
}

// Builds its own session in place of the base set-up, because the files have to be altered before
// the level starts from them.
class MissingAssetTest : public RunningDemo {
protected:
    void SetUp() override {
        m_session.emplace(true, DemoLevelOptions{}, WithoutTheRiflesAsset);
        ASSERT_TRUE(m_session->Started()) << m_session->Log().Text();
    }
};

}  // namespace

// The level starts, the log names the record it lacks once, and the player
// holds his rifle without its asset's bank.
TEST_F(MissingAssetTest, ALevelWhoseDefinitionsNameAnAssetItLacksStartsWithoutIt) {
    for (int frame = 0; frame < 120 && !Player(); ++frame) Frame();
    ASSERT_NE(Player(), nullptr) << "the level never started:\n" << m_session->Log().Text();
    // Runs on well past the start, so that a message repeated on later frames would show up in the
    // counts below.
    Frames(120);
    const GodID rifle = GodKey(kDemoPlayerRifleKey);
    char line[160];
    std::snprintf(line, sizeof line,
                  "level: database record (%x,%x) of type %d was asked for and is in none of the level's files",
                  rifle.first, rifle.second, GodWeaponDef::kType);
    EXPECT_EQ(Count(line), 1) << m_session->Log().Text();
    // The line above is counted with the rifle's key, this one by its common ending. One of each
    // means that the rifle's record is the only one reported.
    EXPECT_EQ(Count("is in none of the level's files"), 1) << "nothing else is missing";
    EXPECT_EQ(GodAssetFind(rifle), nullptr);
    // Not pending either: the request was given up and does not wait for a file that never comes.
    EXPECT_EQ(GodAssetFindPending(rifle), nullptr);
    EXPECT_EQ(Player()->m_currentWeapon, kDemoPlayerRifleType);
    // With its asset the same definition gets bank 0; without it the bank stays at none.
    EXPECT_EQ(GetPlayerWeaponDef(kDemoPlayerRifleType)->weaponBank, -1);
    EXPECT_GT(LevelRunning, 0);
}

// A change of the rifle's definition once the game runs (a level edit of its
// weapon object) reaches the rifle the player holds: its stance view offsets
// (attributes 83, 88, 93) and its zoomed ones (160, 170, 180). Other values
// change the definition only.
TEST_F(RunningPlayerTest, ADefinitionChangedWhileTheGameRunsReachesTheRifleHeHolds) {
    PlayerWeapon* rifle = Player()->Weapon(kDemoPlayerRifleType);
    ASSERT_NE(rifle, nullptr);
    // Copies of two offsets the edit leaves out, taken before it is replayed, to show that they
    // come through unchanged.
    const RwV3d crouch = rifle->viewOffsets[1];
    const RwV3d zoomStand = rifle->zoomViewOffsets[0];
    CommandStreamWriter edit;
    // Attribute 0 carries the weapon type plus one, so the rifle, type 2, is written as 3.
    // Attribute 84 is in the edit as the counterexample: it must reach the definition, while the
    // held rifle has no check for it.
    edit.SetAttributes(LevelObjectWriter("CWeaponBehavior", {0x61, 0, 0, 3})
                           .OwnU32(0, kDemoPlayerRifleType + 1)
                           .OwnVec3(83, 1.0f, 2.0f, 3.0f)
                           .OwnVec3(93, 4.0f, 5.0f, 6.0f)
                           .OwnVec3(170, 7.0f, 8.0f, 9.0f)
                           .OwnVec3(84, 10.0f, 11.0f, 12.0f)
                           .Bytes());
    Replay(edit);
    // Exact comparison is right here, because the values are passed on and not computed, and whole
    // numbers this small have an exact float form.
    auto same = [](const RwV3d& a, const RwV3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    // The view offsets step by 5 from attribute 83 and the zoomed ones by 10 from 160. So 93 lands
    // at index 2 and 170 at index 1.
    EXPECT_TRUE(same(rifle->viewOffsets[0], RwV3d{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(same(rifle->viewOffsets[2], RwV3d{4.0f, 5.0f, 6.0f}));
    EXPECT_TRUE(same(rifle->zoomViewOffsets[1], RwV3d{7.0f, 8.0f, 9.0f}));
    EXPECT_TRUE(same(rifle->viewOffsets[1], crouch)) << "88 was not in the edit";
    EXPECT_TRUE(same(rifle->zoomViewOffsets[0], zoomStand));
    const PlayerWeaponDef* def = GetPlayerWeaponDef(kDemoPlayerRifleType);
    EXPECT_TRUE(same(def->viewOffsetB[0], RwV3d{1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(same(def->viewOffsetC[0], RwV3d{10.0f, 11.0f, 12.0f}));
    // The player's view reads the new offset from the next frame on.
    Frame();
    // Read again after a frame, to show that the update does not put the old offset back.
    EXPECT_TRUE(same(rifle->viewOffsets[0], RwV3d{1.0f, 2.0f, 3.0f}));
}
