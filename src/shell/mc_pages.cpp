/*
 * Builds the memory-card pages from one table, and fills and refreshes the slot menu. A page's key
 * picks a table row, whose text is wrapped into lines above its choices; selecting a choice writes
 * its code through the page's argument, where the opener waits for it. The slot menu reports
 * through MCSlotMenuArgs instead: a chosen line writes the slot and whether it is empty, Cancel
 * writes the result, and a per-frame callback polls the card and rewrites the names. The pages
 * keep pointers to these arguments, so they must outlive the open page.
 */
#include "shell/mc_pages.h"

#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "shell/mc_text_bank.h"
#include "shell/save_manager.h"
#include "shell/text_map.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct PageChoice {
    McTextId text;
    int code;
};

// Where the cursor starts: a choice index, or counted from the end once
// the optional Cancel is in.
enum : int { kFirst = 0, kSecondToLast = -2, kLast = -1 };

// One row of kPages. The optional Cancel is not among the four choices; CardPage adds it after
// them, which is why a cursor may be counted from the end.
struct PageSpec {
    int key;
    McTextId text;
    McTextId overwriteText;  // pages 14 to 16 with the overwrite words
    PageChoice choices[4];
    int choiceCount;
    bool cancelWhenAsked;  // a "$MCCancel" (3) when the argument's canCancel is set
    int cursor;
};

// The text count serves as the mark for a row with no overwrite words; CardPage tests for it
// before it picks the text.
constexpr McTextId kNone = eMcTextCount;
constexpr PageChoice kYes{eMcTextYes, eMcAnswerYes};
constexpr PageChoice kNo{eMcTextNo, eMcAnswerNo};
// OK and Format write the same code as Yes, and Continue the same as No, so a caller tells them
// apart by the page it asked.
constexpr PageChoice kOK{eMcTextOK, eMcAnswerYes};
constexpr PageChoice kRetry{eMcTextRetry, eMcAnswerRetry};
constexpr PageChoice kCancel{eMcTextCancel, eMcAnswerCancel};
constexpr PageChoice kFormat{eMcTextFormat, eMcAnswerYes};
constexpr PageChoice kContinue{eMcTextContinue, eMcAnswerNo};

// Rows are found by key, so their order is free. Key 12 has no row because MC_SelectSlotMenu
// builds that page. Rows without choices give the player nothing to answer, so the code that opens
// such a page must also close it.
const PageSpec kPages[] = {
    {kMcPageChecking, eMcTextChecking, kNone, {}, 0, false, kFirst},
    {kMcPageCheckOK, eMcTextCheckOK, kNone, {}, 0, false, kFirst},
    {kMcPageCheckFailed, eMcTextCheckFailed, kNone, {kYes, kRetry}, 2, false, 1},
    {kMcPageNoCardSave, eMcTextNoCardSave, kNone, {kOK}, 1, false, kFirst},
    {kMcPageNoCardSaveContinueGame, eMcTextNoCardSaveContinueGame, kNone, {kYes, kRetry}, 2, true, 1},
    {kMcPageNoCardSaveContinue, eMcTextNoCardSaveContinue, kNone, {kYes, kRetry}, 2, true, 1},
    {kMcPageConfirmSave, eMcTextConfirmSave, kNone, {kYes, kNo}, 2, false, 1},
    {kMcPageUnformatted, eMcTextUnformatted, kNone, {kFormat, kContinue, kRetry}, 3, true, kSecondToLast},
    {kMcPageSaving, eMcTextSaving, eMcTextOverwriting, {}, 0, false, kFirst},
    {kMcPageSaveOK, eMcTextSaveOK, eMcTextOverwriteOK, {kOK}, 1, false, kFirst},
    {kMcPageSaveFailed, eMcTextSaveFailedContinue, eMcTextOverwriteFailedContinue, {kYes, kRetry}, 2, true, kLast},
    {kMcPageLoading, eMcTextLoading, kNone, {}, 0, false, kFirst},
    {kMcPageLoadOK, eMcTextLoadOK, kNone, {kOK}, 1, false, kFirst},
    {kMcPageLoadFailed, eMcTextLoadFailed, kNone, {kOK}, 1, false, kFirst},
    {kMcPageFormatting, eMcTextFormatting, kNone, {}, 0, false, kFirst},
    {kMcPageFormatOK, eMcTextFormatOK, kNone, {kOK}, 1, false, kFirst},
    {kMcPageFormatFailed, eMcTextFormatFailedContinue, kNone, {kYes, kNo, kRetry}, 3, false, 2},
    {kMcPageConfirmFormat, eMcTextConfirmFormat, kNone, {kYes, kNo}, 2, false, 1},
    {kMcPageNoSpace, eMcTextNoSpaceContinue, kNone, {kYes, kRetry}, 2, true, 1},
    {kMcPageCorrupted, eMcTextCorrupted, kNone, {kOK}, 1, false, kFirst},
    {kMcPageOverwriteContinue, eMcTextOverwriteContinue, kNone, {kYes, kNo}, 2, false, 1},
    {kMcPageCardChanged, eMcTextCardChanged, kNone, {kOK}, 1, false, kFirst},
    {kMcPageNoCardLoad, eMcTextNoCardLoad, kNone, {kOK}, 1, false, kFirst},
    {kMcPageDataRequired, eMcTextDataRequired, kNone, {kOK}, 1, false, kFirst},
    {kMcPageContinueWOSaving, eMcTextContinueWOSaving, kNone, {kYes, kNo}, 2, false, 1},
    {kMcPageDupNameEntered, eMcTextDupProfileNameEntered, kNone, {kOK}, 1, false, kFirst},
    {kMcPageDupProfiles, eMcTextDupProfilesNotAllowed, kNone, {kYes, kCancel}, 2, false, kFirst},
    {kMcPageResetDataWarning, eMcTextResetDataWarning, kNone, {kYes, kNo}, 2, false, 1},
    {kMcPageLoadProfileWarning, eMcTextLoadProfileWarning, kNone, {kYes, kNo}, 2, false, 1},
    {kMcPageNoController, eMcTextNoControllerLineUS, kNone, {}, 0, false, kFirst},
};

const PageSpec* SpecOf(int key) {
    for (const PageSpec& spec : kPages)
        if (spec.key == key) return &spec;
    return nullptr;
}

// A choice's answer goes into the first word of the page's argument.
void WriteAnswer(MenuPage*, MenuItem*, MenuChoice* choice, void* argument) {
    // The write relies on result being the first member of MCPageArgs; a field put before it would
    // receive the code instead.
    if (!argument) return;
    // The code rides in the choice's change argument, which no card page uses.
    *static_cast<int*>(argument) = static_cast<int>(reinterpret_cast<std::intptr_t>(choice->onChangeArg));
}

// The page's text as wrapped lines, at most `lines` of them: the text
// gives way to the choices.
void AddText(MenuPage* page, const char* text, int lines) {
    if (!text || lines <= 0) return;
    // File scope: a whole page, kept off the stack and used within one call.
    static MenuPage scratch;
    std::memset(&scratch, 0, sizeof scratch);
    MenuAddWrappedText(&scratch, text, kMcWrapWidth);
    // Wrapping into the scratch page first lets the text be cut before it reaches the real one: of
    // nine wrapped lines with a limit of six, the last three are dropped.
    for (int i = 0; i < scratch.itemCount && i < lines; ++i) MenuSetLabel(MenuAddLine(page), scratch.items[i].label);
}

MenuItem* AddChoiceLine(MenuPage* page, const char* text, MenuChoiceCallback onSelect, void* argument) {
    MenuItem* item = MenuAddLine(page);
    MenuChoice* choice = MenuAddChoice(item, text ? text : "");
    if (choice) {
        choice->onSelect = onSelect;
        choice->onSelectArg = argument;
    }
    return item;
}

void ShowChoiceHints(MenuPage* page) {
    page->hints[kMenuHintNavigate] = 1;
    page->hints[kMenuHintSelect] = 1;
    page->showHints = 1;
}

void CardPage(MenuPage* page, void* argument) {
    // The pages are specified by the match's numbers.
    const int key = MenuMatchCardKey(page->key);
    const PageSpec* spec = SpecOf(key);
    if (!spec) return;
    page->cardStyle = 1;
    const auto* args = static_cast<const MCPageArgs*>(argument);
    bool overwrite = false;
    // For page 14 the argument is the flag itself, so being non-null is its whole meaning; pages
    // 15 and 16 carry the flag inside MCPageArgs.
    if (key == kMcPageSaving) {
        overwrite = argument != nullptr;
    } else if (args && (key == kMcPageSaveOK || key == kMcPageSaveFailed)) {
        overwrite = args->overwrite != 0;
    }
    PageChoice choices[5];
    int count = 0;
    for (int c = 0; c < spec->choiceCount; ++c) choices[count++] = spec->choices[c];
    // The row's own flag is tested first, so a page that cannot offer Cancel does not have its
    // argument read as MCPageArgs here.
    if (spec->cancelWhenAsked && args && args->canCancel) choices[count++] = kCancel;

    const char* text = McText(overwrite && spec->overwriteText != kNone ? spec->overwriteText : spec->text);
    // Every page whose text names a profile shows the name.
    char named[256];
    if (text && std::strstr(text, "%name%")) {
        // The extra zeroed byte ends a record name that fills all kProfileNameBytes, since memcpy
        // adds no terminator.
        char name[kProfileNameBytes + 1] = {};
        if (args && args->name) {
            std::snprintf(name, sizeof name, "%s", args->name);
        } else if (const SettingsRecord* r = GetSettingsRecord()) {
            std::memcpy(name, r->profileName, kProfileNameBytes);
        }
        TextMapFillName(named, sizeof named, text, name);
        text = named;
    }
    // The choices and the empty line above them are set aside first: two choices leave
    // kMenuItemsMax - 3 lines for the text.
    AddText(page, text, kMenuItemsMax - (count > 0 ? count + 1 : 0));
    if (count > 0) {
        MenuAddLine(page);
        const int first = page->itemCount;
        for (int c = 0; c < count; ++c) {
            MenuItem* item = AddChoiceLine(page, McText(choices[c].text), WriteAnswer, argument);
            if (item && item->choiceCount > 0)
                item->choices[0].onChangeArg = reinterpret_cast<void*>(static_cast<std::intptr_t>(choices[c].code));
        }
        // A negative cursor counts back from the end, Cancel included. The unformatted page starts
        // at 3 - 2 = 1, Continue, without Cancel and at 4 - 2 = 2, Retry, with it. An index out of
        // range falls back to the first choice.
        const int cursor = spec->cursor >= 0 ? spec->cursor : count + spec->cursor;
        page->currentItem = first + (cursor >= 0 && cursor < count ? cursor : 0);
        ShowChoiceHints(page);
    }
    MenuLayoutPage(page, 0.0f, 0.0f);
}

// WriteAnswer cannot serve here: the first member of MCSlotMenuArgs is the card pointer, not the
// result.
void CancelSlotMenu(MenuPage*, MenuItem*, MenuChoice*, void* argument) {
    if (argument) static_cast<MCSlotMenuArgs*>(argument)->result = eMcAnswerCancel;
}

// The slot menu's title text of a mode; false for a mode it has none for.
bool SlotMenuText(int mode, McTextId* id) {
    switch (mode) {
    case eMcSlotLoad:
        *id = eMcTextSelectLoadSlot;
        return true;
    case eMcSlotSave:
    case eMcSlotSaveToo:
        *id = eMcTextSelectSaveSlot;
        return true;
    case eMcSlotCreateNew:
        *id = eMcTextSelectCreateNewSlot;
        return true;
    default:
        return false;
    }
}

const char* SlotMenuTitle(int mode) {
    McTextId id;
    return SlotMenuText(mode, &id) ? McText(id) : "ERROR: MC_SelectSlotMenu()";
}

// The slot lines stand after the text and its empty line.
int FirstSlotItem(const MenuPage& page) {
    // The slot lines are known by their callback, because the number of title lines above them
    // depends on the wrapping.
    for (int i = 0; i < page.itemCount; ++i)
        if (page.items[i].choiceCount > 0 && page.items[i].choices[0].onSelect == MC_SlotChosen) return i;
    return -1;
}

}  // namespace

void MC_CardPage(MenuPage* page, void* argument) { CardPage(page, argument); }

const char* McPageTag(int key, const void* argument) {
    if (key == kMcPageSelectSlot) {
        // The slot menu's title follows its mode.
        const auto* args = static_cast<const MCSlotMenuArgs*>(argument);
        McTextId id;
        return args && SlotMenuText(args->mode, &id) ? McTextTag(id) : "";
    }
    const PageSpec* spec = SpecOf(key);
    return spec ? McTextTag(spec->text) : "";
}

void MC_SelectSlotMenu(MenuPage* page, void* argument) {
    page->cardStyle = 1;
    auto* args = static_cast<MCSlotMenuArgs*>(argument);
    if (!args || !args->lines) {
        MenuLayoutPage(page, 0.0f, 0.0f);
        return;
    }
    // Text, an empty line, four slots, an empty line and Cancel.
    AddText(page, SlotMenuTitle(args->mode), kMenuItemsMax - 7);
    MenuAddLine(page);
    const int first = page->itemCount;
    for (int s = 0; s < kProfileSlots; ++s) {
        MCSlotLine& line = args->lines[s];
        // The pointers lead into the arguments, so MC_SlotChosen can report without knowing the
        // menu. A line counts as empty until the refresh has read the card, and until then
        // choosing it for a load does nothing.
        line.chosenOut = &args->chosen;
        line.slot = s;
        line.emptyOut = &args->chosenEmpty;
        line.empty = 1;
        line.loadMode = args->mode == eMcSlotLoad;
        MenuItem* item = AddChoiceLine(page, kMcSlotSizer, MC_SlotChosen, &line);
        args->slotChoices[s] = item && item->choiceCount > 0 ? &item->choices[0] : nullptr;
    }
    MenuAddLine(page);
    AddChoiceLine(page, McText(eMcTextCancel), CancelSlotMenu, args);
    if (args->highlighted >= 0 && args->highlighted < kProfileSlots) page->currentItem = first + args->highlighted;
    ShowChoiceHints(page);
    page->perFrame = MC_SlotMenuRefresh;
    page->perFrameArg = args;
    MenuLayoutPage(page, 0.0f, 0.0f);
}

// Writing a slot of 0 or more is what ends the wait in ChooseSlot; an empty slot in load mode
// returns early and the menu stays open.
void MC_SlotChosen(MenuPage*, MenuItem*, MenuChoice*, void* argument) {
    auto* line = static_cast<MCSlotLine*>(argument);
    if (!line) return;
    if (line->loadMode && line->empty) return;  // nothing to load there
    if (line->chosenOut) *line->chosenOut = line->slot;
    if (line->emptyOut) *line->emptyOut = line->empty;
}

// args->card must be set; MC_SlotMenuRefresh checks that before it calls. A free space of -1 marks
// it as unknown.
void MC_PollCard(MCSlotMenuArgs* args) {
    args->cardState = MC_CheckCard(args->card);
    args->freeSpace = args->cardState == 0 || args->cardState == -2 ? args->card->freeBytes : -1;
}

void MC_SlotMenuRefresh(MenuPage* page, void* argument) {
    auto* args = static_cast<MCSlotMenuArgs*>(argument);
    if (!args || !args->card) return;
    const auto now = static_cast<std::int32_t>(ReadClock());
    // After a poll at 5000 the next is due at 6000; at 5016 the difference is -984 and the last
    // state is kept.
    if (now - args->nextPoll >= 0) {
        MC_PollCard(args);
        args->nextPoll = now + 1000;
    }
    // The names are read on every pass in state -2, but in state 0 just once after refresh is set.
    // Refresh starts at 1, so a new menu gets its names on its first pass in state 0.
    if (!(args->cardState == -2 || (args->refresh && args->cardState == 0))) return;
    args->refresh = 0;
    int status[kProfileSlots] = {eMcSlotMissing, eMcSlotMissing, eMcSlotMissing, eMcSlotMissing};
    char names[kProfileSlots][kProfileNameBytes] = {};
    MC_LoadProfiles(args->card, status, names);
    const int first = FirstSlotItem(*page);
    for (int s = 0; s < kProfileSlots; ++s) {
        MenuChoice* choice = first >= 0 ? &page->items[first + s].choices[0] : nullptr;
        args->slotChoices[s] = choice;
        const bool empty = status[s] != eMcSlotValid;
        args->lines[s].empty = empty;
        if (!choice) continue;
        char name[kProfileNameBytes + 1] = {};
        std::memcpy(name, names[s], kProfileNameBytes);
        const char* shown = empty ? McText(eMcTextEmptySlot) : name;
        // The text is replaced in place and the page is not laid out again here, so the box keeps
        // the size it got from kMcSlotSizer.
        std::snprintf(choice->text, sizeof choice->text, "%s", shown ? shown : "");
    }
}
