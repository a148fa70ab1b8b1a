// The single-player program's table: its own forms from src/singleplayer
// and its constants.

#include "game/program_variants.h"

#include "game/game_main.h"
#include "actors/player/player_entity.h"
#include "framework/game_clock.h"
#include "game/iop_modules.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "shell/menus.h"
#include "world/entity/level_globals.h"
#include "shell/movies.h"
#include "singleplayer/campaign/campaign_flow.h"
#include "singleplayer/campaign/campaign_tables.h"
#include "singleplayer/campaign/cpu_time_meter.h"
#include "singleplayer/campaign/death_fade.h"
#include "singleplayer/difficulty/difficulty_scaling.h"
#include "singleplayer/controls/single_player_control_sets.h"
#include "singleplayer/entities/entity_forms.h"
#include "singleplayer/entities/ground_follow.h"
#include "singleplayer/entities/tunnel_check.h"
#include "singleplayer/hud/campaign_hud_form.h"
#include "singleplayer/movie/bink_movie_layer.h"
#include "singleplayer/levelobjects/level_object_forms.h"
#include "singleplayer/natives/single_player_natives.h"
#include "singleplayer/pause/pause_update.h"
#include "singleplayer/player/player_lean.h"
#include "singleplayer/player/player_trigger_forms.h"
#include "singleplayer/soldiers/soldier_forms.h"
#include "singleplayer/startup/host_record.h"

namespace {

// File scope: the program's one movie layer.
BinkMovieLayer g_movieLayer;

// The level end's system restart: the program hands back instead of
// starting the next level itself.
void SinglePlayerRestartGameSystem() {
    // The stop comes first, so the hand-back is called only once StopSystem has returned.
    StopSystem();
    SinglePlayer::HostHandBack();
}

}  // namespace

// Starts from a default table, so slots not named here, such as networkStart, networkUpdate and
// shutdownPump, stay null and their steps are skipped. Besides the table it fills the campaign and
// pause services directly; those do not wait for ApplyProgramVariants.
void RegisterSinglePlayerVariants() {
    ProgramVariants v;
    v.program = "spgame";
    v.startIop = StartIopWithoutReboot;
    v.stopIop = StopIopModules;
    v.profileDefaults = SinglePlayer::ProfileDefaults;
    v.requestQuitAndLoadNextLevel = SinglePlayer::RequestQuitAndLoadNextLevel;
    v.endLevelAtTrigger = SinglePlayer::EndLevelAtTrigger;
    v.runPendingEndAction = SinglePlayer::RunPendingEndAction;
    v.restartGameSystem = SinglePlayerRestartGameSystem;
    // The slot takes no arguments, so the lambda supplies the frame time, read at each call and
    // not at registration.
    v.pauseUpdate = [] { SinglePlayer::PauseUpdate(FrameTime); };
    v.levelLoaded = SinglePlayer::CpuTimeMeterEnable;
    v.frameMeter = SinglePlayer::CpuTimeMeterTick;
    // The table keeps only the pointer; the layer is at file scope so that it outlives this
    // function.
    v.movieLayer = &g_movieLayer;
    v.renderMenusOverTexts = MenuRender;
    v.playerBulletDamageFactor = SinglePlayer::PlayerBulletDamageFactor;
    v.npcDamageFactor = SinglePlayer::NpcDamageFactor;
    v.aimDriftFactor = SinglePlayer::AimDriftFactor;
    v.respawnLocalPlayer = SinglePlayer::DeathFadeDone;
    v.deathHelpMessage = SinglePlayer::DeathHelpMessage;
    // No network: the restart list and the system stop halt the meter's
    // counter where the match restarts and leaves its session.
    v.restartListBegin = SinglePlayer::CpuTimeMeterStop;
    v.leaveGame = SinglePlayer::CpuTimeMeterStop;
    v.delayedAliasSeconds = SinglePlayer::DelayedAliasSeconds;
    // The count must match the array, since the table carries no other sign of where the names
    // end.
    v.levelNames = kCampaignLevelNames;
    v.levelCount = kCampaignLevels;
    // Saves reach the campaign's end (39), not the match list's 8.
    v.profileHighestLevel = kCampaignLevels;
    // Together 40 against the default 128 (32, 32 and 64). All three entries need setting, or the
    // default stays in the one left out.
    v.maneuverPools[0] = 5;
    v.maneuverPools[1] = 15;
    v.maneuverPools[2] = 20;
    v.nativeVariants = SinglePlayer::kNativeVariants;
    v.nativeVariantCount = SinglePlayer::kNativeVariantCount;
    v.buildControlSets = SinglePlayer::BuildControlSets;
    // With four layers and refusal on, a push onto a full queue is turned away and the running
    // layers stay. The default form has twelve and drops the oldest instead.
    v.animLayerQueue = 4;
    v.animQueueRefusesWhenFull = true;
    v.animPropEventToEverySlot = false;
    v.animRootStepWithoutOutput = true;
    v.entityFrameScan = SinglePlayer::FrameScan;
    v.entityPropPickUpEvent = SinglePlayer::PropPickUpEvent;
    v.entityPoolChoice = SinglePlayer::ChoosePools;
    v.entityFollowGround = SinglePlayer::FollowGround;
    v.entityStopAtWall = SinglePlayer::StopAtWall;
    v.entityAnimationSeconds = SinglePlayer::AnimationSeconds;
    v.playerTriggerEvents = SinglePlayer::PlayerTriggerEvents;
    v.carriedLoadout = SinglePlayer::CarriedLoadout;
    v.playerLean = SinglePlayer::LeanWithView;
    v.playerNearestInCone = SinglePlayer::FindNearestInCone;
    v.soldierGrenadeEvent = SinglePlayer::GrenadeEvent;
    v.npcFireStep = SinglePlayer::FireStep;
    v.npcEmptyClip = SinglePlayer::EmptyClip;
    v.soldierFiveWayBlend = SinglePlayer::FiveWayBlend;
    // Both soldier flags default to true, so leaving either line out would give single player the
    // match's behaviour.
    v.soldierShutdownStopsFiring = false;
    v.soldierEasesMovementBlend = false;
    // The pair is split into first and second in the order ApplyProgramVariants joins them again;
    // swapping them would name a different sound.
    v.silentAnimPackSound[0] = SinglePlayer::kSilentAnimPackSound.first;
    v.silentAnimPackSound[1] = SinglePlayer::kSilentAnimPackSound.second;
    v.soldierBudget = SinglePlayer::SoldierBudget;
    v.loadAmbientBank = SinglePlayer::LoadAmbientBank;
    // Only the address is stored, so the form must live as long as the table and the HUD that
    // reads it.
    v.hudForm = &SinglePlayer::CampaignHudForm();
    v.objectiveTexts = true;
    v.campaignMenus = true;
    // Captures nothing, as a plain function pointer requires; the display manager is fetched at
    // each loading step, so registration does not touch it.
    v.loadingTitle = [](int steps) { DisplayManager::Get().ShowTitleText(steps); };
    // Replaces the whole table, including anything registered before. It has to happen before
    // ApplyProgramVariants reads the slots.
    GetProgramVariants() = v;
    SinglePlayer::CampaignServices& campaign = SinglePlayer::GetCampaignServices();
    campaign.playPendingMovieB = PlayPendingMovieB;
    // Binds the film's name and playback arguments here, so the campaign flow can ask for the
    // credits without knowing them.
    campaign.playCredits = [] { PlayMovie("Credits.bik", nullptr, 1, 0); };
    campaign.levelWantsCredits = LevelWantsCredits;
    SinglePlayer::PauseServices& pause = SinglePlayer::GetPauseServices();
    pause.playerBlocksPause = [] {
        // Looked up at each pause attempt, since the entity in this slot can be absent. An empty
        // slot or an entity that is not a player does not block the pause.
        GameEntity* e = LevelGlobalGet(0);
        PlayerEntity* p = e ? e->AsPlayerEntity() : nullptr;
        if (!p) return false;
        // Either condition blocks the pause: a camera in mode 1, or no health left. A fraction of
        // 0 blocks, 0.01 does not. The camera pointer is tested before its mode, and a player
        // without a camera entity still gets the health test.
        return (p->m_cameraEntity && p->m_cameraEntity->Mode() == 1) || p->GetHealthFraction() <= 0.0f;
    };
    pause.hudPause = [](bool paused) {
        // With no HUD present the call does nothing, so pausing works before one exists or after
        // it is gone.
        if (Hud* hud = DisplayManager::Get().GetHud()) {
            if (paused)
                hud->Pause();
            else
                hud->Unpause();
        }
    };
    pause.closeMenus = MenuCloseAll;
}
