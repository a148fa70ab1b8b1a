#pragma once
// How the in-game page stack and the pause menu come by their pages: the
// pause page, the pause menu's sub-pages by index and the stack's overlay
// pages by slot. The multiplayer program installs the pages of src/ui
// (ingame_pages.h); with none installed a level has no in-game pages.

class cIngameSubPage;

// Overlay slots of the page stack.
enum eIngameOverlay : int {
    kOverlayScoreboard = 0,
    kOverlayEndRound = 1,
    kOverlayEndGame = 2,
    kOverlayKicked = 3,
    kOverlayQuit = 4,
    kOverlayDisconnect = 5,
    kOverlayWeaponSelect = 6,
    kOverlayTeamSelect = 7,
    kOverlayError = 8,
    kOverlayWarning = 9,
    kOverlaySlots = 10,
};

class cIngamePageMaker {
public:
    virtual ~cIngamePageMaker() = default;
    // The pause menu ("PauseMenu.layout").
    virtual cIngameSubPage* makePausePage() = 0;
    // Sub-page 1..20 of the pause menu; none for an index outside.
    virtual cIngameSubPage* makeSubPage(int index, cIngameSubPage* pauseMenu) = 0;
    // Overlay slot 0..9 for the level being loaded: its game type and
    // whether this console hosts; pausePage is the scoreboards' parent.
    virtual cIngameSubPage* makeOverlay(int slot, cIngameSubPage* pausePage, int gameType, bool host) = 0;
};

cIngamePageMaker* GetIngamePageMaker();
void SetIngamePageMaker(cIngamePageMaker* maker);
