#pragma once
// The smallest in-game page: the strip under the in-game menus that names
// the buttons the open page answers to. The page stack writes the line.

#include <string>

#include "ui/ingame/ingame_sub_page.h"
#include "ui/ui_text_source.h"

class cLegendsPage : public cIngameSubPage {
public:
    cLegendsPage(const char* layoutName, cIngameSubPage* pauseMenu);

    void setLeftText(const std::string& text) { m_left.setText(text); }
    const cUiTextSource& leftText() const { return m_left; }
    const cUiTextSource& rightText() const { return m_right; }

private:
    cUiTextSource m_left;
    cUiTextSource m_right;
};
