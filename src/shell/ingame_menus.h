#pragma once
// The in-game pages of the menu engine: pause, options, restart and quit
// confirmations and the no-controller notice, with the options' apply step
// that writes the settings record and pushes each setting to its user.

#include "shell/menus.h"

struct SettingsRecord;

constexpr int kMenuKeyPause = 0;
constexpr int kMenuKeyOptions = 1;
constexpr int kMenuKeyRestart = 2;
constexpr int kMenuKeyQuit = 3;
constexpr int kMenuKeyNoController = 4;

constexpr const char* kInGameTextPrefix = "ZEB_InGameText+Event_";
constexpr int kInGameMenuTextCount = 42;
// Key suffix n of the 42 texts, in the order they are requested.
const char* InGameMenuTextKey(int n);
// The text of an in-game text asset by suffix, "NULL - REPLACE ME" when it
// is not loaded or has no text.
const char* InGameMenuText(const char* suffix);

// The value index of each options item while the page is up.
enum OptionsItem : int {
    kOptSound = 0,
    kOptTurnSpeed,
    kOptControlSet,
    kOptSubtitles,
    kOptInvertY,
    kOptVibration,
    kOptHintMessages,
    kOptFriendlyFire,
    kOptAimAssist,
    kOptionsWorkCount,
};
extern int OptionsWork[kOptionsWorkCount];

// The local player as the options see it: its control-set field and pad
// binding, the player settings object's turn-speed scaling and aim-assist
// field. None (the game's own today) leaves the options page empty.
class MenuOptionsPlayer {
public:
    virtual ~MenuOptionsPlayer() = default;
    virtual void SetControlSet(int set) = 0;
    virtual void BindPadPort() = 0;
    virtual void ApplyTurnSpeed(const SettingsRecord& settings) = 0;
    virtual void SetAimAssist(int value) = 0;
};
void MenuSetOptionsPlayer(MenuOptionsPlayer* player);
MenuOptionsPlayer* MenuGetOptionsPlayer();

void MenuPageInGamePause(MenuPage* page, void* argument);
void MenuPageOptions(MenuPage* page, void* argument);
void MenuPageRestart(MenuPage* page, void* argument);
void MenuPageQuit(MenuPage* page, void* argument);
void MenuPageNoController(MenuPage* page, void* argument);
void MenuApplyOptions();
