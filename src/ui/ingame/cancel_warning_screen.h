#pragma once
// The in-game page that covers the game with a warning until its condition
// passes or the player gives up, with a single Cancel choice: overlay 9 of
// the in-game page stack. The warning is owned: only the code that raised
// it changes its text or hides it, and it hears of Cancel and of the
// warning going away.

#include <string>

#include "ui/ingame/ingame_sub_page.h"
#include "ui/ui_text_source.h"

class cCancelWarningScreen;

class cWarningOwner {
public:
    virtual ~cWarningOwner() = default;
    // The player pressed Cancel.
    virtual void onCancel(cCancelWarningScreen*) {}
    // Whether another owner may take the warning over.
    virtual int mayBeDisplaced() const { return 0; }
    // The warning went with the page (hidden or destroyed).
    virtual void onClosed() {}
    // The legend bits the page shows for this owner.
    virtual int warningLegends() const { return 0; }
};

class cCancelWarningScreen : public cIngameSubPage {
public:
    static constexpr int kNoOverlay = 10;

    // Built at once; an empty name makes a page without a layout (tests).
    explicit cCancelWarningScreen(const char* layoutName = "CancelWarningScreen.layout");
    ~cCancelWarningScreen() override;

    // Nothing reaches the game or the pages behind.
    int handleEvent(const sUiEvent& event) override;
    // Only closes the stack's pause page.
    void show() override;
    // Only lets the owner go.
    void hide() override;
    std::int32_t legendFlags() override;

    // True when the owner holds the warning afterwards.
    static bool show(cWarningOwner* owner);
    static void hide(cWarningOwner* owner);
    static void setText(const char* text, cWarningOwner* owner);
    static bool isShownFor(cWarningOwner* owner);
    // The page stack exists and its slot 9 holds the page.
    static bool isAvailable();
    // Some owner holds the warning.
    static bool isOpen();
    // The warning's text while shown ("" otherwise).
    static std::string text();

    int cancel();
    int restoreSlot() const { return m_restore; }

private:
    void release(bool tell);

    cWarningOwner* m_owner = nullptr;
    cUiTextSource m_warning;
    cUiCallback1<cCancelWarningScreen> m_cancel;
    int m_restore = kNoOverlay;
};
