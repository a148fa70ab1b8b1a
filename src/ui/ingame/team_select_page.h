#pragma once
// The choice of side in a team game: the pause menu's team page, where a
// change of side asks the defect question, and the base of the initial
// team selection, where the choice is taken at once. The focused side's
// flag shows in its nationality.

#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame/page_pictures.h"
#include "ui/ingame/team_choice.h"
#include "ui/ingame/team_choice_state.h"
#include "ui/ui_component_source.h"
#include "ui/ui_widget_map.h"

class cTeamSelectPage : public cIngameSubPage, public cTeamChoice {
public:
    cTeamSelectPage(const char* layout, cIngameSubPage* pauseMenu);

    void show() override;
    void enter() override;
    std::int32_t legendFlags() override { return pauseMenu() ? kLegendsSelectBackMove : kLegendsSelectMove; }

    // 0 when the side is the chosen one already.
    int setChosenTeam(int team) override { return m_choice.setChosenTeam(team) ? 1 : 0; }
    int chosenTeam() const override { return m_choice.chosenTeam(); }
    int previousTeam() const { return m_choice.previousTeam(); }
    // With the flags made: the side's flag (any side but 2 and 4 the blank one).
    bool showFlag(int team);
    int shownFlag() const { return m_choice.shownFlag(); }
    int flagCount() const { return m_flags.count(); }

    int chooseAllies() { return choose(2); }
    int chooseAxis() { return choose(4); }

protected:
    // The widget map the build fills; a derived page adds to it before the build.
    cUiWidgetMap& widgets() { return m_widgets; }

private:
    int choose(int team);
    int alliesFocus() { return showFlag(2) ? 1 : 0; }
    int axisFocus() { return showFlag(4) ? 1 : 0; }

    cUiWidgetMap m_widgets;
    cUiCallback1<cTeamSelectPage> m_team1;
    cUiCallback1<cTeamSelectPage> m_team2;
    cTeamChoiceState m_choice;
    cUiCallback1<cTeamSelectPage> m_team1Focus;
    cUiCallback1<cTeamSelectPage> m_team2Focus;
    cUiComponentSource m_flag;
    cPagePictures m_flags;
    cWidget* m_team1Widget = nullptr;
    cWidget* m_team2Widget = nullptr;
};
