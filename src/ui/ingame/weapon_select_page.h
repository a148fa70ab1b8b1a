#pragma once
// The weapon class a player respawns with: a list of the four classes, a
// picture of the highlighted one in his side's nationality and a hint with
// its description and grenades. The pause menu's sub-page 1 has a Back;
// the spawn sequence's overlay 6 has none.

#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame/page_pictures.h"
#include "ui/ui_component_source.h"
#include "ui/ui_option_list.h"
#include "ui/ui_text_source.h"

class cWeaponSelectPage : public cIngameSubPage {
public:
    cWeaponSelectPage(bool initial, cIngameSubPage* pauseMenu);

    void onFocus() override;
    void enter() override;
    std::int32_t legendFlags() override { return pauseMenu() ? kLegendsSelectBackChange : kLegendsSelectChange; }

    // The class's picture (with the pictures made) and hint.
    void showChoice(int weaponClass);
    int select();

    int choice() const { return m_choice; }
    int team() const { return m_team; }
    int pictureCount() const { return m_pictures.count(); }
    cUiOptionList<int>& weaponList() { return m_weaponList; }
    const cUiTextSource& hint() const { return m_hint; }

private:
    int listChanged();
    int weaponBack() { return back(); }

    cUiCallback1<cWeaponSelectPage> m_listChanged;
    cUiCallback1<cWeaponSelectPage> m_select;
    cUiCallback1<cWeaponSelectPage> m_back;
    cUiComponentSource m_weapon;
    int m_choice = 0;
    int m_team = 2;
    // Four pictures a side, Allies first.
    cPagePictures m_pictures;
    cUiOptionList<int> m_weaponList;
    cUiTextSource m_hint;
};
