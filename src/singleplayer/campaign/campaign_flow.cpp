#include "singleplayer/campaign/campaign_flow.h"

#include "singleplayer/campaign/campaign_tables.h"

#include "core/host_log.h"
#include "core/profile_block.h"
#include "core/settings_record.h"
#include "framework/level_load.h"
#include "framework/run_state.h"
#include "input/controller_input.h"
#include "render/fade.h"

namespace SinglePlayer {

namespace {

constexpr int kLeftWithBit0x1000 = 12;
constexpr int kLeftWithBit0x2000 = 18;
constexpr int kLastLevel = 38;
constexpr int kFadeOut = 1;

// File scope: the program's one flow, reached from fade callbacks.
CampaignServices g_services;

void OrProgress(unsigned bits) {
    if (SettingsRecord* r = GetSettingsRecord()) r->reserved56 |= bits;
}

void EndMovies() {
    g_controllerInput.ResetVibration(0, true);
    if (g_services.playPendingMovieB) g_services.playPendingMovieB();
    if (g_services.levelWantsCredits && g_services.levelWantsCredits() && g_services.playCredits)
        g_services.playCredits();
}

}  // namespace

CampaignServices& GetCampaignServices() { return g_services; }

unsigned CampaignDoneBits(int difficulty) {
    switch (difficulty) {
        case 0: return kProgressCampaignDone | 0xF;
        case 1: return kProgressCampaignDone | 0x30 | 0xF;
        case 2: return kProgressCampaignDone | 0x40 | 0x30 | 0xF;
        default: return kProgressCampaignDone;
    }
}

void RequestQuitAndLoadNextLevel(int nextLevel) {
    if (RunState & eRunNextLevelRequested) return;
    // A next level the boot program cannot take is not written into its record.
    if (nextLevel < 0 || nextLevel > kCampaignOver) {
        HostLog("campaign: next level %d is outside 0..39; refused\n", nextLevel);
        return;
    }
    const int current = GetCurrentLevel();
    SetPreviousLevel(current);
    if (current == kLeftWithBit0x1000)
        OrProgress(kProgressLeft12);
    else if (current == kLeftWithBit0x2000)
        OrProgress(kProgressLeft18);
    SetCurrentLevel(nextLevel);
    RunState |= eRunNextLevelRequested;
    StartFade(kFadeOut, 2.0f);
    SetFadeCallback(NextLevelFadeDone, kFadeOut);
}

void NextLevelFadeDone() {
    EndMovies();
    CheckpointClear();
    CheckpointRestore();
    LevelEndCleanup();
    // The next level is played by a later run of the program: what the
    // player has won so far is kept only on the card.
    LevelEndProgress(LevelEndPath::NextLevelInLaterRun);
    RunState |= eRunQuit;
}

void PlayCredits() {
    EndMovies();
    const int current = GetCurrentLevel();
    SetPreviousLevel(current);
    if (current == kLastLevel) OrProgress(CampaignDoneBits(GameDifficulty()));
    LevelEndCleanup();
    LevelEndProgress(LevelEndPath::Quit);
    SetCurrentLevel(-1);
    RunState |= eRunQuit;
}

void RunPendingEndAction() {
    if (RunState & eRunNextLevelRequested) return;
    const int next = CampaignNextInOrder(GetCurrentLevel());
    if (next >= 0) RequestQuitAndLoadNextLevel(next);
}

void EndLevelAtTrigger(int destination) {
    const int next = CampaignDestinationLevel(destination);
    if (next != 0) {
        RequestQuitAndLoadNextLevel(next);
        return;
    }
    // A plain quit, as RequestQuitLevel: one fade, into PlayCredits.
    if (RunState & eRunQuitRequested) return;
    RunState |= eRunQuitRequested;
    SetFadeCallback(PlayCredits, kFadeOut);
    StartFade(kFadeOut, 1.0f);
}

}  // namespace SinglePlayer
