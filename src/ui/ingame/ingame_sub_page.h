#pragma once
// The base of every page a multiplayer level shows: the pause menu and its
// sub-pages, the in-game page stack's overlays and the warning and error
// screens. It knows the pause menu that owns it (or none) and the sub-page
// that Back returns to, binds "Back" and "Options" to its own operations,
// builds its layout on its first show and tells the HUD that a menu covers
// the screen while it is shown.

#include <cstdint>

#include "ui/named_layout_page.h"
#include "ui/ui_source.h"

class cUiWidgetMap;

// Legend bits of the in-game pages (select 2, cancel 4, back 8, move 0x10,
// change 0x20).
constexpr std::int32_t kLegendsSelectMove = 18;
constexpr std::int32_t kLegendsSelectBackMove = 26;
constexpr std::int32_t kLegendsSelectChange = 34;
constexpr std::int32_t kLegendsSelectBackChange = 42;
constexpr std::int32_t kLegendsSelectMoveChange = 50;
constexpr std::int32_t kLegendsAll = 58;

// The pause menu's sub-page index that stands for no sub-page.
constexpr int kNoSubPage = 21;

class cIngameSubPage : public cNamedLayoutPage {
public:
    // pauseMenu: the pause menu page that shows this one, or none.
    cIngameSubPage(const char* layoutName, cIngameSubPage* pauseMenu, const cUiWidgetMap* widgetMap = nullptr);
    ~cIngameSubPage() override;

    // Builds the layout (once), shows the page and sets the HUD's
    // menu-shown flag.
    void show() override;
    void hide() override;
    std::int32_t legendFlags() override { return kLegendsSelectBackMove; }

    // When the in-game page stack refreshes its pages (a level loads).
    virtual void enter() {}
    // With a pause menu: it shows the return index's sub-page.
    virtual int back();
    virtual int options() { return 0; }
    virtual int isShown() { return m_shown; }
    // What the stack's open overlay answers (queryOverlay); 0 by default.
    virtual int query() { return 0; }

    // The pause menu's own: shows sub-page index returning to returnIndex;
    // a page that shows no sub-pages answers 0.
    virtual int showSubPage(int index, int returnIndex);
    // The page whose legends show while this one is the pause page: itself,
    // or (the pause menu) its current sub-page; none for none.
    virtual cIngameSubPage* currentSubPage() { return this; }

    // The base's show and hide, whatever a page makes of its own.
    void baseShow();
    void baseHide();

    cIngameSubPage* pauseMenu() const { return m_pauseMenu; }
    int returnIndex() const { return m_returnIndex; }
    void setReturnIndex(int index) { m_returnIndex = index; }

private:
    int backAction() { return back(); }
    int optionsAction() { return options(); }

    cIngameSubPage* m_pauseMenu;
    int m_returnIndex = -1;
    cUiCallback1<cIngameSubPage> m_backCallback;
    cUiCallback1<cIngameSubPage> m_optionsCallback;
    int m_shown = 0;
};

// The HUD's menu-shown flag: set by every in-game page's show, cleared by
// its hide.
bool IngameMenuShown();
void SetIngameMenuShown(bool shown);
