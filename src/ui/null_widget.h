#pragma once
// A widget with no appearance: the in-game page stack's placeholder.

#include "ui/widget.h"

class cNullWidget : public cWidget {
public:
    explicit cNullWidget(cWidget* parent = nullptr) : cWidget(parent) {}
    int handleEvent(const sUiEvent&) override { return 1; }
    int acceptsFocus() override { return 1; }
    void update(float) override {}
    void draw(cUiDrawContext*) override {}
    // Leaves the caller's rectangle as it was.
    void getRect(sUiRect*) override {}
    void onFocus() override {}
    void onUnfocus() override {}
};
