/*
 * Builds the in-game pause, options, restart, quit and no-controller pages and carries out what is
 * chosen on them. The options page loads the settings record into OptionsWork; each changed choice
 * writes its slot there, and MenuApplyOptions then pushes the whole array to the record, the audio
 * output, the player and the HUD. Callbacks receive a slot or page key packed into their pointer
 * argument. The options player and the settings record must exist before the options page opens,
 * or it stays empty.
 */
#include "shell/ingame_menus.h"

#include "audio/sound_layer.h"
#include "core/settings_record.h"
#include "framework/level_load.h"
#include "framework/run_state.h"
#include "god/god_asset.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "input/controller_input.h"
#include "levelobjects/mission/help_message_queue.h"
#include "platform/rwa/rwa_library.h"
#include "shell/display_manager.h"
#include "shell/hud.h"

#include <cstdio>

// File scope: the console's options work area, a global the options pages edit in place.
int OptionsWork[kOptionsWorkCount] = {};

namespace {

// File scope: the player the options pages act on, installed by the game.
MenuOptionsPlayer* g_player = nullptr;

// InGameMenuTextKey hands these out by position. They are suffixes, to which InGameMenuText adds
// the common prefix.
const char* const kTextKeys[kInGameMenuTextCount] = {
    "MenuGenericText_Yes",     "MenuGenericText_No",       "MenuGenericText_On",       "MenuGenericText_Off",
    "MenuGenericText_Back",    "MenuAction",               "MenuCancel",               "MenuNavigate",
    "MenuUnPause",             "MenuChangeOption",         "PauseMenuHeading",         "PauseMenuItemOptions",
    "PauseMenuItemQuit",       "PauseMenuItemRestart",     "QuitMenuHeading",          "RestartMenuHeading",
    "OptionsMenuHeading",      "OptMenuItemSound",         "OptMenuItemSound_Mono",    "OptMenuItemSound_Stereo",
    "OptMenuItemSound_Dolby",  "OptMenuItemTurnSpeed",     "OptMenuItemTurnSpd_Slow",  "OptMenuItemTurnSpd_Norm",
    "OptMenuItemTurnSpd_Fast", "OptMenuItemControlConfig", "OptMenuItemCtlr_Set1",     "OptMenuItemCtlr_Set2",
    "OptMenuItemCtlr_Set3",    "OptMenuItemCtlr_Set4",     "OptMenuItemCtlr_Set5",     "OptMenuItemSubtitles",
    "OptMenuInvertYAxis",      "OptMenuControllerShake",   "OptMenuItemHintMsgs",      "OptMenuAimAssist",
    "OptMenuFFireBlock",       "OptMenuSetDefaults",       "NoControllerLine1",        "NoControllerLine2",
    "NoControllerLine3",       "NoControllerLine4"};

// The options items in page order: label, choices, work slot.
struct OptionsRow {
    const char* label;
    const char* choices[5];
    // How many of the five choices are used; the rest stay null and must not be read.
    int count;
    // The index into OptionsWork, which ties the row to its setting, so rows can be reordered on
    // the page without changing what they store.
    int work;
};
const OptionsRow kOptionsRows[] = {
    {"OptMenuItemSound", {"OptMenuItemSound_Mono", "OptMenuItemSound_Stereo", "OptMenuItemSound_Dolby"}, 3, kOptSound},
    {"OptMenuItemTurnSpeed",
     {"OptMenuItemTurnSpd_Slow", "OptMenuItemTurnSpd_Norm", "OptMenuItemTurnSpd_Fast"},
     3,
     kOptTurnSpeed},
    {"OptMenuItemControlConfig",
     {"OptMenuItemCtlr_Set1", "OptMenuItemCtlr_Set2", "OptMenuItemCtlr_Set3", "OptMenuItemCtlr_Set4",
      "OptMenuItemCtlr_Set5"},
     5,
     kOptControlSet},
    {"OptMenuItemSubtitles", {"MenuGenericText_Off", "MenuGenericText_On"}, 2, kOptSubtitles},
    {"OptMenuInvertYAxis", {"MenuGenericText_No", "MenuGenericText_Yes"}, 2, kOptInvertY},
    {"OptMenuControllerShake", {"MenuGenericText_Off", "MenuGenericText_On"}, 2, kOptVibration},
    {"OptMenuItemHintMsgs", {"MenuGenericText_Off", "MenuGenericText_On"}, 2, kOptHintMessages},
    {"OptMenuFFireBlock", {"MenuGenericText_Off", "MenuGenericText_On"}, 2, kOptFriendlyFire},
    {"OptMenuAimAssist", {"MenuGenericText_Off", "MenuGenericText_On"}, 2, kOptAimAssist},
};

int Flag(int v) { return v != 0 ? 1 : 0; }

// The argument is the work slot packed by Arg. The new choice has to be in OptionsWork before
// MenuApplyOptions runs, because that reads nothing else.
void OnValueChange(MenuPage*, MenuItem* item, MenuChoice*, void* argument) {
    const int slot = static_cast<int>(reinterpret_cast<std::intptr_t>(argument));
    OptionsWork[slot] = item->currentChoice;
    if (slot == kOptVibration && item->currentChoice == 1) {
        // A sample of the shake, even though the record said off before.
        if (SettingsRecord* s = GetSettingsRecord()) {
            // The record's flag is raised just for the sample and then put back; MenuApplyOptions
            // below stores the new setting.
            const std::uint32_t was = s->vibration;
            s->vibration = 1;
            g_controllerInput.SetVibration(0, 1, 220, 4);
            s->vibration = was;
        }
    }
    MenuApplyOptions();
}

// The values are in slot order. They are applied before the page is closed and reopened, because
// the reopened page reads its choices from the settings record; reopening first would show the old
// ones.
void OnSetDefaults(MenuPage*, MenuItem*, MenuChoice*, void*) {
    const int defaults[kOptionsWorkCount] = {1, 1, 0, 1, 0, 1, 1, 1, 1};
    for (int i = 0; i < kOptionsWorkCount; ++i) OptionsWork[i] = defaults[i];
    MenuApplyOptions();
    MenuClosePage(kMenuKeyOptions, 0);
    MenuOpenPage(kMenuKeyOptions, nullptr);
}

void OnOpenPage(MenuPage*, MenuItem*, MenuChoice*, void* argument) {
    MenuOpenPage(static_cast<int>(reinterpret_cast<std::intptr_t>(argument)), nullptr);
}

void OnCloseTop(MenuPage*, MenuItem*, MenuChoice*, void*) { MenuCloseTop(); }

void OnRestartYes(MenuPage*, MenuItem*, MenuChoice*, void*) {
    CheckpointRestore();
    SetCheckpointRegister(0);
    // Sets one bit and keeps the others: the restart is requested here, not carried out.
    RunState |= eRunLevelRestart;
}

void OnQuitYes(MenuPage*, MenuItem*, MenuChoice*, void*) {
    if (auto quit = GetMenuServices().requestLevelQuit) quit();
}

// Packs an int into a callback's pointer argument; the callbacks cast it back through intptr_t, so
// it must not be dereferenced.
void* Arg(int v) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(v)); }

// An item of an empty label and one choice showing the text.
MenuChoice* OneChoiceLine(MenuPage* page, const char* suffix) {
    // Either the line or its choice may fail to be added. The result is null in both cases, so
    // callers test it before attaching a callback.
    MenuItem* item = MenuAddLine(page);
    if (!item) return nullptr;
    MenuChoice* choice = MenuAddChoice(item, InGameMenuText(suffix));
    item->currentChoice = 0;
    return choice;
}

// Shared by the restart and quit pages. "No" is added first, so it is the upper line, and it just
// closes the top page; `yes` holds the action being confirmed.
void Confirmation(MenuPage* page, const char* heading, MenuChoiceCallback yes) {
    MenuSetTitle(page, 0, InGameMenuText(heading));
    if (MenuChoice* no = OneChoiceLine(page, "MenuGenericText_No")) no->onSelect = OnCloseTop;
    if (MenuChoice* y = OneChoiceLine(page, "MenuGenericText_Yes")) y->onSelect = yes;
    page->hints[kMenuHintNavigate] = 1;
    page->hints[kMenuHintSelect] = 1;
    page->showHints = 1;
    MenuLayoutPage(page, 0.0f, 0.0f);
}

}  // namespace

const char* InGameMenuTextKey(int n) { return n >= 0 && n < kInGameMenuTextCount ? kTextKeys[n] : ""; }

// Joins the prefix and the suffix and looks the asset up by name. An unknown name and an asset of
// another type both give GodText::kMissing. A key over 95 characters would be cut and so looked up
// under the wrong name.
const char* InGameMenuText(const char* suffix) {
    char key[96];
    std::snprintf(key, sizeof key, "%s%s", kInGameTextPrefix, suffix);
    const GodAsset* asset = GodAssetFindByName(key);
    // The type has to be checked before the static_cast below, which checks nothing itself.
    if (!asset || asset->GetType() != GodText::kType) return GodText::kMissing;
    return static_cast<const GodText*>(asset)->GetText(nullptr, 0, 0);
}

void MenuSetOptionsPlayer(MenuOptionsPlayer* player) { g_player = player; }
MenuOptionsPlayer* MenuGetOptionsPlayer() { return g_player; }

void MenuPageInGamePause(MenuPage* page, void*) {
    MenuSetTitle(page, 0, InGameMenuText("PauseMenuHeading"));
    const struct {
        const char* text;
        int key;
    } rows[] = {{"PauseMenuItemOptions", kMenuKeyOptions},
                {"PauseMenuItemRestart", kMenuKeyRestart},
                {"PauseMenuItemQuit", kMenuKeyQuit}};
    for (const auto& row : rows) {
        if (MenuChoice* choice = OneChoiceLine(page, row.text)) {
            choice->onSelect = OnOpenPage;
            choice->onSelectArg = Arg(row.key);
        }
    }
    // Without a pad the button hints are left out, but the page is still laid out.
    if (PadPresent) {
        page->hints[kMenuHintUnpause] = page->hints[kMenuHintNavigate] = page->hints[kMenuHintSelect] = 1;
        page->showHints = 1;
    }
    MenuLayoutPage(page, 0.0f, 0.0f);
}

void MenuPageOptions(MenuPage* page, void*) {
    const SettingsRecord* s = GetSettingsRecord();
    if (!g_player || !s) return;
    MenuSetTitle(page, 0, InGameMenuText("OptionsMenuHeading"));
    page->centreTitle = 0;
    // Indexed by work slot, not by row. Speaker configurations 1 and 4 become choices 1 and 2, and
    // any other becomes 0, the reverse of the mapping in MenuApplyOptions. A stored turn speed
    // above 2 becomes -1, meaning no choice.
    const int initial[kOptionsWorkCount] = {
        AudioSpeakerConfig == 1 ? 1 : AudioSpeakerConfig == 4 ? 2 : 0,
        s->turnSpeed <= 2 ? static_cast<int>(s->turnSpeed) : -1,
        static_cast<int>(s->controlSet),
        Flag(static_cast<int>(s->subtitles)),
        Flag(static_cast<int>(s->invertLook)),
        Flag(static_cast<int>(s->vibration)),
        Flag(static_cast<int>(s->hintMessages)),
        Flag(static_cast<int>(s->friendlyFireBlock)),
        Flag(static_cast<int>(s->aimAssist))};
    MenuItem* turnSpeed = nullptr;
    for (const OptionsRow& row : kOptionsRows) {
        MenuItem* item = MenuAddLine(page);
        if (!item) break;
        MenuSetLabel(item, InGameMenuText(row.label));
        for (int c = 0; c < row.count; ++c) {
            if (MenuChoice* choice = MenuAddChoice(item, InGameMenuText(row.choices[c]))) {
                choice->onChange = OnValueChange;
                choice->onChangeArg = Arg(row.work);
            }
        }
        const int value = initial[row.work];
        item->currentChoice = value >= 0 && value < item->choiceCount ? value : -1;
        // Keeps the unchecked value even when no choice matches. A control set of 7 shows no
        // choice, yet applying another option writes 7 back instead of replacing it.
        OptionsWork[row.work] = value;
        if (row.work == kOptTurnSpeed) turnSpeed = item;
    }
    if (MenuItem* defaults = MenuAddLine(page)) {
        if (MenuChoice* choice = MenuAddChoice(defaults, InGameMenuText("OptMenuSetDefaults")))
            choice->onSelect = OnSetDefaults;
        defaults->currentChoice = 0;
    }
    page->hints[kMenuHintNavigate] = page->hints[kMenuHintChangeOption] = page->hints[kMenuHintBack] = 1;
    page->showHints = 1;
    MenuLayoutPage(page, 0.0f, 0.0f);
    // The layout gives every item without a choice its first; a stored turn
    // speed out of range shows none.
    if (turnSpeed && OptionsWork[kOptTurnSpeed] < 0) turnSpeed->currentChoice = -1;
}

void MenuPageRestart(MenuPage* page, void*) { Confirmation(page, "RestartMenuHeading", OnRestartYes); }

void MenuPageQuit(MenuPage* page, void*) { Confirmation(page, "QuitMenuHeading", OnQuitYes); }

// These choices get no callback and the page sets no hints, so it is a plain notice.
void MenuPageNoController(MenuPage* page, void*) {
    for (const char* line : {"NoControllerLine1", "NoControllerLine2", "", "NoControllerLine3", "NoControllerLine4"}) {
        MenuItem* item = MenuAddLine(page);
        if (!item) break;
        MenuAddChoice(item, line[0] ? InGameMenuText(line) : " ");
        item->currentChoice = 0;
    }
    MenuLayoutPage(page, 0.0f, 0.0f);
}

// Applies all slots at once, whichever one changed, so OptionsWork must be completely filled
// first, as MenuPageOptions and OnSetDefaults do. Without a player or a record nothing is applied.
void MenuApplyOptions() {
    SettingsRecord* s = GetSettingsRecord();
    if (!g_player || !s) return;
    const int* w = OptionsWork;
    // Choices 0, 1 and 2 become speaker configurations 2, 1 and 4; anything else also gives 1.
    const int speaker = w[kOptSound] == 0 ? 2 : w[kOptSound] == 2 ? 4 : 1;
    AudioSpeakerConfig = speaker;
    s->speakerMode = static_cast<std::uint32_t>(speaker);
    if (RwaOutput* output = AudioOutput()) RwaOutputSetSpeakerConfig(output, speaker);

    // A turn speed of -1, left by an out-of-range record, is stored as 1 here, so changing any
    // option also repairs it. The player reads the speed from the record, so it is stored first.
    s->turnSpeed = static_cast<std::uint32_t>(w[kOptTurnSpeed] >= 0 && w[kOptTurnSpeed] <= 2 ? w[kOptTurnSpeed] : 1);
    g_player->ApplyTurnSpeed(*s);

    s->controlSet = static_cast<std::uint32_t>(w[kOptControlSet]);
    // The player gets the new set before the pad port and the menu buttons are bound again; keep
    // this order.
    g_player->SetControlSet(w[kOptControlSet]);
    g_player->BindPadPort();
    MenuBindButtons();

    s->subtitles = static_cast<std::uint32_t>(Flag(w[kOptSubtitles]));
    s->invertLook = static_cast<std::uint32_t>(Flag(w[kOptInvertY]));
    s->vibration = static_cast<std::uint32_t>(Flag(w[kOptVibration]));

    if (w[kOptHintMessages]) {
        s->hintMessages = 1;
    } else {
        // Runs on every apply while hints are off, so messages already waiting are dropped along
        // with the setting.
        HelpMessageQueue::ClearQueue();
        s->hintMessages = 0;
    }

    s->friendlyFireBlock = static_cast<std::uint32_t>(Flag(w[kOptFriendlyFire]));
    // The HUD may not exist; the record above keeps the setting either way.
    if (Hud* hud = DisplayManager::Get().GetHud()) hud->SetFriendlyFireBlock(w[kOptFriendlyFire] != 0);

    s->aimAssist = static_cast<std::uint32_t>(Flag(w[kOptAimAssist]));
    g_player->SetAimAssist(w[kOptAimAssist]);
}
