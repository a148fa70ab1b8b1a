#pragma once
// The in-game choice pages by the index or slot they stand at: the weapon
// and team pages, the vote and kick pages of the pause menu, and the
// scoreboards, selections and error screen of the page stack's overlays.

class cIngameSubPage;

// Sub-pages 1, 2, 8, 9, 10, 11, 12 and 17; none for another index.
cIngameSubPage* MakeChoiceSubPage(int index, cIngameSubPage* pauseMenu);
// Overlay slots 0 to 8; none for another slot.
cIngameSubPage* MakeChoiceOverlay(int slot, cIngameSubPage* pausePage, int gameType, bool host);
