/*
 * Binds two text sources by name, so setLeftText reaches the layout's left text.
 */
#include "ui/ingame/legends_page.h"

cLegendsPage::cLegendsPage(const char* layoutName, cIngameSubPage* pauseMenu) : cIngameSubPage(layoutName, pauseMenu) {
    bind("LeftText", &m_left);
    bind("RightText", &m_right);
}
