/*
 * Keeps a stack of menu pages in a fixed array and feeds input to, and draws, the top one.
 * MenuOpenPage finds the key in the page table and takes the next slot, and the page's handler
 * then adds lines and choices and lays them out. MenuUpdate turns pad input into moves, callbacks
 * and closes, while MenuRender draws the quads and text from the last layout. Shared state sits in
 * g_menu and g_pages: a camera must be known before a page opens, and a font must be set before
 * one is measured or drawn. The game's input modes are saved at the first open and put back when
 * the stack empties.
 */
#include "shell/menus.h"

#include "audio/entity_voices.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "core/heap_layer.h"
#include "framework/run_state.h"
#include "god/god_asset.h"
#include "god/god_database.h"
#include "god/god_text.h"
#include "input/controller_input.h"
#include "input/input_remap.h"
#include "levelobjects/level/level_shell.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_texture.h"
#include "shell/font.h"
#include "shell/ingame_menus.h"
#include "shell/mc_pages.h"
#include "shell/mc_text_bank.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"

#include <cstring>

// File scope: the console's flag, shared with the pause handling, which clears it.
int MenuClosedFlag = 0;

namespace {

constexpr float kScreenW = 512.0f;
constexpr float kScreenH = 448.0f;
constexpr float kTextHeight = 19.0f;
// 23.75. DrawItems widens a lit, centred line by the same 1.25, so the two must change together.
constexpr float kHighlightHeight = 19.0f * 1.25f;
constexpr float kTitleTop = 17.8125f;
constexpr float kLineStep = 20.0f;
constexpr float kBelowTitle = 13.062499f;
constexpr float kGlyphDrop = 8.482142f;
constexpr int kObjectiveNone = 255;

// Pad buttons of the control-set numbering: up, down, left, right, select, back.
constexpr int kMenuButtons[6] = {6, 7, 8, 9, 3, 2};
// Indexes into kMenuButtons and Engine::buttons, so the order here must match the order there.
enum { kUp, kDown, kLeft, kRight, kSelect, kBack };

// Indexed like MenuPage::hints: the flag at h shows the text at h.
const char* const kHintTextKeys[kMenuHintCount] = {
    "ZEB_InGameText+Event_MenuUnPause", "ZEB_InGameText+Event_MenuNavigate",
    "ZEB_InGameText+Event_MenuChangeOption", "ZEB_InGameText+Event_MenuAction",
    "ZEB_InGameText+Event_MenuGenericText_Back"};

using Colour = ShellColour;

// The engine's state apart from the pages. MenuInit replaces it with a fresh one, so a field that
// must outlive a new start has to be copied there by hand.
struct Engine {
    // Index into g_pages of the page on top, -1 with none open.
    int top = -1;
    Font* font = nullptr;
    RwCamera* camera = nullptr;
    bool enabled = false;
    // -1 marks a button with no input bound, which Pressed reads as not pressed.
    int buttons[6] = {-1, -1, -1, -1, -1, -1};
    char hintTexts[kMenuHintCount][kMenuLabelSize] = {};
    bool hintsFetched = false;
    // The game's own modes, meaningful only while modesSaved is set.
    int savedModes[kGameInputCount] = {};
    bool modesSaved = false;
    bool bankLoaded = false;
    bool bankOwned = false;
    char* bankBlock = nullptr;  // the engine's own block, when it owns one
    // Background, border, line, text and highlight colours and the two
    // page displacements; the level's shell settings object may set them.
    MenuShellSettings look;
    unsigned changes = 0;  // opens and closes, so a callback's effect is seen
    // Requests per sound, counted even when nothing is played.
    int sounds[kMenuSoundCount] = {};
    bool campaign = false;
};

// File scope: the console's one menu engine, its fixed page stack and hook table, reached through free functions.
Engine g_menu;
// Slots 0 to top hold the open pages without gaps; a slot that is given up is reset.
MenuPage g_pages[kMenuStackSlots];
MenuServices g_services;

// The order of entries does not matter, but the -1 entry must stay last, because the search in
// MenuOpenPage stops there.
const MenuPageEntry kPageTable[kMenuPageTableSize + 1] = {
    {5, MC_CardPage},  {6, MC_CardPage},  {7, MC_CardPage},  {8, MC_CardPage},  {9, MC_CardPage},
    {10, MC_CardPage}, {11, MC_CardPage}, {12, MC_SelectSlotMenu}, {13, MC_CardPage}, {20, MC_CardPage},
    {14, MC_CardPage}, {15, MC_CardPage}, {16, MC_CardPage}, {17, MC_CardPage}, {18, MC_CardPage},
    {19, MC_CardPage}, {21, MC_CardPage}, {22, MC_CardPage}, {25, MC_CardPage}, {23, MC_CardPage},
    {24, MC_CardPage}, {26, MC_CardPage}, {27, MC_CardPage}, {28, MC_CardPage}, {29, MC_CardPage},
    {30, MC_CardPage}, {31, MC_CardPage}, {32, MC_CardPage}, {33, MC_CardPage}, {34, MC_CardPage},
    {35, MC_CardPage}, {0, MenuPageInGamePause}, {1, MenuPageOptions}, {3, MenuPageQuit},
    {2, MenuPageRestart}, {4, MenuPageNoController}, {-1, nullptr}};

// The campaign's table: the card pages from 24 on one key higher, and the
// card screens' no-controller notice with the no-controller page's lines.
const MenuPageEntry kCampaignPageTable[kMenuPageTableSize + 1] = {
    {5, MC_CardPage},  {6, MC_CardPage},  {7, MC_CardPage},  {8, MC_CardPage},  {9, MC_CardPage},
    {10, MC_CardPage}, {11, MC_CardPage}, {12, MC_SelectSlotMenu}, {13, MC_CardPage}, {20, MC_CardPage},
    {14, MC_CardPage}, {15, MC_CardPage}, {16, MC_CardPage}, {17, MC_CardPage}, {18, MC_CardPage},
    {19, MC_CardPage}, {21, MC_CardPage}, {22, MC_CardPage}, {23, MC_CardPage}, {25, MC_CardPage},
    {26, MC_CardPage}, {27, MC_CardPage}, {28, MC_CardPage}, {29, MC_CardPage}, {30, MC_CardPage},
    {31, MC_CardPage}, {32, MC_CardPage}, {33, MC_CardPage}, {34, MC_CardPage}, {35, MC_CardPage},
    {36, MenuPageNoController}, {0, MenuPageInGamePause}, {1, MenuPageOptions}, {3, MenuPageQuit},
    {2, MenuPageRestart}, {4, MenuPageNoController}, {-1, nullptr}};

// Copies at most size - 1 characters and always ends the copy.
void CopyCut(char* out, std::size_t size, const char* text) {
    // A null text gives an empty string. The size must be at least 1, as the end is always
    // written: with size 4, "pause" becomes "pau".
    std::size_t n = 0;
    if (text)
        for (; text[n] && n + 1 < size; ++n) out[n] = text[n];
    out[n] = '\0';
}

// A line can become the current one when any of its choices has a callback, not just the one
// shown. DrawItems asks more before it lights the line: the shown choice itself must have one.
bool Selectable(const MenuItem& item) {
    for (int c = 0; c < item.choiceCount; ++c)
        if (item.choices[c].onChange || item.choices[c].onSelect) return true;
    return false;
}

// Zeroing also clears the callbacks and the background's depth, which MenuBuildFrame reads as "no
// depth set". The fields whose resting value is not zero are filled in afterwards.
void ResetPage(MenuPage& page) {
    std::memset(&page, 0, sizeof page);
    page.width = page.height = 100.0f;
    page.currentItem = -1;
    page.key = -1;
    page.centreTitle = 1;
}

// The guard protects the game's modes: a second save while a menu is open would store the menu's
// eTriggerPressed over them, and RestoreModes would then bring back the wrong set.
void SaveModes() {
    if (g_menu.modesSaved) return;
    for (int i = 0; i < kGameInputCount; ++i) {
        g_menu.savedModes[i] = GetInputMapping(i);
        SetInputMapping(i, eTriggerPressed);
    }
    g_menu.modesSaved = true;
}

// Does nothing unless a set is saved, so MenuShutdown and MenuLevelStart can call it whether or
// not a page was open.
void RestoreModes() {
    if (!g_menu.modesSaved) return;
    for (int i = 0; i < kGameInputCount; ++i) SetInputMapping(i, g_menu.savedModes[i]);
    g_menu.modesSaved = false;
}

// Called after pages are removed. While a page remains the menu's input modes stay in force; the
// game's return with the last close.
void StackEmptied() {
    if (g_menu.top < 0) {
        g_menu.top = -1;
        RestoreModes();
    }
}

// The sound must be a valid index below kMenuSoundCount, as it is used on the counts and the alias
// table directly. With no player entity, the move and change sounds are counted but not started.
void PlayMenuSound(int sound) {
    ++g_menu.sounds[sound];
    const GodID id = AudioGlobalSoundSettings().aliases[kMenuSoundAliasIndex[sound]];
    GameEntity* player = LevelGlobalGet(0);
    if (player) {
        PlaySoundAlias(AudioEntityVoices(player), id, nullptr, 0, EntityWorldPosition(player), 0, 0);
    } else if (sound == kMenuSoundOpen) {
        // Before a level: the menu's global voices, with (1, 1, 1) for a place.
        const RwV3d ones{1.0f, 1.0f, 1.0f};
        PlaySoundAlias(AudioGlobalVoiceManager(), id, nullptr, 0, &ones, 0, 0);
    } else if (sound == kMenuSoundBack) {
        // Without a player only the back sound plays, through the global owner.
        PlaySoundAlias(AudioGlobalVoiceManager(), id, nullptr, 0, nullptr, 0, 0);
    }
}

bool Pressed(int button) {
    const int input = g_menu.buttons[button];
    // The campaign has no page stack to block its menus.
    if (input < 0) return false;
    return (g_menu.campaign ? g_controllerInput.GetInputRaw(0, input) : g_controllerInput.GetInput(0, input)) != 0.0f;
}

// Steps from the given line with wrap-around and tries the starting line last, so a lone
// selectable line finds itself again. With three lines, going up from 0 gives (0 - 1 + 3) % 3 = 2.
// Returns -1 when no line can be selected.
int NextSelectable(const MenuPage& page, int from, int step) {
    if (page.itemCount <= 0) return -1;
    int at = from;
    for (int n = 0; n < page.itemCount; ++n) {
        at = (at + step + page.itemCount) % page.itemCount;
        if (Selectable(page.items[at])) return at;
    }
    return -1;
}

bool ObjectivesShown() {
    return g_services.objectiveDisplayHead && g_services.objectiveDisplayHead() != kObjectiveNone;
}

// Corners go in triangle-strip order: left bottom, left top, right bottom, right top, with y
// growing downwards. Another order would fold the quad over itself.
void SetQuad(MenuQuad& quad, float x0, float x1, float y0, float y1, const Colour& c) {
    const float xs[4] = {x0, x0, x1, x1};
    const float ys[4] = {y1, y0, y1, y0};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertex& v = quad.v[i];
        RwIm2DVertexSetScreenX(&v, xs[i]);
        RwIm2DVertexSetScreenY(&v, ys[i]);
        RwIm2DVertexSetScreenZ(&v, RwIm2DGetNearScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v, 1.0f);
        RwIm2DVertexSetIntRGBA(&v, c.r, c.g, c.b, c.a);
    }
}

// Counts the title lines that hold text. An empty one between two others takes no room, and
// DrawItems skips it in the same way.
int TitleLines(const MenuPage& page) {
    int n = 0;
    for (const auto& line : page.title) n += line[0] ? 1 : 0;
    return n;
}

// Without a font everything measures 0, so a page laid out before MenuSetFont ends up just 20
// wide.
float Width(const char* text, float height) { return g_menu.font ? FontStringWidth(g_menu.font, text, height) : 0.0f; }

// A choice holding a pad-button token measures at the plain height without
// its last two characters.
float ChoiceWidth(const char* text, bool* glyph) {
    if (std::strchr(text, '$')) {
        *glyph = true;
        char cut[kMenuChoiceSize];
        CopyCut(cut, sizeof cut, text);
        const std::size_t n = std::strlen(cut);
        cut[n >= 2 ? n - 2 : 0] = '\0';
        return Width(cut, kTextHeight);
    }
    // Measured at the highlighted height, the larger of the two a choice can be drawn at, so the
    // page does not have to grow when the line is lit.
    return Width(text, kHighlightHeight);
}

void SaveAndSetStates(std::uintptr_t* saved);
void RestoreStates(const std::uintptr_t* saved);

// Paired by position with the wanted values in SaveAndSetStates; a state added here needs its
// value at the same place there.
constexpr RwRenderState kStates[] = {
    rwRENDERSTATESRCBLEND,      rwRENDERSTATEDESTBLEND, rwRENDERSTATEVERTEXALPHAENABLE, rwRENDERSTATEZWRITEENABLE,
    rwRENDERSTATEZTESTENABLE,   rwRENDERSTATESHADEMODE, rwRENDERSTATETEXTUREFILTER,     rwRENDERSTATECULLMODE,
    rwRENDERSTATEFOGENABLE,     rwRENDERSTATETEXTURERASTER, rwRENDERSTATETEXTUREADDRESS};
constexpr int kStateCount = static_cast<int>(sizeof kStates / sizeof kStates[0]);

// The caller's array must hold kStateCount values. Each state is read before it is overwritten, so
// RestoreStates can put back what the scene had set.
void SaveAndSetStates(std::uintptr_t* saved) {
    const std::uintptr_t wanted[kStateCount] = {rwBLENDSRCALPHA,    rwBLENDINVSRCALPHA, 1, 0, 0, rwSHADEMODEGOURAUD,
                                                rwFILTERLINEAR,     rwCULLMODECULLNONE, 0, 0, rwTEXTUREADDRESSCLAMP};
    for (int i = 0; i < kStateCount; ++i) {
        saved[i] = RwRenderStateValue(kStates[i]);
        RwRenderStateSet(kStates[i], reinterpret_cast<void*>(wanted[i]));
    }
}

void RestoreStates(const std::uintptr_t* saved) {
    for (int i = 0; i < kStateCount; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(saved[i]));
}

RwRGBA Rgba(const Colour& c) { return RwRGBA{c.r, c.g, c.b, c.a}; }

// Menu positions count down from the top of the screen and the font's count up, so y = 48 is
// printed at 448 - 48 = 400.
void Print(const char* text, float x, float y, const Colour& c, float height) {
    if (!text || !text[0]) return;
    FontPrint(g_menu.font, text, RwV2d{x, kScreenH - y}, Rgba(c), nullptr, height);
}

// The depth test is off while this runs, so drawing order alone decides what covers what:
// background, then frame, then text.
void DrawItems(const MenuPage& page) {
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, const_cast<RwIm2DVertex*>(page.background), 4);
    const int titles = TitleLines(page);
    // Underline (with a title), border, outline, outer edge.
    static const int kOrder[kMenuFrameQuads] = {0, 5, 6, 7, 8, 1, 2, 3, 4, 9, 10, 11, 12};
    for (int q : kOrder)
        if (q != 0 || titles > 0)
            RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, const_cast<RwIm2DVertex*>(page.frame[q].v), 4);

    // These corners date from the last MenuBuildFrame. Lines added after that are drawn but do not
    // enlarge the page.
    const float left = page.corners[0].x, top = page.corners[0].y;
    const float right = page.corners[2].x;
    const float centre = 0.5f * (left + right);
    float y = top + kTitleTop;
    for (const auto& line : page.title) {
        if (!line[0]) continue;
        const float x = page.centreTitle ? centre - 0.5f * Width(line, kTextHeight) : left + 10.0f;
        Print(line, x, y, g_menu.look.colours[3], kTextHeight);
        y += kLineStep;
    }
    // With one title line, the first item sits at top + 17.8125 + 20 + 13.0625 = top + 50.875;
    // without a title it sits at top + 17.8125.
    if (titles > 0) y += kBelowTitle;
    bool glyphSeen = false;
    for (int i = 0; i < page.itemCount; ++i) {
        const MenuItem& item = page.items[i];
        // Stays set for the rest of the page: the first line with a glyph and the lines below it
        // drop by kGlyphDrop once, however many glyphs follow.
        if (item.hasGlyph) glyphSeen = true;
        const float lineY = y + kLineStep * static_cast<float>(i) + (glyphSeen ? kGlyphDrop : 0.0f);
        const MenuChoice* shown =
            item.currentChoice >= 0 && item.currentChoice < item.choiceCount ? &item.choices[item.currentChoice] : nullptr;
        const bool lit = i == page.currentItem && shown && (shown->onChange || shown->onSelect);
        char text[kMenuLabelSize + 2 + kMenuChoiceSize];
        // Label "Sound" with choice "On" gives "Sound: On"; an empty label leaves the choice
        // alone, without the colon. The buffer has room for a full label, the separator and a full
        // choice.
        std::snprintf(text, sizeof text, "%s%s%s", item.label, item.choiceCount > 0 && item.label[0] ? ": " : "",
                      shown ? shown->text : "");
        const float height = lit ? kHighlightHeight : kTextHeight;
        float x = left + 10.0f;
        if (item.centred) {
            char measured[sizeof text];
            CopyCut(measured, sizeof measured, text);
            if (item.hasGlyph) {
                const std::size_t n = std::strlen(measured);
                // A line with a pad-button token is centred by its width without the last four
                // characters; a text of four or fewer counts as empty.
                measured[n >= 4 ? n - 4 : 0] = '\0';
            }
            // A text 100 wide starts 50 left of the centre, or 62.5 when lit, so it grows evenly
            // to both sides.
            x = centre - 0.5f * Width(measured, kTextHeight) * (lit ? 1.25f : 1.0f);
        }
        Print(text, x, lineY, lit ? g_menu.look.colours[3] : g_menu.look.colours[2], height);
    }
}

void DrawHints(const MenuPage& page) {
    // The texts are fetched at the first draw that shows hints and kept until MenuInit. A name not
    // found at that moment stays as GodText::kMissing, so the text assets have to be in place
    // before then.
    if (!g_menu.hintsFetched) {
        for (int h = 0; h < kMenuHintCount; ++h) {
            const auto* text = static_cast<const GodText*>(GodAssetFindByName(kHintTextKeys[h]));
            CopyCut(g_menu.hintTexts[h], kMenuLabelSize,
                    text && text->GetType() == GodText::kType ? text->GetText(nullptr, 0, 0) : GodText::kMissing);
        }
        g_menu.hintsFetched = true;
    }
    int flagged[kMenuHintCount];
    int shown = 0;
    // Takes the first three flagged hints in hint order and drops the rest, since MenuHintX has
    // places for no more than three.
    for (int h = 0; h < kMenuHintCount && shown < 3; ++h)
        if (page.hints[h]) flagged[shown++] = h;
    for (int i = 0; i < shown; ++i)
        Print(g_menu.hintTexts[flagged[i]], MenuHintX(shown, i) * kScreenW, kMenuHintY, g_menu.look.colours[2], kTextHeight);
}

}  // namespace

MenuServices& GetMenuServices() { return g_services; }
void SetMenuServices(const MenuServices& services) { g_services = services; }


const MenuPageEntry* MenuPageTable() { return g_menu.campaign ? kCampaignPageTable : kPageTable; }

// In the campaign 23 stays 23, 24 becomes 25 and 35 becomes 36. Outside it keys pass through
// unchanged.
int MenuCardKey(int matchKey) { return g_menu.campaign && matchKey >= 24 ? matchKey + 1 : matchKey; }

// The reverse of MenuCardKey: in the campaign 25 gives back 24, while 24 gives -1 because no match
// key maps to it.
int MenuMatchCardKey(int key) {
    if (!g_menu.campaign || key < 24) return key;
    return key == 24 ? -1 : key - 1;
}
// Writes through this reference act on the live settings. Text colours are read at each draw, but
// frame colours and displacements reach an open page only through its next MenuBuildFrame.
// MenuInit puts the defaults back.
MenuShellSettings& MenuLevelSettings() { return g_menu.look; }

// The font and the button bindings do not survive: MenuSetFont must be called again before
// MenuRender draws, and the next MenuOpenPage binds the buttons.
void MenuInit() {
    // The camera, the saved input modes and the program's forms outlive a
    // new start.
    MenuReleaseTextBank();
    // The bank has to be released before g_menu is overwritten below, or the pointer to an owned
    // block would be lost.
    Engine fresh;
    fresh.camera = g_menu.camera;
    fresh.campaign = g_menu.campaign;
    // Carried over so that the next SaveModes does not take the menu's own modes for the game's.
    fresh.modesSaved = g_menu.modesSaved;
    std::memcpy(fresh.savedModes, g_menu.savedModes, sizeof fresh.savedModes);
    // Counts on from the old value, so that UpdatePages notices when a callback has started the
    // engine anew.
    fresh.changes = g_menu.changes + 1;
    fresh.enabled = true;
    g_menu = fresh;
    for (MenuPage& page : g_pages) ResetPage(page);
}

void MenuSetFont(Font* font) { g_menu.font = font; }
Font* MenuGetFont() { return g_menu.font; }
bool MenuEnabled() { return g_menu.enabled; }
int MenuSoundCount(int sound) { return sound >= 0 && sound < kMenuSoundCount ? g_menu.sounds[sound] : 0; }

// With a null buffer the loader's block belongs to the engine, and MenuReleaseTextBank frees it; a
// caller's buffer stays the caller's to free. The old bank goes first, so a failed load returns 0
// with no bank held.
int MenuLoadTextBank(void* buffer, std::size_t size) {
    MenuReleaseTextBank();
    char* block = MenuTextBankLoad(buffer, buffer ? size : 0);
    if (!block) return 0;
    g_menu.bankLoaded = true;
    g_menu.bankOwned = buffer == nullptr;
    g_menu.bankBlock = g_menu.bankOwned ? block : nullptr;
    return 1;
}

bool MenuTextBankHeld() { return g_menu.bankLoaded; }

void MenuReleaseTextBank() {
    // No text slot may point into storage that is going.
    if (g_menu.bankLoaded) MenuTextBankClear();
    if (g_menu.bankBlock) MemFree(g_menu.bankBlock);
    g_menu.bankBlock = nullptr;
    g_menu.bankLoaded = false;
    g_menu.bankOwned = false;
}

// Drops the pages without a back sound. MenuRender then draws nothing until MenuInit sets enabled
// again.
void MenuShutdown() {
    for (MenuPage& page : g_pages) ResetPage(page);
    g_menu.top = -1;
    ++g_menu.changes;
    RestoreModes();
    MenuReleaseTextBank();
    g_menu.enabled = false;
    // The camera goes with the level or the front end that drew with it; a
    // page opened later waits for the next draw to learn a live one.
    g_menu.camera = nullptr;
}

// Empties the stack silently and gives the game its input modes back, but keeps the camera, the
// font and the text bank.
void MenuLevelStart() {
    for (MenuPage& page : g_pages) ResetPage(page);
    g_menu.top = -1;
    ++g_menu.changes;
    RestoreModes();
}

// Only requests the texts: nothing here waits for them or keeps a pointer to them.
void MenuBindTexts() {
    for (int i = 0; i < kInGameMenuTextCount; ++i) {
        char key[96];
        std::snprintf(key, sizeof key, "%s%s", kInGameTextPrefix, InGameMenuTextKey(i));
        GodAssetRequestByName(key, GodText::kType, nullptr, nullptr, nullptr);
    }
}

// Without a pad the earlier bindings stay. MenuOpenPage calls this at each open, so a changed
// control set takes effect with the next page.
void MenuBindButtons() {
    if (!PadPresent) return;
    for (int b = 0; b < 6; ++b) g_menu.buttons[b] = g_controllerInput.InputOfButton(kMenuButtons[b], 0);
}

// Switches the page table, the input reading, the open sound and the controller check together.
// Pages already open keep the key they were opened with.
void MenuSetCampaignForms(bool on) { g_menu.campaign = on; }

bool MenuCampaignForms() { return g_menu.campaign; }

// Returns 0 and leaves the stack as it was when no camera is known, the stack is full or the key
// is not in the current table. A given target is remembered even then. A return of 1 does not
// promise that the page is still open, as its handler may have closed it.
int MenuOpenPage(int key, void* argument, RwCamera* target) {
    if (target) g_menu.camera = target;
    if (!g_menu.camera) return 0;
    MenuBindButtons();
    if (g_menu.top >= kMenuStackSlots - 1) return 0;
    const MenuPageEntry* entry = nullptr;
    for (const MenuPageEntry* e = MenuPageTable(); e->key != -1; ++e)
        if (e->key == key) entry = e;
    if (!entry) return 0;
    MenuPage& page = g_pages[++g_menu.top];
    ResetPage(page);
    // The background's depth is set before the handler runs, because MenuBuildFrame keeps a depth
    // it finds there. A near clip plane of 0.5 gives a reciprocal of 2; zero or less falls back to
    // 1.
    const float nearZ = RwIm2DGetNearScreenZ();
    const float nearClip = RwCameraGetNearClipPlane(g_menu.camera);
    for (RwIm2DVertex& v : page.background) {
        RwIm2DVertexSetScreenZ(&v, nearZ);
        RwIm2DVertexSetRecipCameraZ(&v, nearClip > 0.0f ? 1.0f / nearClip : 1.0f);
    }
    page.inUse = 1;
    page.key = key;
    ++g_menu.changes;
    // The modes are saved before the handler, so a handler that opens a
    // second page still finds the first page's saved set.
    if (g_menu.top == 0) SaveModes();
    if (entry->handler) entry->handler(&page, argument);
    if (g_menu.campaign) PlayMenuSound(kMenuSoundOpen);
    return 1;
}

int IsMenuPageOpen(int key) {
    for (const MenuPage& page : g_pages)
        if (page.inUse && page.key == key) return 1;
    return 0;
}

// Closes each page with this key, from the top down. Closing key 1 in a stack of 0, 1, 4 moves
// page 4 into slot 1 and resets slot 2, so a MenuPage pointer held across this call may point at
// another page. The back sound belongs to a page that was on top when it closed.
void MenuClosePage(int key, int playBackSound) {
    for (int slot = g_menu.top; slot >= 0; --slot) {
        if (!g_pages[slot].inUse || g_pages[slot].key != key) continue;
        const bool wasTop = slot == g_menu.top;
        // A page closed under the top one: the top moves down into its slot,
        // so the stack stays packed and empties at the last close.
        for (int s = slot; s < g_menu.top; ++s) g_pages[s] = g_pages[s + 1];
        ResetPage(g_pages[g_menu.top]);
        --g_menu.top;
        ++g_menu.changes;
        if (wasTop && playBackSound) PlayMenuSound(kMenuSoundBack);
    }
    StackEmptied();
}

// Plays one back sound however many pages go, and plays it on an empty stack too.
void MenuCloseAll() {
    for (int slot = g_menu.top; slot >= 0; --slot) ResetPage(g_pages[slot]);
    g_menu.top = -1;
    ++g_menu.changes;
    PlayMenuSound(kMenuSoundBack);
    StackEmptied();
}

// Returns -1 without a sound when no page is open, otherwise 0.
int MenuCloseTop() {
    if (g_menu.top < 0) return -1;
    ResetPage(g_pages[g_menu.top]);
    --g_menu.top;
    ++g_menu.changes;
    PlayMenuSound(kMenuSoundBack);
    StackEmptied();
    return 0;
}

int MenuDepth() { return g_menu.top + 1; }
int MenuTopPageKey() { return g_menu.top >= 0 ? g_pages[g_menu.top].key : -1; }
MenuPage* MenuStackPage(int slot) {
    return slot >= 0 && slot < kMenuStackSlots && g_pages[slot].inUse ? &g_pages[slot] : nullptr;
}
RwCamera* MenuCamera() { return g_menu.camera; }

namespace {

// The campaign's controller check after each update.
void CheckController() {
    // Reads the top after UpdatePages, which may have closed it. A lost pad during a pause
    // replaces the whole stack with the notice, and a returning pad swaps the notice for the pause
    // page. Testing the top key keeps the notice from being reopened at each update.
    if (!g_menu.campaign) return;
    const int top = MenuTopPageKey();
    if (PadPresent && top == kMenuKeyNoController) {
        MenuClosePage(kMenuKeyNoController, 1);
        MenuOpenPage(kMenuKeyPause, nullptr);
    } else if (GamePaused() && !PadPresent && top != kMenuKeyNoController) {
        MenuCloseAll();
        MenuOpenPage(kMenuKeyNoController, nullptr);
    }
}

void UpdatePages();

}  // namespace

void MenuUpdate() {
    // Nothing to update or check while no page is open: a pause opens its
    // menu through the HUD, after the level's delay.
    if (g_menu.top < 0) return;
    UpdatePages();
    CheckController();
}

namespace {

void UpdatePages() {
    if (g_menu.top < 0) return;
    MenuPage* page = &g_pages[g_menu.top];
    const unsigned before = g_menu.changes;
    // A callback that opened or closed a page ends this frame's steps: the
    // page in hand may be gone or no longer on top.
    auto changed = [&] { return g_menu.changes != before; };

    if (page->perFrame) {
        page->perFrame(page, page->perFrameArg);
        if (changed()) return;
    }
    // The buttons are read after the per-frame callback and once for the whole pass, so the steps
    // below work from the same reading.
    const bool up = Pressed(kUp), down = Pressed(kDown), left = Pressed(kLeft), right = Pressed(kRight);
    const bool select = Pressed(kSelect), back = Pressed(kBack);

    // With no current line, up starts from 0 and down from -1, so in four selectable lines up
    // reaches (0 - 1 + 4) % 4 = 3 and down reaches 0. The move sound plays even if the line stays
    // the same.
    if (up) {
        page->currentItem = NextSelectable(*page, page->currentItem < 0 ? 0 : page->currentItem, -1);
        PlayMenuSound(kMenuSoundMove);
    }
    if (down) {
        page->currentItem = NextSelectable(*page, page->currentItem < 0 ? -1 : page->currentItem, 1);
        PlayMenuSound(kMenuSoundMove);
    }
    // The last line of the options page is the one that takes select; the others change with left
    // and right. The hints are set anew at each update because the current line may just have
    // moved.
    if (page->key == kMenuKeyOptions && page->itemCount > 0) {
        const bool onDefaults = page->currentItem == page->itemCount - 1;
        page->hints[kMenuHintNavigate] = 1;
        page->hints[kMenuHintSelect] = onDefaults;
        page->hints[kMenuHintChangeOption] = !onDefaults;
        page->hints[kMenuHintBack] = !onDefaults;
    }
    if (page->currentItem >= 0 && page->currentItem < page->itemCount) {
        MenuItem* item = &page->items[page->currentItem];
        for (int dir : {left ? -1 : 0, right ? 1 : 0}) {
            if (dir == 0 || item->choiceCount < 2) continue;
            const int was = item->currentChoice;
            int runs;
            if (was < 0 || was >= item->choiceCount) {
                // No choice shown: left takes the last, right the first, and
                // that choice's callback runs.
                item->currentChoice = dir < 0 ? item->choiceCount - 1 : 0;
                runs = item->currentChoice;
            } else {
                // The callback that runs is that of the choice being left, while currentChoice
                // already names the new one. With three choices, right from 2 shows (2 + 1 + 3) %
                // 3 = 0 and calls choice 2's onChange.
                item->currentChoice = (was + dir + item->choiceCount) % item->choiceCount;
                runs = was;
            }
            MenuChoice* choice = &item->choices[runs];
            if (choice->onChange) choice->onChange(page, item, choice, choice->onChangeArg);
            PlayMenuSound(kMenuSoundChange);
            if (changed()) return;
        }
        // Comes after left and right, so select acts on the choice that is shown now.
        if (select && item->currentChoice >= 0 && item->currentChoice < item->choiceCount) {
            MenuChoice* choice = &item->choices[item->currentChoice];
            if (choice->onSelect) {
                choice->onSelect(page, item, choice, choice->onSelectArg);
                if (changed()) return;
            }
        }
    }
    // Card pages and the pause page are not closed by the back button here. The options are
    // applied before their page goes, and if that opens or closes a page the close is skipped,
    // since MenuCloseTop would then take a different one.
    if (back && !page->cardStyle && page->key != kMenuKeyPause) {
        if (page->key == kMenuKeyOptions) {
            MenuApplyOptions();
            if (changed()) return;
        }
        MenuCloseTop();
    }
}

}  // namespace

// The camera is remembered even when nothing is drawn, which is how a later MenuOpenPage without a
// target gets one. A null camera is remembered too, and such an open then fails.
void MenuRender(RwCamera* camera) {
    g_menu.camera = camera;
    if (!g_menu.enabled || !g_menu.font || g_menu.top < 0 || !camera) return;
    const MenuPage& page = g_pages[g_menu.top];
    if (!page.inUse) return;
    // Our cameras do not nest: a screen loop that has begun its own update
    // is drawn into as it stands.
    const bool began = RwCameraBeginUpdate(camera) != nullptr;
    if (!began && !camera->inUpdate) return;
    Rt2dCTMPush();
    Rt2dCTMSetIdentity();
    // Both axes are divided by the height to keep the proportions: 448 units become 1 and the 512
    // of the width become about 1.143.
    Rt2dCTMScale(1.0f / kScreenH, 1.0f / kScreenH);
    std::uintptr_t saved[kStateCount];
    SaveAndSetStates(saved);
    DrawItems(page);
    if (page.showHints) DrawHints(page);
    RestoreStates(saved);
    Rt2dCTMPop();
    // Ends only an update begun here; one the caller had already begun stays open for the caller.
    if (began) RwCameraEndUpdate(camera);
}

// Returns null for a full page. MenuSetLabel and MenuAddChoice accept that null, so a builder may
// chain them and the surplus lines are dropped. The pointer is into the page itself and lasts
// until the page is reset or moved.
MenuItem* MenuAddLine(MenuPage* page) {
    if (!page || page->itemCount >= kMenuItemsMax) return nullptr;
    MenuItem* item = &page->items[page->itemCount++];
    std::memset(item, 0, sizeof *item);
    item->currentChoice = -1;
    item->centred = 1;
    return item;
}

// The callbacks start out null, and a line whose choices have none cannot be selected. The text is
// copied and cut to fit.
MenuChoice* MenuAddChoice(MenuItem* item, const char* text) {
    if (!item || item->choiceCount >= kMenuChoicesMax) return nullptr;
    MenuChoice* choice = &item->choices[item->choiceCount++];
    std::memset(choice, 0, sizeof *choice);
    CopyCut(choice->text, sizeof choice->text, text);
    return choice;
}

// An empty or null text removes the line from the title, and a line number out of range is
// ignored.
void MenuSetTitle(MenuPage* page, int line, const char* text) {
    if (page && line >= 0 && line < kMenuTitleLines) CopyCut(page->title[line], kMenuLabelSize, text);
}

void MenuSetLabel(MenuItem* item, const char* text) {
    if (item) CopyCut(item->label, sizeof item->label, text);
}

// Breaks at a newline, or at the first space once width characters have passed, so a line may run
// over by the rest of a word: width 4 turns "press start" into "press" and "start". Text beyond
// 1023 characters is cut off.
void MenuAddWrappedText(MenuPage* page, const char* text, int width) {
    if (!page || !text) return;
    // Wrapping works on a copy: the caller's text may be a constant.
    char copy[1024];
    CopyCut(copy, sizeof copy, text);
    char* start = copy;
    char* at = copy;
    int count = 0;
    for (; *at; ++at, ++count) {
        if (*at == '\n' || (*at == ' ' && count >= width)) {
            *at = '\0';
            MenuSetLabel(MenuAddLine(page), start);
            start = at + 1;
            // The loop's own increment brings this to 0 at the first character of the next line.
            count = -1;
        }
    }
    if (*start) MenuSetLabel(MenuAddLine(page), start);
}

// Call it after the lines and choices are added. It sizes the page by its widest line, counting
// each item's widest choice, and sets hasGlyph, on which DrawItems relies for spacing and
// centring.
void MenuLayoutPage(MenuPage* page, float, float) {
    if (!page) return;
    float widest = 0.0f;
    int titles = 0;
    for (const auto& line : page->title) {
        if (!line[0]) continue;
        ++titles;
        const float w = Width(line, kTextHeight);
        if (w > widest) widest = w;
    }
    for (int i = 0; i < page->itemCount; ++i) {
        MenuItem& item = page->items[i];
        float choice = 0.0f;
        for (int c = 0; c < item.choiceCount; ++c) {
            bool glyph = false;
            const float w = ChoiceWidth(item.choices[c].text, &glyph);
            if (glyph) item.hasGlyph = 1;
            if (w > choice) choice = w;
        }
        const float w = Width(item.label, kTextHeight) + choice;
        if (w > widest) widest = w;
    }
    // A widest line of 200 gives 200 * 1.2 + 20 = 260.
    page->width = widest * 1.2f + 20.0f;
    MenuBuildFrame(page);
    // One title and four items give 3 * 19 + 35.625 + 20 = 112.625, and 132.625 with the margin
    // below; without the title the page is 100.75 high.
    float height = static_cast<float>(page->itemCount - 1) * 19.0f + 35.625f + 20.0f * static_cast<float>(titles);
    if (titles == 0) height -= 11.875f;
    page->height = height + 20.0f;
    MenuBuildFrame(page);
    // Selectable lines that show no choice yet get their first one. A choice or current line set
    // by the handler beforehand is kept.
    for (int i = 0; i < page->itemCount; ++i)
        if (Selectable(page->items[i]) && page->items[i].currentChoice == -1) page->items[i].currentChoice = 0;
    if (page->currentItem == -1) page->currentItem = NextSelectable(*page, -1, 1);
}

// Turns size and offsets into corners and quads, so it must run again after any of them changes.
// Pages other than options and card pages use the second displacement while objectives are shown.
void MenuBuildFrame(MenuPage* page) {
    if (!page) return;
    const bool moved = ObjectivesShown() && page->key != kMenuKeyOptions && !page->cardStyle;
    const float* d = moved ? g_menu.look.offsetB : g_menu.look.offsetA;
    const float cx = kScreenW * 0.5f + d[0] + page->offsetX;
    const float cy = kScreenH * 0.5f + d[1] + page->offsetY;
    // With no displacement, a page 260 wide runs from 256 - 130 = 126 to 386.
    const float L = cx - page->width * 0.5f, R = cx + page->width * 0.5f;
    const float T = cy - page->height * 0.5f, B = cy + page->height * 0.5f;
    page->corners[0] = RwV2d{L, T};
    page->corners[1] = RwV2d{L, B};
    page->corners[2] = RwV2d{R, T};
    page->corners[3] = RwV2d{R, B};
    MenuQuad bg;
    SetQuad(bg, L, R, T, B, g_menu.look.itemBox);
    for (int i = 0; i < 4; ++i) {
        // The depth set at the open stays.
        const float z = page->background[i].z, rz = page->background[i].recipZ;
        page->background[i] = bg.v[i];
        if (z != 0.0f || rz != 0.0f) {
            page->background[i].z = z;
            page->background[i].recipZ = rz;
        }
    }
    const int n = TitleLines(*page);
    // The underline: one title puts it at T + 29.6875, and each further title 17.8125 lower.
    // Without a title DrawItems leaves this quad out.
    const float U = T + 17.8125f + 11.875f * static_cast<float>(n) + 5.9375f * static_cast<float>(n - 1);
    MenuQuad* q = page->frame;
    SetQuad(q[0], L, R, U, U + 1.0f, g_menu.look.colours[1]);
    // Three rings around the page: quads 1 to 4 a line one unit wide, 5 to 8 a border ten wide, 9
    // to 12 an edge from 10 to 12 units out. The border overlaps the thin line, which is why
    // DrawItems draws the border first.
    SetQuad(q[1], L - 1, R + 1, T - 1, T, g_menu.look.colours[1]);
    SetQuad(q[2], L - 1, R + 1, B, B + 1, g_menu.look.colours[1]);
    SetQuad(q[3], L - 1, L, T, B, g_menu.look.colours[1]);
    SetQuad(q[4], R, R + 1, T, B, g_menu.look.colours[1]);
    SetQuad(q[5], L - 10, R + 10, T - 10, T, g_menu.look.colours[0]);
    SetQuad(q[6], L - 10, R + 10, B, B + 10, g_menu.look.colours[0]);
    SetQuad(q[7], L - 10, L, T, B, g_menu.look.colours[0]);
    SetQuad(q[8], R, R + 10, T, B, g_menu.look.colours[0]);
    SetQuad(q[9], L - 12, R + 12, T - 12, T - 10, g_menu.look.colours[1]);
    SetQuad(q[10], L - 12, R + 12, B + 10, B + 12, g_menu.look.colours[1]);
    SetQuad(q[11], L - 12, L - 10, T - 12, B + 12, g_menu.look.colours[1]);
    SetQuad(q[12], R + 10, R + 12, T - 12, B + 12, g_menu.look.colours[1]);
}

// Gives a fraction of the screen width: the second of two hints stands at 0.63 * 512 = 322.56. An
// index outside the shown hints, or more than three shown, gives 0.
float MenuHintX(int shown, int index) {
    static const float kOne[1] = {0.42f}, kTwo[2] = {0.18f, 0.63f}, kThree[3] = {0.10f, 0.35f, 0.75f};
    if (index < 0 || index >= shown) return 0.0f;
    return shown == 1 ? kOne[index] : shown == 2 ? kTwo[index] : shown == 3 ? kThree[index] : 0.0f;
}
