/*
 * Checks that the multiplayer and the single-player program each fill the table of variants with
 * their own forms, and that the table reaches the areas of the game that use them. Registering a
 * program fills one shared table, and applying it then hands the entries on to those areas, so the
 * order is always register, then apply. Tests that only compare tables register both programs and
 * keep a copy of each; the one that looks into the areas applies both in turn. Table and areas
 * outlive a test, so the fixture puts the multiplayer program back after each of its tests. The
 * credits test at the level's end stands apart and touches only the shell's settings.
 */
#include "game/program_variants.h"

#include "game/game_main.h"
#include "game/session_wiring.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/level/level_object_variants.h"

#include "actors/defs/damage_variants.h"
#include "actors/player/player_variants.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/soldiers/soldier_variants.h"
#include "ai/squads/maneuver.h"
#include "core/profile_block.h"
#include "core/settings_record.h"
#include "levelobjects/mission/end_level_trigger.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/mission/objective_manager.h"
#include "render/renderer_hooks.h"
#include "shell/hud.h"
#include "shell/menus.h"
#include "script/natives/services/game_mode_native_services.h"
#include "shell/movie_layer.h"
#include "singleplayer/entities/entity_forms.h"
#include "singleplayer/entities/ground_follow.h"
#include "singleplayer/levelobjects/level_object_forms.h"
#include "singleplayer/natives/single_player_natives.h"
#include "singleplayer/soldiers/soldier_forms.h"
#include "world/animation/anim_object.h"
#include "world/entity/entity_variants.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Has no set-up of its own: each test registers the program it wants first and relies on nothing
// left by another.
class ProgramVariantsTest : public ::testing::Test {
protected:
    // Both calls are needed. Registering alone would restore the table but leave the areas on the
    // single-player forms for whatever test runs next in the process.
    void TearDown() override {
        RegisterMultiPlayerVariants();
        ApplyProgramVariants();
    }
};

// Every slot of one program differs from the other program's: a slot left on
// the other's form fails here.
TEST_F(ProgramVariantsTest, NoSlotIsLeftOnTheOtherProgramsForm) {
    RegisterMultiPlayerVariants();
    // A copy and not a reference: the next registration writes the same table, and a reference
    // would then compare the single-player program with itself.
    const ProgramVariants mp = GetProgramVariants();
    RegisterSinglePlayerVariants();
    const ProgramVariants sp = GetProgramVariants();
    EXPECT_STREQ(mp.program, "mpgame");
    EXPECT_STREQ(sp.program, "spgame");
    // A slot that is empty in one program and filled in the other also counts as different, and so
    // does a form missing by mistake. The two checks at the end of the test are there for that
    // case.
    EXPECT_NE(sp.requestQuitAndLoadNextLevel, mp.requestQuitAndLoadNextLevel);
    EXPECT_NE(sp.endLevelAtTrigger, mp.endLevelAtTrigger);
    EXPECT_NE(sp.runPendingEndAction, mp.runPendingEndAction);
    EXPECT_NE(sp.restartGameSystem, mp.restartGameSystem);
    EXPECT_NE(sp.startIop, mp.startIop);
    EXPECT_NE(sp.stopIop, mp.stopIop);
    EXPECT_NE(sp.profileDefaults, mp.profileDefaults);
    EXPECT_NE(sp.pauseUpdate, mp.pauseUpdate);
    EXPECT_NE(sp.levelLoaded, mp.levelLoaded);
    EXPECT_NE(sp.frameMeter, mp.frameMeter);
    EXPECT_NE(sp.movieLayer, mp.movieLayer);
    EXPECT_NE(sp.renderMenusOverTexts, mp.renderMenusOverTexts);
    EXPECT_NE(sp.playerBulletDamageFactor, mp.playerBulletDamageFactor);
    EXPECT_NE(sp.npcDamageFactor, mp.npcDamageFactor);
    EXPECT_NE(sp.respawnLocalPlayer, mp.respawnLocalPlayer);
    EXPECT_NE(sp.levelNames, mp.levelNames);
    EXPECT_NE(sp.levelCount, mp.levelCount);
    EXPECT_NE(sp.profileHighestLevel, mp.profileHighestLevel);
    // Each pool has to differ by itself; the index is printed to tell which one did not.
    for (int i = 0; i < 3; ++i) EXPECT_NE(sp.maneuverPools[i], mp.maneuverPools[i]) << i;
    EXPECT_NE(sp.nativeVariants, mp.nativeVariants);
    EXPECT_NE(sp.nativeVariantCount, mp.nativeVariantCount);
    EXPECT_NE(sp.buildControlSets, mp.buildControlSets);
    EXPECT_NE(sp.animLayerQueue, mp.animLayerQueue);
    // For the slots that are plain flags, being different means that one program has the flag set
    // and the other has not. Which way round it goes is checked in the next test.
    EXPECT_NE(sp.animQueueRefusesWhenFull, mp.animQueueRefusesWhenFull);
    EXPECT_NE(sp.animPropEventToEverySlot, mp.animPropEventToEverySlot);
    EXPECT_NE(sp.animRootStepWithoutOutput, mp.animRootStepWithoutOutput);
    EXPECT_NE(sp.entityFrameScan, mp.entityFrameScan);
    EXPECT_NE(sp.entityPropPickUpEvent, mp.entityPropPickUpEvent);
    EXPECT_NE(sp.entityPoolChoice, mp.entityPoolChoice);
    EXPECT_NE(sp.entityFollowGround, mp.entityFollowGround);
    EXPECT_NE(sp.entityStopAtWall, mp.entityStopAtWall);
    EXPECT_NE(sp.entityAnimationSeconds, mp.entityAnimationSeconds);
    EXPECT_NE(sp.playerTriggerEvents, mp.playerTriggerEvents);
    EXPECT_NE(sp.carriedLoadout, mp.carriedLoadout);
    EXPECT_NE(sp.playerLean, mp.playerLean);
    EXPECT_NE(sp.playerNearestInCone, mp.playerNearestInCone);
    EXPECT_NE(sp.soldierGrenadeEvent, mp.soldierGrenadeEvent);
    EXPECT_NE(sp.npcFireStep, mp.npcFireStep);
    EXPECT_NE(sp.npcEmptyClip, mp.npcEmptyClip);
    EXPECT_NE(sp.soldierFiveWayBlend, mp.soldierFiveWayBlend);
    EXPECT_NE(sp.soldierShutdownStopsFiring, mp.soldierShutdownStopsFiring);
    EXPECT_NE(sp.soldierEasesMovementBlend, mp.soldierEasesMovementBlend);
    // Both words of the sound's id are compared, so a table that set only one half of it fails.
    EXPECT_NE(sp.silentAnimPackSound[0], mp.silentAnimPackSound[0]);
    EXPECT_NE(sp.silentAnimPackSound[1], mp.silentAnimPackSound[1]);
    EXPECT_NE(sp.soldierBudget, mp.soldierBudget);
    EXPECT_NE(sp.loadAmbientBank, mp.loadAmbientBank);
    EXPECT_NE(sp.hudForm, mp.hudForm);
    EXPECT_NE(sp.objectiveTexts, mp.objectiveTexts);
    EXPECT_NE(sp.campaignMenus, mp.campaignMenus);
    EXPECT_NE(sp.loadingTitle, mp.loadingTitle);
    // Both fill every slot that has a form in that program.
    EXPECT_TRUE(sp.requestQuitAndLoadNextLevel && sp.endLevelAtTrigger && sp.runPendingEndAction &&
                sp.restartGameSystem && sp.startIop && sp.stopIop && sp.profileDefaults && sp.pauseUpdate &&
                sp.levelLoaded && sp.frameMeter && sp.movieLayer && sp.renderMenusOverTexts && sp.playerBulletDamageFactor && sp.npcDamageFactor &&
                sp.respawnLocalPlayer && sp.levelNames);
    // The multiplayer list is shorter on purpose. Slots such as endLevelAtTrigger or
    // playerBulletDamageFactor are left out, because an empty one there means that the area keeps
    // its ordinary behaviour.
    EXPECT_TRUE(mp.requestQuitAndLoadNextLevel && mp.restartGameSystem && mp.startIop &&
                mp.stopIop && mp.pauseUpdate);
}

// Applies the single-player program and then the multiplayer one within one test. The second half
// therefore also shows that applying clears what the first program had put in, and does not merely
// add to it.
TEST_F(ProgramVariantsTest, TheTableReachesTheAreas) {
    RegisterSinglePlayerVariants();
    ApplyProgramVariants();
    // Called after the table is applied, so that the defaults are set with the single-player
    // program in force.
    ProfileDefaults();
    EXPECT_STREQ(GetLevelName(7), "L_1_3_A");
    // The last name of the campaign: indices 0 to 38 make 39 levels. One past the end and a
    // negative index both give null and do not read outside the table.
    EXPECT_STREQ(GetLevelName(38), "L_3_5_C");
    EXPECT_EQ(GetLevelName(39), nullptr);
    EXPECT_EQ(GetLevelName(-1), nullptr);
    EXPECT_EQ(Maneuver::HandleSlots(), 20);
    // This is one past the last named index, whereas the multiplayer value further down, 8, still
    // names a level. Code using it must not take the two for the same kind of bound.
    EXPECT_EQ(ProfileHighestLevel(), 39);
    EXPECT_EQ(GetRendererHooks().renderMenusOverTexts, &MenuRender) << "the menus drawn again over the texts";
    EXPECT_NE(GetDamageVariants().playerBulletDamageFactor, nullptr);
    EXPECT_NE(GetEndLevelServices().endLevelAtTrigger, nullptr);
    EXPECT_NE(GetPlayerWeaponServices().respawnLocalPlayer, nullptr);
    // The cast gives null when the layer in use is not a ProgramMovieLayer. The multiplayer half
    // expects the opposite from the same cast.
    EXPECT_EQ(dynamic_cast<ProgramMovieLayer*>(&MovieGetLayer()), nullptr);
    // The native is still found by its name in the campaign, but leads to a stub, so a script that
    // names it has something to call.
    EXPECT_EQ(FindNative("CreateFlag"), &SinglePlayer::NativeGameModeStub);
    EXPECT_EQ(FindNative("GetGameType"), &SinglePlayer::NativeGetGameType);
    EXPECT_EQ(AnimObject::QueueLength(), 4);
    EXPECT_FALSE(AnimObject::PropEventToEverySlot());
    EXPECT_TRUE(AnimObject::RootStepWithoutOutput());
    EXPECT_EQ(GetEntityVariants().frameScan, &SinglePlayer::FrameScan);
    EXPECT_EQ(GetEntityVariants().propPickUpEvent, &SinglePlayer::PropPickUpEvent);
    EXPECT_EQ(GetEntityVariants().choosePools, &SinglePlayer::ChoosePools);
    EXPECT_EQ(GetEntityVariants().followGround, &SinglePlayer::FollowGround);
    EXPECT_NE(GetPlayerTriggerVariants().handleEvents, nullptr);
    EXPECT_NE(GetPlayerTriggerVariants().carriedLoadout, nullptr);
    EXPECT_NE(GetPlayerVariants().leanWithView, nullptr);
    EXPECT_NE(GetPlayerVariants().findNearestInCone, nullptr);
    EXPECT_EQ(GetSoldierVariants().grenadeEvent, &SinglePlayer::GrenadeEvent);
    EXPECT_EQ(GetSoldierVariants().fireStep, &SinglePlayer::FireStep);
    EXPECT_EQ(GetSoldierVariants().emptyClip, &SinglePlayer::EmptyClip);
    EXPECT_EQ(GetSoldierVariants().fiveWayBlend, &SinglePlayer::FiveWayBlend);
    EXPECT_FALSE(GetSoldierVariants().shutdownStopsFiring);
    EXPECT_FALSE(GetSoldierVariants().easeMovementBlend);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(GetLevelObjectVariants().silentAnimPackSound, (GodID{0x756CB864u, 0x185BB351u}));
    EXPECT_EQ(GetLevelObjectVariants().soldierBudget, &SinglePlayer::SoldierBudget);
    EXPECT_EQ(GetLevelObjectVariants().loadAmbientBank, &SinglePlayer::LoadAmbientBank);
    EXPECT_TRUE(ObjectiveManager::CampaignForms());
    EXPECT_TRUE(MenuCampaignForms());
    {
        // Each Hud lives only inside its own block, so it is built after its program was applied
        // and is gone before the next one is.
        Hud campaign;
        EXPECT_EQ(campaign.Form().elements, 101);
        // Elements are addressed by their numbers in the match layout and translated to the layout
        // in use. The campaign turns 90 into 49; the match's own layout below gives 90 back
        // unchanged.
        EXPECT_EQ(campaign.FromMatchElement(90), 49) << "the crosshair";
    }
    // From here on most expectations are null or the opposite flag: whatever the campaign
    // installed above has to be gone again.
    RegisterMultiPlayerVariants();
    ApplyProgramVariants();
    EXPECT_FALSE(ObjectiveManager::CampaignForms());
    EXPECT_FALSE(MenuCampaignForms());
    {
        Hud match;
        EXPECT_EQ(match.Form().elements, 151);
        EXPECT_EQ(match.FromMatchElement(90), 90);
    }
    EXPECT_STREQ(GetLevelName(8), "MP_10");
    EXPECT_EQ(GetLevelName(9), nullptr);
    EXPECT_EQ(Maneuver::HandleSlots(), 64);
    EXPECT_EQ(ProfileHighestLevel(), 8);
    // Null takes the second drawing of the menus away again, which the campaign had set to
    // MenuRender.
    EXPECT_EQ(GetRendererHooks().renderMenusOverTexts, nullptr);
    EXPECT_EQ(GetDamageVariants().playerBulletDamageFactor, nullptr);
    // This hook is filled in both programs, so a test for null would not notice a campaign form
    // left behind. The session's own function is therefore named.
    EXPECT_EQ(GetPlayerWeaponServices().respawnLocalPlayer, SessionRespawnLocalPlayer);
    EXPECT_NE(dynamic_cast<ProgramMovieLayer*>(&MovieGetLayer()), nullptr);
    // The same name now leads to another function, so applying has to replace the entry the
    // campaign registered under it.
    EXPECT_EQ(FindNative("GetGameType"), &NativeGetGameType) << "the matches' game type";
    EXPECT_EQ(AnimObject::QueueLength(), 12);
    EXPECT_TRUE(AnimObject::PropEventToEverySlot());
    EXPECT_FALSE(AnimObject::RootStepWithoutOutput()) << "the frame stays without an output";
    EXPECT_EQ(GetEntityVariants().frameScan, nullptr) << "every entity joins the scan";
    EXPECT_EQ(GetEntityVariants().propPickUpEvent, nullptr) << "the flag objectives' pick-up";
    EXPECT_EQ(GetEntityVariants().choosePools, nullptr);
    EXPECT_EQ(GetEntityVariants().followGround, nullptr);
    EXPECT_EQ(GetEntityVariants().stopAtWall, nullptr);
    EXPECT_EQ(GetPlayerTriggerVariants().handleEvents, nullptr) << "the session makes the players";
    EXPECT_EQ(GetPlayerTriggerVariants().carriedLoadout, nullptr);
    EXPECT_EQ(GetPlayerVariants().leanWithView, nullptr) << "no lean";
    EXPECT_EQ(GetPlayerVariants().findNearestInCone, nullptr);
    EXPECT_EQ(GetSoldierVariants().grenadeEvent, nullptr) << "the grenade event is ignored";
    EXPECT_EQ(GetSoldierVariants().fireStep, nullptr);
    EXPECT_EQ(GetSoldierVariants().emptyClip, nullptr);
    EXPECT_EQ(GetSoldierVariants().fiveWayBlend, nullptr);
    EXPECT_TRUE(GetSoldierVariants().shutdownStopsFiring);
    EXPECT_TRUE(GetSoldierVariants().easeMovementBlend);
    // An id of none stands for no silenced sound, where the campaign names one.
    EXPECT_TRUE(GetLevelObjectVariants().silentAnimPackSound.IsNone()) << "every sound plays";
    EXPECT_EQ(GetLevelObjectVariants().soldierBudget, nullptr);
    EXPECT_EQ(GetLevelObjectVariants().loadAmbientBank, nullptr);
}

// The level's shell object sets the credits flag (attribute 8); the level end
// reads it.
TEST(LevelEndCredits, TheFlagOfTheLevelDataIsRead) {
    // A reference to the settings the whole process shares, which is why the flag is saved first
    // and put back at the end. No program is registered here, so the test needs no fixture.
    DisplayShellSettings& d = GetLevelShell().Display();
    const std::int32_t kept = d.credits;
    d.credits = 0;
    EXPECT_FALSE(LevelWantsCredits());
    d.credits = 1;
    EXPECT_TRUE(LevelWantsCredits());
    d.credits = kept;
}

}  // namespace

namespace {

// The network front end is the multiplayer program's alone: spgame leaves
// every network slot empty, and its restart list and system stop halt the
// meter's counter where the match restarts and leaves its session.
TEST_F(ProgramVariantsTest, TheNetworkSlotsAreTheMultiplayerProgramsAlone) {
    RegisterMultiPlayerVariants();
    const ProgramVariants mp = GetProgramVariants();
    RegisterSinglePlayerVariants();
    const ProgramVariants sp = GetProgramVariants();
    // All the slots are joined into one condition, so a failure says that some slot is empty but
    // not which.
    EXPECT_TRUE(mp.installNetworkWirings && mp.networkStart && mp.networkStop && mp.networkUpdate &&
                mp.levelLoading && mp.levelReady && mp.leaveGame && mp.restartListBegin && mp.restartListEnd &&
                mp.shutdownPump);
    // Joined with or, so a single filled slot is enough to fail. The restart list's begin and
    // leaveGame are missing here because the campaign does fill them; they follow below.
    EXPECT_FALSE(sp.installNetworkWirings || sp.networkStart || sp.networkStop || sp.networkUpdate ||
                 sp.levelLoading || sp.levelReady || sp.restartListEnd || sp.shutdownPump);
    // These two are filled in both programs with different functions. Being different alone would
    // also hold for an empty campaign slot, so the checks for null below are needed too.
    EXPECT_NE(sp.restartListBegin, mp.restartListBegin);
    EXPECT_NE(sp.leaveGame, mp.leaveGame);
    EXPECT_NE(sp.restartListBegin, nullptr);
    EXPECT_NE(sp.leaveGame, nullptr);
    // The delayed aliases step by the program's clock in spgame only.
    EXPECT_EQ(mp.delayedAliasSeconds, nullptr);
    // The remaining slots are the reverse of the network ones: empty in the multiplayer program
    // and filled in the campaign.
    EXPECT_NE(sp.delayedAliasSeconds, nullptr);
    // So do the drift's difficulty factor and the death's help message.
    EXPECT_EQ(mp.aimDriftFactor, nullptr);
    EXPECT_NE(sp.aimDriftFactor, nullptr);
    EXPECT_EQ(mp.deathHelpMessage, nullptr);
    EXPECT_NE(sp.deathHelpMessage, nullptr);
}

}  // namespace
