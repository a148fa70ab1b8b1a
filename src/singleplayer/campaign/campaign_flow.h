#pragma once
// How a level of the campaign ends in the single-player program: a next
// level is written into the settings record (the host record) with the
// progress bits, the credits play when the level asks for them, and the run
// quits so that the program hands back to the boot program instead of
// loading the next level itself.

namespace SinglePlayer {

// Progress bits (settings record byte 56).
constexpr unsigned kProgressLeft12 = 0x1000;
constexpr unsigned kProgressLeft18 = 0x2000;
constexpr unsigned kProgressCampaignDone = 0x4000;

// What the flow asks of the layers above: the movies and whether the level
// data asked for the credits.
struct CampaignServices {
    void (*playPendingMovieB)() = nullptr;
    void (*playCredits)() = nullptr;
    bool (*levelWantsCredits)() = nullptr;
};
CampaignServices& GetCampaignServices();

// Unless a next level is pending: keeps the current level as the previous
// one, sets the progress bit of levels 12 and 18, writes the next level,
// and fades out over 2 s into NextLevelFadeDone.
void RequestQuitAndLoadNextLevel(int nextLevel);
void NextLevelFadeDone();
// The fade end of a plain quit.
void PlayCredits();
// A pending end-of-level action: the next level of the order table.
void RunPendingEndAction();
// The player used an enabled end-level trigger with this destination.
void EndLevelAtTrigger(int destination);
// The bits a quit of the last level (38) adds at this difficulty.
unsigned CampaignDoneBits(int difficulty);

}  // namespace SinglePlayer
