#pragma once
// The memory-card screens: the save conversation that the level end runs
// when a level ends through the quit path. Each screen opens one card page
// over a still background, runs its own frame loop (pads, menus, drawing,
// clock, audio) until the player answers, and closes the pages again; the
// flow turns every card failure into a question to the player.

struct RwCamera;
struct SaveCard;

using McDrawBackground = void (*)(RwCamera* camera, void* argument);

// What the screen loops ask of the layers above.
struct McScreenServices {
    // A frame of the host begins and ends as the run loop's do (the pad
    // script and the host's frame count move on).
    void (*beginFrame)() = nullptr;
    void (*endFrame)() = nullptr;
    // True once the game has been asked to quit (the host's frame limit):
    // the pages close as if cancelled and the conversation ends unsaved.
    bool (*quitRequested)() = nullptr;
    // Drawn over the page of the frames shown while a save writes to the
    // card.
    void (*saveWarning)() = nullptr;
};
McScreenServices& GetMcScreenServices();
void SetMcScreenServices(const McScreenServices& services);

// The flow's outcomes.
enum : int { eMcSaved = 0, eMcNotSaved = 1 };

// The whole conversation; out = {outcome, 0}. slot: where the slot menu's
// cursor starts.
void MC_SaveFlow(int out[2], RwCamera* camera, SaveCard* card, int slot, McDrawBackground draw, void* drawArg);

// One frame of a screen loop.
// Without the grace flag the pad is not checked (the campaign's first
// half second of a screen).
void MC_ScreenMain(RwCamera* camera, McDrawBackground draw, void* drawArg, bool grace = true);
// Frames until the result word is set or no page is open (then 3).
void MC_RunScreen(int* result, RwCamera* camera, McDrawBackground draw, void* drawArg);

// The screens (answers as the conversation reads them).
int MC_ScreenCheck(RwCamera* camera, SaveCard* card, McDrawBackground draw, void* drawArg, int scan);
void MC_ScreenContinueWithoutSaving(int out[2], RwCamera* camera, SaveCard* card, int recheck, McDrawBackground draw,
                                    void* drawArg);
int MC_ScreenConfirmSave(RwCamera* camera, McDrawBackground draw, void* drawArg);
// name: the profile about to be overwritten (none: the settings record's).
int MC_ScreenOverwriteContinue(RwCamera* camera, McDrawBackground draw, void* drawArg, const char* name = nullptr);
int MC_ScreenDupProfiles(RwCamera* camera, McDrawBackground draw, void* drawArg);
int MC_ScreenDupNameEntered(RwCamera* camera, McDrawBackground draw, void* drawArg);
int MC_ScreenNoSpace(RwCamera* camera, int canCancel, McDrawBackground draw, void* drawArg);
int MC_ScreenNoCardContinueGame(RwCamera* camera, int canCancel, McDrawBackground draw, void* drawArg);
int MC_ScreenFormat(RwCamera* camera, SaveCard* card, int canCancel, McDrawBackground draw, void* drawArg);
int MC_ScreenCardChanged(RwCamera* camera, McDrawBackground draw, void* drawArg);
int MC_ScreenNoCardSave(RwCamera* camera, McDrawBackground draw, void* drawArg);
int MC_ScreenNoCardLoad(RwCamera* camera, McDrawBackground draw, void* drawArg);
int MC_ScreenDataRequired(RwCamera* camera, McDrawBackground draw, void* drawArg);
void MC_ScreenSave(int out[2], RwCamera* camera, SaveCard* card, int slot, int canCancel, int overwrite,
                   McDrawBackground draw, void* drawArg);
// Choosing a slot; out = {outcome, overwrite}. mode (McSlotMode): 0 and 1
// save, 2 load (no room check, no overwrite question, empty slots cannot be
// chosen), 3 a new game's save; the duplicate-name offer is for 0 and 1,
// and without a card only mode 0 asks whether to go on (2 and the others
// say so and answer 1).
void MC_SelectFlow(int out[2], RwCamera* camera, SaveCard* card, int mode, int slot, McDrawBackground draw,
                   void* drawArg);
// 0 when the save in use is still on the card (same time, same name in
// its slot); else 1.
int MC_ReadCardState(SaveCard* card);

// The flow's flags, kept for the whole run.
bool McContinueWithoutSaving();
bool McSaveDeclined();
// The program's start: no flag set, no card state seen.
void McScreensReset();
