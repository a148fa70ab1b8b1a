#pragma once
// In-game pages without a layout, for tests that need the page stack's
// pages to open and close but draw nothing (no disc, no engine).

#include "ui/ingame/cancel_warning_screen.h"
#include "ui/ingame/ingame_page_maker.h"
#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame_page_stack.h"

class BlankIngamePages : public cIngamePageMaker {
public:
    cIngameSubPage* makePausePage() override { return new cIngameSubPage("", nullptr); }
    cIngameSubPage* makeSubPage(int, cIngameSubPage* pauseMenu) override { return new cIngameSubPage("", pauseMenu); }
    cIngameSubPage* makeOverlay(int slot, cIngameSubPage*, int, bool) override {
        if (slot == kOverlayWarning) return new cCancelWarningScreen("");
        return new cIngameSubPage("", nullptr);
    }
};

// A stack whose ten overlays exist, as after a level's load.
class BlankPageStack {
public:
    BlankPageStack() : stack(&pages) { stack.refreshPages(); }
    // Selects and opens an overlay slot.
    void openOverlay(int slot) {
        stack.selectOverlay(slot);
        stack.setOverlayOpen(true);
    }
    BlankIngamePages pages;
    cIngamePageStack stack;
};
