#pragma once
// The in-game menus. (Placeholder until the HUD, front end and saves are built.)

// In-game menu engine defaults.
void MenuInit();
// Closes every page and frees the text bank.
void MenuShutdown();
// Resets the page stack for a level.
void MenuLevelStart();
// Per-frame menu input, item changes, sounds and option apply.
void MenuUpdate();

// The in-game menu's "closed" flag; the pause handling clears it.
extern int MenuClosedFlag;
