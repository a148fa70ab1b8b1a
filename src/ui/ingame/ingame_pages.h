#pragma once
// The in-game pages of the multiplayer program: the page maker that gives
// the in-game page stack and the pause menu their pages, with the layout
// files each slot and sub-page loads.

#include "ui/ingame/ingame_page_maker.h"

// The pause menu's sub-page table: 21 entries, index 0 the menu itself.
constexpr int kPauseSubPages = 21;

// The layout of pause sub-page 0..20; null outside.
const char* PauseSubPageLayout(int index);
// The layout of overlay slot 0..9 (Death variants in deathmatch, Team
// variants otherwise); null outside.
const char* OverlayLayout(int slot, int gameType);
// The scoreboards' second layout (their options): the host's or the
// client's; null for the slots without one.
const char* OverlaySecondLayout(int slot, bool host);

class cIngamePages : public cIngamePageMaker {
public:
    cIngameSubPage* makePausePage() override;
    cIngameSubPage* makeSubPage(int index, cIngameSubPage* pauseMenu) override;
    cIngameSubPage* makeOverlay(int slot, cIngameSubPage* pausePage, int gameType, bool host) override;
};

// The one maker the multiplayer program installs.
cIngamePages& IngamePages();
