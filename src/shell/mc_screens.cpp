/*
 * Runs the conversation with the player about the memory card: checking, formatting, choosing a
 * slot and saving. Ask opens a page, runs frames through MC_ScreenMain until there is an answer,
 * closes the pages and returns the code. The larger flows are loops that read the card's state,
 * ask, and either answer through out or start again; they block until then, so they test Stopping
 * to end on a quit or a refused page. File-scope flags carry earlier answers from call to call. In
 * these flows state 0 is a usable card, -2 a changed one and -4 an unformatted one.
 */
#include "shell/mc_screens.h"

#include "audio/audio_layer.h"
#include "core/host_log.h"
#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/game_clock.h"
#include "input/controller_input.h"
#include "platform/kernel/clock_source.h"
#include "platform/kernel/timers.h"
#include "platform/rw/rw_camera.h"
#include "shell/mc_pages.h"
#include "shell/menus.h"
#include "shell/save_manager.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::int32_t kMcGraceMs = 500;

// File scope: a hook table installed once at start-up.
McScreenServices g_services;

// File scope: the card screens are free functions over one conversation with the card.
// The flow flags: the checking screen shows once per card state, and an
// answer to go on without saving holds until a checking screen is shown.
bool g_continueWithoutSaving = false;
// Change this through SetDeclined, which keeps the save manager's block in step with it.
bool g_saveDeclined = false;
bool g_checkDone = false;
int g_lastCardState = 0;
// A page that would not open: the conversation cannot go on.
bool g_pageRefused = false;
// A save writes to the card: its frames carry the warning.
bool g_saving = false;

struct Screen {
    RwCamera* camera;
    McDrawBackground draw;
    void* drawArg;
};

// The save manager lists no profiles while the player has declined to save
// over damaged data.
void SetDeclined(bool declined) {
    g_saveDeclined = declined;
    MC_SetAccessBlocked(declined);
}

// The next vertical blank, with the timers' interrupts it brings.
void WaitVBlank() {
    ClockSourceWaitVBlank();
    TimerPoll();
}

bool QuitAsked() { return g_services.quitRequested && g_services.quitRequested(); }
// The conversation ends unsaved: the game quits, or its pages cannot open.
bool Stopping() { return g_pageRefused || QuitAsked(); }

void BeginFrame() {
    if (g_services.beginFrame) g_services.beginFrame();
}
void EndFrame() {
    if (g_services.endFrame) g_services.endFrame();
}

// Draws the top page over the background and shows it at the next vertical
// blank; then the clock and the sound move on as after a frame of the game.
void DrawFrame(const Screen& s) {
    // Without a camera the frame still waits for a vertical blank, so the loops keep their pace
    // and the clock and sound are still served.
    if (s.camera) {
        static const RwRGBA kBlack{0, 0, 0, 255};
        RwCameraClear(s.camera, &kBlack, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (RwCameraBeginUpdate(s.camera)) {
            if (s.draw) s.draw(s.camera, s.drawArg);
            MenuRender(s.camera);
            if (g_saving && g_services.saveWarning) g_services.saveWarning();
            RwCameraEndUpdate(s.camera);
        }
        RwCameraShowRaster(s.camera, nullptr, rwRASTERFLIPWAITVSYNC);
    } else {
        WaitVBlank();
    }
    GameClockUpdate();
    AudioService();
    AudioService();
    GameClockEndFrame();
}

// A wait of the clock's milliseconds, frame by frame, showing what stands.
void Wait(int ms) {
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 it is 32
    // ms. Nothing is drawn, so the last frame stays up, and a quit cuts the wait short.
    const std::uint32_t start = ReadClock();
    while (static_cast<std::int32_t>(ReadClock() - start) < ms && !QuitAsked()) {
        BeginFrame();
        WaitVBlank();
        EndFrame();
    }
}

// The match checks the pad at once; the campaign half a second after the
// screen began.
bool GraceOver(std::uint32_t start) {
    return !MenuCampaignForms() || static_cast<std::int32_t>(ReadClock() - start) >= kMcGraceMs;
}

// Takes the match's key, which MenuCardKey turns into the one to open. A refusal is remembered in
// g_pageRefused, so the loops end through Stopping instead of asking for the same page again.
bool Open(int key, void* argument) {
    if (MenuOpenPage(MenuCardKey(key), argument)) {
        HostLog("memory card: page %d %s\n", MenuCardKey(key), McPageTag(key, argument));
        return true;
    }
    HostLog("memory card: page %d cannot open; the save is given up\n", key);
    g_pageRefused = true;
    return false;
}

// Opens a page, runs it until answered and closes the pages; 3 when the
// pages were closed from outside.
int Ask(const Screen& s, int key, int canCancel = 0, int overwrite = 0, const char* name = nullptr) {
    MCPageArgs args;
    args.canCancel = canCancel;
    args.overwrite = overwrite;
    args.name = name;
    if (!Open(key, &args)) return eMcAnswerCancel;
    MC_RunScreen(&args.result, s.camera, s.draw, s.drawArg);
    // Closing before the return matters, because the page points at args, which ends with this
    // call.
    MenuCloseAll();
    return args.result;
}

// A busy page: open, one menu step, two frames drawn; the caller then does
// the card operation and closes the pages.
bool ShowBusy(const Screen& s, int key, void* argument) {
    if (!Open(key, argument)) return false;
    // No frame is drawn during the card operation itself, so the page has to be on the screen
    // before the caller starts it.
    MenuUpdate();
    for (int i = 0; i < 2; ++i) {
        BeginFrame();
        DrawFrame(s);
        EndFrame();
    }
    return true;
}

bool SameSaveTime(const SaveTime& a, const SaveTime& b) {
    return std::memcmp(a.dateTime, b.dateTime, sizeof a.dateTime) == 0 && a.value == b.value;
}

bool NameIs(const char* name, const char* wanted) { return std::strncmp(name, wanted, kProfileNameBytes) == 0; }

// The first valid slot (other than `except`) that holds the record's
// profile name, -1 when none: a free slot's empty name matches nothing.
int SlotWithRecordName(SaveCard* card, int except) {
    // MC_ScreenSave excepts the slot it is about to write, so saving over one's own profile is no
    // duplicate; -1 excepts no slot.
    const SettingsRecord* r = GetSettingsRecord();
    if (!r) return -1;
    int status[kProfileSlots] = {eMcSlotMissing, eMcSlotMissing, eMcSlotMissing, eMcSlotMissing};
    char names[kProfileSlots][kProfileNameBytes] = {};
    MC_LoadProfiles(card, status, names);
    for (int s = 0; s < kProfileSlots; ++s)
        if (s != except && status[s] == eMcSlotValid && NameIs(names[s], r->profileName)) return s;
    return -1;
}

// The name of the profile in a slot ("" for none).
void SlotName(SaveCard* card, int slot, char (&out)[kProfileNameBytes + 1]) {
    // Nothing is written for a slot without a valid profile, and the last byte is not touched at
    // all, so the caller must pass out zeroed.
    int status[kProfileSlots] = {eMcSlotMissing, eMcSlotMissing, eMcSlotMissing, eMcSlotMissing};
    char names[kProfileSlots][kProfileNameBytes] = {};
    MC_LoadProfiles(card, status, names);
    if (slot >= 0 && slot < kProfileSlots && status[slot] == eMcSlotValid)
        std::memcpy(out, names[slot], kProfileNameBytes);
}

int RecordSlot() {
    const SettingsRecord* r = GetSettingsRecord();
    return r ? r->saveSlot : 0;
}

// The record carries the slot from the selection to MC_SaveFlow, which reads it back with
// RecordSlot.
void SetRecordSlot(int slot) {
    if (SettingsRecord* r = GetSettingsRecord()) r->saveSlot = slot;
}

// Outcomes of the save and selection flows: 0 done or go ahead, 1 go on without saving, 3
// cancelled, 4 the card changed, with -2 as the second value. After a selection the second value
// tells whether a profile is overwritten.
void Answer(int out[2], int outcome, int second) {
    out[0] = outcome;
    out[1] = second;
}

// After "go on without saving?" was asked from an error screen: true when
// the screen has its answer in out; false to try again.
bool ContinueWithoutSavingAnswered(int out[2], const Screen& s, SaveCard* card) {
    // The question's codes differ from a screen's outcomes: its 0 means yes, go on unsaved, and
    // becomes outcome 1 here. Its 1 means no and gives false, so the caller's loop starts again.
    int answer[2] = {1, 0};
    MC_ScreenContinueWithoutSaving(answer, s.camera, card, 0, s.draw, s.drawArg);
    if (answer[0] == 0) {
        Answer(out, 1, 0);
        return true;
    }
    if (answer[0] == 4) {
        Answer(out, 4, -2);
        return true;
    }
    return false;
}

}  // namespace

McScreenServices& GetMcScreenServices() { return g_services; }
void SetMcScreenServices(const McScreenServices& services) { g_services = services; }

bool McContinueWithoutSaving() { return g_continueWithoutSaving; }
bool McSaveDeclined() { return g_saveDeclined; }

// Forgets the earlier answers and the last card state, so the next check shows its screen again.
// The installed hooks stay.
void McScreensReset() {
    g_continueWithoutSaving = false;
    SetDeclined(false);
    g_checkDone = false;
    g_lastCardState = 0;
    g_pageRefused = false;
    g_saving = false;
}

void MC_ScreenMain(RwCamera* camera, McDrawBackground draw, void* drawArg, bool grace) {
    BeginFrame();
    g_controllerInput.Update();
    const int top = MenuTopPageKey();
    const int notice = MenuCardKey(kMcPageNoController);
    if (!grace) {
        // The campaign lets a screen stand half a second before it asks for the pad.
    } else if (!PadPresent && top != notice) {
        // Testing the top key keeps the notice from being opened again on each frame that the pad
        // is away.
        MenuOpenPage(notice, nullptr);
    } else if (PadPresent && top == notice) {
        MenuClosePage(notice, 1);
    }
    MenuUpdate();
    DrawFrame(Screen{camera, draw, drawArg});
    EndFrame();
}

// *result must be 0 on entry, the code for waiting; any other value returns at once. An empty page
// stack also ends the loop and becomes Cancel, so the caller never gets 0 back. Closing the page
// after an answer is left to the caller.
void MC_RunScreen(int* result, RwCamera* camera, McDrawBackground draw, void* drawArg) {
    const std::uint32_t start = ReadClock();
    while (*result == 0 && MenuDepth() > 0) {
        MC_ScreenMain(camera, draw, drawArg, GraceOver(start));
        // The host's quit closes the pages: the answer is Cancel.
        if (QuitAsked()) MenuCloseAll();
    }
    if (*result == 0) *result = eMcAnswerCancel;
}

// Returns the card's state and shows the checking screen when that state is new; a state already
// checked, or a null camera, returns at once. -6 means that damaged data was found and the player
// chose to go on without saving.
int MC_ScreenCheck(RwCamera* camera, SaveCard* card, McDrawBackground draw, void* drawArg, int scan) {
    int state = MC_CheckCard(card);
    if (!camera) return state;
    if (state == -2 || state != g_lastCardState) g_checkDone = false;
    if (g_checkDone) return state;
    g_lastCardState = state;
    const Screen s{camera, draw, drawArg};
    for (;;) {
        SetDeclined(false);
        if (!ShowBusy(s, kMcPageChecking, nullptr)) return state;
        Wait(1000);
        // A -2 is kept, since the caller has to learn of the change; other states are read afresh
        // after the wait.
        if (state != -2) state = MC_CheckCard(card);
        g_continueWithoutSaving = false;
        g_checkDone = true;
        int scanned = 0;
        // The slot scan takes the place of a second wait; without a scan the screen stands for two
        // seconds in all.
        if ((state != 0 && state != -2) || !scan) {
            Wait(1000);
        } else {
            scanned = MC_ScanSlots(card);
        }
        MenuCloseAll();
        if ((scanned != 2 && scanned != 3) || Stopping()) return state;
        // Damaged data: say so, then ask whether to go on without saving.
        Ask(s, kMcPageCorrupted);
        int answer[2] = {1, 0};
        MC_ScreenContinueWithoutSaving(answer, camera, card, 0, draw, drawArg);
        if (answer[0] == 0) {
            // With -6 remembered, the next check that reads another state shows the checking
            // screen again, and that lifts the block.
            g_lastCardState = -6;
            SetDeclined(true);
            g_continueWithoutSaving = true;
            return -6;
        }
        if (Stopping()) return state;
        // The player did not agree to go on unsaved, so the check repeats. The 0 makes the next
        // round read the card afresh, which a kept -2 would prevent.
        state = 0;
    }
}

// out[0] is 0 to go on without saving, 1 not to, and 4 with -2 when recheck finds the card
// changed. Once the player has agreed, later calls show a notice in place of the question and
// answer 0 again.
void MC_ScreenContinueWithoutSaving(int out[2], RwCamera* camera, SaveCard* card, int recheck, McDrawBackground draw,
                                    void* drawArg) {
    const Screen s{camera, draw, drawArg};
    if (g_continueWithoutSaving) {
        Ask(s, kMcPageNoCardSave);
        Answer(out, 0, 0);
        return;
    }
    const int answer = Ask(s, kMcPageContinueWOSaving);
    // The card is read after the answer, so a swap while the page stood overrides whatever was
    // said, and the flag stays false.
    if (recheck && MC_CheckCard(card) == -2) {
        Ask(s, kMcPageCardChanged);
        Answer(out, 4, -2);
        return;
    }
    g_continueWithoutSaving = answer == eMcAnswerYes;
    Answer(out, g_continueWithoutSaving ? 0 : 1, 0);
}

// 0 means yes. A no and pages closed from outside both give 1, so a quit never counts as consent.
int MC_ScreenConfirmSave(RwCamera* camera, McDrawBackground draw, void* drawArg) {
    return Ask(Screen{camera, draw, drawArg}, kMcPageConfirmSave) == eMcAnswerYes ? 0 : 1;
}

int MC_ScreenOverwriteContinue(RwCamera* camera, McDrawBackground draw, void* drawArg, const char* name) {
    return Ask(Screen{camera, draw, drawArg}, kMcPageOverwriteContinue, 0, 0, name) == eMcAnswerYes ? 0 : 1;
}

int MC_ScreenDupProfiles(RwCamera* camera, McDrawBackground draw, void* drawArg) {
    return Ask(Screen{camera, draw, drawArg}, kMcPageDupProfiles) == eMcAnswerYes ? 0 : 3;
}

// Returns the raw answer code, as the other pages with just an OK do: 1 for OK, 3 when the pages
// were closed from outside.
int MC_ScreenDupNameEntered(RwCamera* camera, McDrawBackground draw, void* drawArg) {
    return Ask(Screen{camera, draw, drawArg}, kMcPageDupNameEntered);
}

// Turns answer codes into the outcomes the flows test: Yes becomes 1, go on without the card;
// Retry, code 4, becomes 2, look again; anything else becomes 3, cancelled.
int MC_ScreenNoSpace(RwCamera* camera, int canCancel, McDrawBackground draw, void* drawArg) {
    const int answer = Ask(Screen{camera, draw, drawArg}, kMcPageNoSpace, canCancel);
    return answer == eMcAnswerYes ? 1 : answer == eMcAnswerRetry ? 2 : 3;
}

// Gives the same outcomes as MC_ScreenNoSpace. An earlier agreement to go on without saving
// answers 1 with no page shown.
int MC_ScreenNoCardContinueGame(RwCamera* camera, int canCancel, McDrawBackground draw, void* drawArg) {
    if (g_continueWithoutSaving) return 1;
    const int answer = Ask(Screen{camera, draw, drawArg}, kMcPageNoCardSaveContinueGame, canCancel);
    return answer == eMcAnswerYes ? 1 : answer == eMcAnswerRetry ? 2 : 3;
}

int MC_ScreenCardChanged(RwCamera* camera, McDrawBackground draw, void* drawArg) {
    return Ask(Screen{camera, draw, drawArg}, kMcPageCardChanged);
}

int MC_ScreenNoCardSave(RwCamera* camera, McDrawBackground draw, void* drawArg) {
    return Ask(Screen{camera, draw, drawArg}, kMcPageNoCardSave);
}

int MC_ScreenNoCardLoad(RwCamera* camera, McDrawBackground draw, void* drawArg) {
    return Ask(Screen{camera, draw, drawArg}, kMcPageNoCardLoad);
}

int MC_ScreenDataRequired(RwCamera* camera, McDrawBackground draw, void* drawArg) {
    return Ask(Screen{camera, draw, drawArg}, kMcPageDataRequired);
}

// Returns 0 when formatted, 1 to go on without formatting, 2 to look at the card again and 3 when
// cancelled or stopped.
int MC_ScreenFormat(RwCamera* camera, SaveCard* card, int canCancel, McDrawBackground draw, void* drawArg) {
    const Screen s{camera, draw, drawArg};
    const int answer = Ask(s, kMcPageUnformatted, canCancel);
    if (answer == eMcAnswerRetry) return 2;
    if (answer == eMcAnswerNo) {
        // Clearing the flag makes the caller's next question about going on unsaved a real one
        // instead of the mere notice.
        g_continueWithoutSaving = false;
        return 1;
    }
    if (answer != eMcAnswerYes) {
        g_continueWithoutSaving = false;
        return 3;
    }
    // The card must still be the unformatted one that was asked about.
    auto stillUnformatted = [&] {
        // Any state but -4 gives up the formatting, so a card put in meanwhile is not erased on
        // the strength of an answer about another.
        const int state = MC_CheckCard(card);
        if (state == -2) Ask(s, kMcPageCardChanged);
        return state == -4;
    };
    if (!stillUnformatted()) return 2;
    if (Ask(s, kMcPageConfirmFormat) != eMcAnswerYes) return 1;
    for (;;) {
        if (Stopping()) return 3;
        // Tested again here because the card can be swapped while the confirmation or the failure
        // page stands.
        if (!stillUnformatted()) return 2;
        if (!ShowBusy(s, kMcPageFormatting, nullptr)) return 3;
        const bool formatted = MC_FormatCard(card);
        MenuCloseAll();
        if (formatted) {
            Ask(s, kMcPageFormatOK);
            return 0;
        }
        // A quit comes back as Cancel, matches neither test below, and is caught by Stopping at
        // the top of the loop.
        const int again = Ask(s, kMcPageFormatFailed);
        if (again == eMcAnswerYes) return 1;
        if (again == eMcAnswerNo) return 2;
        // Retry formats again without asking for confirmation.
    }
}

// Saves into slot and leaves the outcome in out. Each round starts with the card's state, so a
// retry, a fresh format or a no to going on unsaved simply runs the loop again.
void MC_ScreenSave(int out[2], RwCamera* camera, SaveCard* card, int slot, int canCancel, int overwrite,
                   McDrawBackground draw, void* drawArg) {
    const Screen s{camera, draw, drawArg};
    // After the player has declined, nothing is written and the outcome is 1, unless a changed
    // card calls for a new check.
    if (g_saveDeclined && MC_CheckCard(card) != -2) {
        Answer(out, 1, 0);
        return;
    }
    for (;;) {
        if (Stopping()) {
            Answer(out, 3, 0);
            return;
        }
        const int state = MC_ScreenCheck(camera, card, draw, drawArg, 0);
        if (state == -2) {
            Ask(s, kMcPageCardChanged);
            Answer(out, 4, -2);
            return;
        }
        if (state == 0) {
            // Room and a duplicate name are settled before the busy page opens, so nothing is left
            // to ask once the write begins.
            if (!MC_HasRoom(card)) {
                const int room = MC_ScreenNoSpace(camera, canCancel, draw, drawArg);
                if (room == 3) {
                    Answer(out, 3, 0);
                    return;
                }
                if (room == 2 || !ContinueWithoutSavingAnswered(out, s, card)) continue;
                return;
            }
            if (SlotWithRecordName(card, slot) >= 0) {
                Ask(s, kMcPageDupNameEntered);
                Answer(out, 3, 0);
                return;
            }
            // Set before ShowBusy so that its two frames already carry the warning, and cleared on
            // both ways out, or later pages would show it too.
            g_saving = true;
            if (!ShowBusy(s, kMcPageSaving, overwrite ? reinterpret_cast<void*>(std::intptr_t{1}) : nullptr)) {
                g_saving = false;
                Answer(out, 3, 0);
                return;
            }
            const int saved = MC_SaveProfile(card, slot);
            g_saving = false;
            MenuCloseAll();
            if (saved == 0) {
                Ask(s, kMcPageSaveOK, 0, overwrite);
                Answer(out, 0, 0);
                return;
            }
            HostLog("memory card: the save into slot %d failed (%d)\n", slot, saved);
            // Retry runs the whole loop again, card check included, rather than just the write.
            const int failed = Ask(s, kMcPageSaveFailed, canCancel, overwrite);
            if (failed == eMcAnswerCancel) {
                Answer(out, 3, 0);
                return;
            }
            if (failed == eMcAnswerYes && ContinueWithoutSavingAnswered(out, s, card)) return;
            continue;
        }
        // States other than 0, -2 and -4 are treated as no card. After a format (0) or a retry (2)
        // the loop reads the state again, and the save goes ahead once it is 0.
        const int answer = state == -4 ? MC_ScreenFormat(camera, card, canCancel, draw, drawArg)
                                       : MC_ScreenNoCardContinueGame(camera, canCancel, draw, drawArg);
        if (answer == 3) {
            Answer(out, 3, 0);
            return;
        }
        if (answer == 1 && ContinueWithoutSavingAnswered(out, s, card)) return;
    }
}

namespace {

// A save of this profile that the card no longer shows as the one in use:
// offers its slot again. True when that answered.
bool OfferRecordSlotAgain(int out[2], const Screen& s, SaveCard* card, int mode) {
    // Equal save times mean that the card still holds the save in use, so there is nothing to
    // offer; loading and creating a new profile are left out as well.
    const SettingsRecord* record = GetSettingsRecord();
    if ((mode != eMcSlotSave && mode != eMcSlotSaveToo) || !record ||
        SameSaveTime(MC_ReadSaveTime(card), record->saveTime))
        return false;
    const int found = SlotWithRecordName(card, -1);
    if (found < 0) return false;
    if (MC_ScreenDupProfiles(s.camera, s.draw, s.drawArg) != 0 ||
        MC_ScreenOverwriteContinue(s.camera, s.draw, s.drawArg) != 0) {
        Answer(out, 3, 0);
        return true;
    }
    SetRecordSlot(found);
    Answer(out, 0, 1);
    return true;
}

// The slot menu until a slot is chosen (and an occupied one's overwrite
// confirmed) or the menu is cancelled: true when that answered. False when
// the card's poll ended the menu, with the card's state in cardState.
bool ChooseSlot(int out[2], const Screen& s, SaveCard* card, int mode, int slot, MCSlotLine* lines,
                int& cardState) {
    const bool loading = mode == eMcSlotLoad;
    for (;;) {
        // Each round has new arguments with nothing chosen, state 0 and refresh set, so the menu
        // reads the names again after a declined overwrite.
        MCSlotMenuArgs args;
        args.card = card;
        args.mode = mode;
        args.lines = lines;
        args.highlighted = slot;
        if (!Open(kMcPageSelectSlot, &args)) {
            Answer(out, 3, 0);
            return true;
        }
        const std::uint32_t start = ReadClock();
        // The menu's per-frame poll writes cardState, so a card that is pulled out ends the wait
        // without any input from the player.
        while (args.chosen < 0 && args.result == 0 && args.cardState == 0 && MenuDepth() > 0) {
            MC_ScreenMain(s.camera, s.draw, s.drawArg, GraceOver(start));
            if (QuitAsked()) MenuCloseAll();
        }
        // Worked out before MenuCloseAll empties the stack; afterwards a menu closed from outside
        // would look the same as one ended by the poll.
        const int result = args.chosen < 0 && args.result == 0 && MenuDepth() == 0 ? eMcAnswerCancel : args.result;
        MenuCloseAll();
        if (result == eMcAnswerCancel) {
            Answer(out, 3, 0);
            return true;
        }
        if (args.chosen < 0) {
            // The poll ended the menu: the card changed or went.
            cardState = args.cardState;
            return false;
        }
        int overwrite = 0;
        // Loading overwrites nothing and an empty slot has nothing to lose, so neither is
        // confirmed. The page names the profile in the slot, not the player's own.
        if (!args.chosenEmpty && !loading) {
            char name[kProfileNameBytes + 1] = {};
            SlotName(card, args.chosen, name);
            if (MC_ScreenOverwriteContinue(s.camera, s.draw, s.drawArg, name) != 0) {
                // A quit also reads as a no, so it is told apart here; a real no goes back to the
                // menu.
                if (Stopping()) {
                    Answer(out, 3, 0);
                    return true;
                }
                continue;
            }
            overwrite = 1;
        }
        SetRecordSlot(args.chosen);
        Answer(out, 0, overwrite);
        return true;
    }
}

}  // namespace

// Settles where to save or load: out[0] is 0 to go ahead with the record's slot, 1 to go on
// without the card and 3 when cancelled.
void MC_SelectFlow(int out[2], RwCamera* camera, SaveCard* card, int mode, int slot, McDrawBackground draw,
                   void* drawArg) {
    const Screen s{camera, draw, drawArg};
    // These say where the next round gets the card's state: first runs the full check with a slot
    // scan, screened the checking screen without one, and carried reuses a state already read.
    // With none set the card is simply read.
    bool first = true, screened = false, carried = false;
    int carriedState = 0;
    MCSlotLine lines[kProfileSlots];
    for (;;) {
        if (Stopping()) {
            Answer(out, 3, 0);
            return;
        }
        int state;
        if (first) {
            first = false;
            state = MC_ScreenCheck(camera, card, draw, drawArg, 1);
            if (state == -6) {
                Answer(out, 1, 0);
                return;
            }
        } else if (screened) {
            screened = false;
            state = MC_ScreenCheck(camera, card, draw, drawArg, 0);
        } else if (carried) {
            carried = false;
            state = carriedState;
        } else {
            state = MC_CheckCard(card);
        }
        if (state == -2) {
            Ask(s, kMcPageCardChanged);
            screened = true;
            continue;
        }
        if (state == -4) {
            const int formatted = MC_ScreenFormat(camera, card, 1, draw, drawArg);
            // A freshly formatted card skips the slot menu: the record's slot stays as it is and
            // nothing is overwritten.
            if (formatted == 0) {
                Answer(out, 0, 0);
                return;
            }
            if (formatted == 3) {
                Answer(out, 3, 0);
                return;
            }
            if (formatted == 1 && ContinueWithoutSavingAnswered(out, s, card)) return;
            continue;
        }
        if (state != 0 && mode != eMcSlotSave) {
            // Loading, or a save outside the level's end: no card only says
            // so, and the player goes on without it.
            const int said = mode == eMcSlotLoad ? MC_ScreenNoCardLoad(camera, draw, drawArg)
                                                 : MC_ScreenNoCardSave(camera, draw, drawArg);
            Answer(out, said == eMcAnswerCancel ? 3 : 1, 0);
            return;
        }
        if (state != 0) {
            // What is left is a save in mode eMcSlotSave with no card. Here the player may put one
            // in and retry, so the loop goes round until an answer settles it.
            const int answer = MC_ScreenNoCardContinueGame(camera, 1, draw, drawArg);
            if (answer == 3) {
                Answer(out, 3, 0);
                return;
            }
            if (answer == 1) {
                int cws[2] = {1, 0};
                MC_ScreenContinueWithoutSaving(cws, camera, card, 0, draw, drawArg);
                if (cws[0] == 0) {
                    Answer(out, 1, 0);
                    return;
                }
                if (cws[0] == 4) {
                    carried = true;
                    carriedState = state;
                }
            }
            continue;
        }
        const bool loading = mode == eMcSlotLoad;
        if (!loading && !MC_HasRoom(card)) {
            const int room = MC_ScreenNoSpace(camera, 1, draw, drawArg);
            if (room == 3) {
                Answer(out, 3, 0);
                return;
            }
            if (room == 2) continue;
            int cws[2] = {1, 0};
            MC_ScreenContinueWithoutSaving(cws, camera, card, 0, draw, drawArg);
            if (cws[0] == 0) {
                Answer(out, 1, 0);
                return;
            }
            continue;
        }
        if (OfferRecordSlotAgain(out, s, card, mode)) return;
        if (ChooseSlot(out, s, card, mode, slot, lines, carriedState)) return;
        // ChooseSlot has put the polled state into carriedState. Reusing it means that a -2 seen
        // by the menu still leads to the card-changed page.
        carried = true;
    }
}

// 0 when the card is the one the record was last saved to: same save time, and the record's slot
// still holds its name. Anything else is 1, a missing record included, and sends MC_SaveFlow to
// the slot selection.
int MC_ReadCardState(SaveCard* card) {
    const int state = MC_CheckCard(card);
    if (state != 0 && state != -2) return 1;
    const SettingsRecord* r = GetSettingsRecord();
    if (!r) return 1;
    const SaveTime t = MC_ReadSaveTime(card);
    // The year is stored low byte first: 0xD2 and 0x07 give 0xD2 | 0x700 = 2002. A year of 0 or a
    // value of -1 counts as no save time, even if the record holds the same.
    const int year = t.dateTime[6] | (t.dateTime[7] << 8);
    if (year == 0 || t.value == -1 || !SameSaveTime(t, r->saveTime)) return 1;
    if (r->saveSlot < 0 || r->saveSlot >= kProfileSlots) return 1;
    int status[kProfileSlots] = {eMcSlotMissing, eMcSlotMissing, eMcSlotMissing, eMcSlotMissing};
    char names[kProfileSlots][kProfileNameBytes] = {};
    MC_LoadProfiles(card, status, names);
    return status[r->saveSlot] == eMcSlotValid && NameIs(names[r->saveSlot], r->profileName) ? 0 : 1;
}

void MC_SaveFlow(int out[2], RwCamera* camera, SaveCard* card, int slot, McDrawBackground draw, void* drawArg) {
    const Screen s{camera, draw, drawArg};
    // A refusal left from an earlier conversation would end this one at its first test.
    g_pageRefused = false;
    Answer(out, 1, 0);
    // The pages open over the screen's camera and leave the stack empty.
    if (MenuDepth() > 0) MenuLevelStart();
    if (camera) MenuRender(camera);
    int cardState = MC_ReadCardState(card);
    // Cleared for a single round after the card changed during a save, so a player who already
    // said yes is not asked again.
    bool confirm = true;
    for (;;) {
        if (Stopping()) {
            HostLog("memory card: the save conversation ends unsaved\n");
            Answer(out, 1, 0);
            return;
        }
        bool askContinue = false;
        if (confirm && MC_ScreenConfirmSave(camera, draw, drawArg) != 0) askContinue = true;
        confirm = true;
        if (!askContinue) {
            if (MC_CheckCard(card) == -2) Ask(s, kMcPageCardChanged);
            const int check = card->lastCheckResult;
            // The short way, for a card known from the last save: confirm the overwrite and save
            // into the same slot. A state or last check other than 0, or too little room, leads to
            // the slot selection instead.
            if (cardState == 0 && check == 0 && MC_HasRoom(card)) {
                if (MC_ScreenOverwriteContinue(camera, draw, drawArg) != 0) {
                    askContinue = true;
                } else {
                    int saved[2] = {3, 0};
                    MC_ScreenSave(saved, camera, card, RecordSlot(), 0, 0, draw, drawArg);
                    if (saved[0] == 0 || saved[0] == 1) {
                        Answer(out, saved[0], 0);
                        return;
                    }
                    // The card was swapped during the save and is no longer the known one, so the
                    // next round goes to the slot selection.
                    if (saved[0] == 4) {
                        cardState = 1;
                        confirm = false;
                    }
                    continue;
                }
            } else {
                int chosen[2] = {3, 0};
                MC_SelectFlow(chosen, camera, card, eMcSlotSave, slot, draw, drawArg);
                // RecordSlot now gives the slot that the selection stored in the record, and
                // chosen[1] picks the overwrite words. If this save is cancelled or finds a
                // changed card, the conversation starts over.
                if (chosen[0] == 0) {
                    int saved[2] = {3, 0};
                    MC_ScreenSave(saved, camera, card, RecordSlot(), 1, chosen[1], draw, drawArg);
                    if (saved[0] == 0 || saved[0] == 1) {
                        Answer(out, saved[0], 0);
                        return;
                    }
                    continue;
                }
                if (chosen[0] == 1) {
                    Answer(out, 1, 0);
                    return;
                }
                continue;
            }
        }
        // Goes back to the top, so a stop leaves through the one place that logs it and answers 1.
        if (Stopping()) continue;
        int answer[2] = {1, 0};
        // recheck is on: a card swapped while the question stood gives 4, which, like a no, starts
        // the conversation over.
        MC_ScreenContinueWithoutSaving(answer, camera, card, 1, draw, drawArg);
        if (answer[0] == 0) {
            Answer(out, 1, 0);
            return;
        }
    }
}
