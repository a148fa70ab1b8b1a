#pragma once
// The memory-card pages of the menu engine (keys 5 to 35): a wrapped text
// from the memory-card text bank and the choices that answer it, each
// choice writing its answer code into the first word of the page's
// argument; and the slot menu (key 12), whose lines show the card's four
// profile names and refresh themselves once a second.

#include "shell/menus.h"

struct SaveCard;

// Answer codes the choices write.
enum McAnswer : int {
    eMcAnswerNone = 0,
    eMcAnswerYes = 1,  // "$MCYes", "$MCOK", "$MCFormat"
    eMcAnswerNo = 2,   // "$MCNo", "$MCContinue"
    eMcAnswerCancel = 3,  // "$MCCancel", or the pages were closed from outside
    eMcAnswerRetry = 4,
};

// Page keys.
enum McPageKey : int {
    kMcPageChecking = 5,
    kMcPageCheckOK = 6,
    kMcPageCheckFailed = 7,
    kMcPageNoCardSave = 8,
    kMcPageNoCardSaveContinueGame = 9,
    kMcPageNoCardSaveContinue = 10,
    kMcPageConfirmSave = 11,
    kMcPageSelectSlot = 12,
    kMcPageUnformatted = 13,
    kMcPageSaving = 14,
    kMcPageSaveOK = 15,
    kMcPageSaveFailed = 16,
    kMcPageLoading = 17,
    kMcPageLoadOK = 18,
    kMcPageLoadFailed = 19,
    kMcPageFormatting = 20,
    kMcPageFormatOK = 21,
    kMcPageFormatFailed = 22,
    kMcPageConfirmFormat = 23,
    kMcPageNoSpace = 24,
    kMcPageCorrupted = 25,
    kMcPageOverwriteContinue = 26,
    kMcPageCardChanged = 27,
    kMcPageNoCardLoad = 28,
    kMcPageDataRequired = 29,
    kMcPageContinueWOSaving = 30,
    kMcPageDupNameEntered = 31,
    kMcPageDupProfiles = 32,
    kMcPageResetDataWarning = 33,
    kMcPageLoadProfileWarning = 34,
    kMcPageNoController = 35,
};

// The argument of the simple pages. Page 14 takes the overwrite flag
// itself as its argument.
struct MCPageArgs {
    int result = 0;  // 0 while waiting
    int canCancel = 0;
    int overwrite = 0;  // pages 15 and 16 show the overwrite words
    // The profile whose name fills "%name%" in the page's text; none: the
    // settings record's.
    const char* name = nullptr;
};

struct MCSlotLine {
    int* chosenOut = nullptr;
    int slot = 0;
    int* emptyOut = nullptr;
    int empty = 1;
    int loadMode = 0;
};

// Slot menu modes.
enum McSlotMode : int { eMcSlotSave = 0, eMcSlotSaveToo = 1, eMcSlotLoad = 2, eMcSlotCreateNew = 3 };

struct MCSlotMenuArgs {
    SaveCard* card = nullptr;
    int cardState = 0;   // from the once-a-second poll
    int freeSpace = -1;  // when the state is 0 or -2
    int nextPoll = 0;    // clock milliseconds
    int result = 0;
    int unused = 0;
    int mode = eMcSlotSave;
    int refresh = 1;  // read the names again
    MCSlotLine* lines = nullptr;  // four
    int highlighted = 0;
    int chosen = -1;
    int chosenEmpty = 1;
    MenuChoice* slotChoices[4] = {};
};

// The handler of every card page but the slot menu: it reads the page's key.
void MC_CardPage(MenuPage* page, void* argument);
// The pages' text width in characters.
constexpr int kMcWrapWidth = 25;
// What a slot line first shows, so that the box fits the longest name.
constexpr const char* kMcSlotSizer = "WWWWWWWWWWWWW";

// The tag of a card page's text ("$MCConfirmSave"), "" for other keys; the
// slot menu's follows the mode of its arguments (MCSlotMenuArgs).
const char* McPageTag(int key, const void* argument);

void MC_SelectSlotMenu(MenuPage* page, void* argument);
void MC_SlotChosen(MenuPage* page, MenuItem* item, MenuChoice* choice, void* argument);
void MC_SlotMenuRefresh(MenuPage* page, void* argument);
void MC_PollCard(MCSlotMenuArgs* args);
