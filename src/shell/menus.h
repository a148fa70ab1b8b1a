#pragma once
// The menu engine: small framed text pages over the running game or a still
// screen, at most two open at once. A page is built by its handler, found by
// key in one fixed table; the engine reads the pad once a frame, moves the
// cursor, changes values and calls the choices' callbacks, and draws the top
// page into a camera in a screen space of 512 by 448 units (y down).

#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_types.h"

#include <cstddef>
#include <cstdint>

struct Font;
struct RwCamera;
struct MenuPage;
struct MenuItem;
struct MenuChoice;

constexpr int kMenuStackSlots = 2;
constexpr int kMenuItemsMax = 16;
constexpr int kMenuChoicesMax = 8;
constexpr int kMenuTitleLines = 5;
constexpr int kMenuLabelSize = 64;   // 63 characters
constexpr int kMenuChoiceSize = 28;  // 27 characters
constexpr int kMenuPageTableSize = 36;
constexpr int kMenuFrameQuads = 13;

// Hint flags, in the order of the hint bar.
enum MenuHint : int {
    kMenuHintUnpause = 0,
    kMenuHintNavigate = 1,
    kMenuHintChangeOption = 2,
    kMenuHintSelect = 3,
    kMenuHintBack = 4,
    kMenuHintCount = 5,
};

// The menu's sounds, played through the level's global sound ids.
enum MenuSound : int {
    kMenuSoundMove = 0,
    kMenuSoundChange = 1,
    kMenuSoundBack = 2,
    kMenuSoundOpen = 3,  // the campaign's, as a page opens
    kMenuSoundCount = 4,
};
// The global sound attribute numbers of the sounds.
constexpr int kMenuSoundAliasIndex[kMenuSoundCount] = {26, 28, 27, 29};

using MenuChoiceCallback = void (*)(MenuPage* page, MenuItem* item, MenuChoice* choice, void* argument);
using MenuPerFrame = void (*)(MenuPage* page, void* argument);
using MenuPageHandler = void (*)(MenuPage* page, void* argument);

struct MenuChoice {
    char text[kMenuChoiceSize];
    MenuChoiceCallback onChange;
    void* onChangeArg;
    MenuChoiceCallback onSelect;
    void* onSelectArg;
};

struct MenuItem {
    char label[kMenuLabelSize];
    MenuChoice choices[kMenuChoicesMax];
    int choiceCount;
    int currentChoice;  // -1: none shown
    int centred;
    int hasGlyph;  // a choice holds a pad-button token: the line stands lower
};

struct MenuQuad {
    RwIm2DVertex v[4];  // strip order: left bottom, left top, right bottom, right top
};

struct MenuPage {
    int inUse;
    int hints[kMenuHintCount];
    float width, height;
    float offsetX, offsetY;
    int itemCount;
    int currentItem;  // -1: none highlighted
    RwIm2DVertex background[4];
    RwV2d corners[4];  // top left, bottom left, top right, bottom right
    MenuItem items[kMenuItemsMax];
    char title[kMenuTitleLines][kMenuLabelSize];
    int key;
    int centreTitle;
    int showHints;
    MenuPerFrame perFrame;
    void* perFrameArg;
    int cardStyle;  // memory-card page: never moved, no back button
    // Title underline, outline (top, bottom, left, right), border, outer edge.
    MenuQuad frame[kMenuFrameQuads];
};

struct MenuPageEntry {
    int key;
    MenuPageHandler handler;
};

// What the menus ask of the layers above.
struct MenuServices {
    // Sets the quit-requested bit and starts the fade that leaves the level.
    void (*requestLevelQuit)() = nullptr;
    // The head of the objective display order (255: no objective shown).
    int (*objectiveDisplayHead)() = nullptr;
};
MenuServices& GetMenuServices();
void SetMenuServices(const MenuServices& services);

void MenuInit();
void MenuSetFont(Font* font);
Font* MenuGetFont();
// Loads the memory-card text bank: into the caller's buffer of `size`
// bytes (the caller owns it), or, with none, into a block the engine owns.
// 1 when the bank loaded.
int MenuLoadTextBank(void* buffer, std::size_t size);
bool MenuTextBankHeld();
// The caller's storage is going: the bank's texts are forgotten (an
// engine-owned bank is freed).
void MenuReleaseTextBank();
void MenuShutdown();
void MenuLevelStart();
void MenuBindTexts();
void MenuBindButtons();

// The campaign's forms (off: the match's): an opened page plays the open
// sound, input is read raw, and every update checks the controller (the
// no-controller page replaces a page of the paused game, the pause menu
// comes back with the controller).
void MenuSetCampaignForms(bool on);
bool MenuCampaignForms();
// The campaign numbers the memory-card pages from 24 on one higher (its
// key 24 holds nothing; its no-controller notice is 36): the program's key
// of the page the match numbers `matchKey`, and back (-1 for none).
int MenuCardKey(int matchKey);
int MenuMatchCardKey(int key);

// A target given becomes the camera the pages are drawn to; without one
// (none given before either) nothing opens. 0 for a key not in the table.
int MenuOpenPage(int key, void* argument, RwCamera* target = nullptr);
int IsMenuPageOpen(int key);
void MenuClosePage(int key, int playBackSound);
void MenuCloseAll();
int MenuCloseTop();
int MenuDepth();
int MenuTopPageKey();
// The page of a stack slot (0 or 1), none when free.
MenuPage* MenuStackPage(int slot);
bool MenuEnabled();

void MenuUpdate();
void MenuRender(RwCamera* camera);
// The camera last given to MenuRender (none before).
RwCamera* MenuCamera();

MenuItem* MenuAddLine(MenuPage* page);
MenuChoice* MenuAddChoice(MenuItem* item, const char* text);
void MenuAddWrappedText(MenuPage* page, const char* text, int width);
void MenuSetTitle(MenuPage* page, int line, const char* text);
void MenuSetLabel(MenuItem* item, const char* text);
void MenuLayoutPage(MenuPage* page, float x, float y);
void MenuBuildFrame(MenuPage* page);

// The colours and page displacements (the level's shell settings object
// writes them; MenuInit puts the defaults back).
struct MenuShellSettings;
MenuShellSettings& MenuLevelSettings();

// The page table (36 entries and its end).
const MenuPageEntry* MenuPageTable();

// The hint bar's x positions (fractions of 512) for n hints drawn, and its y.
float MenuHintX(int shown, int index);
constexpr float kMenuHintY = 0.945f * 448.0f;

// Sounds asked for since MenuInit (the sound layer plays those it can).
int MenuSoundCount(int sound);

// The in-game menu's "closed" flag; the pause handling clears it.
extern int MenuClosedFlag;
