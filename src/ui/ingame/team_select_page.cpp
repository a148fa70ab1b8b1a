/*
 * Turns the two side buttons into a team choice and the two focus events into a flag picture.
 * Under a pause menu the choice is recorded and another sub-page opens; without one it goes
 * straight to the respawn team and confirms the spawn. enter() loads the flag pictures that
 * showFlag() later picks from.
 */
#include "ui/ingame/team_select_page.h"

#include "ui/ingame/nation_images.h"
#include "ui/online/net_menu_calls.h"
#include "ui/online/net_settings.h"

cTeamSelectPage::cTeamSelectPage(const char* layout, cIngameSubPage* pauseMenu)
    : cIngameSubPage(layout, pauseMenu, &m_widgets),
      m_team1(this, &cTeamSelectPage::chooseAllies),
      m_team2(this, &cTeamSelectPage::chooseAxis),
      m_team1Focus(this, &cTeamSelectPage::alliesFocus),
      m_team2Focus(this, &cTeamSelectPage::axisFocus) {
    m_widgets.add("team1", "textbutton", &m_team1Widget);
    m_widgets.add("team2", "textbutton", &m_team2Widget);
    bind("team1", &m_team1);
    bind("team2", &m_team2);
    bind("team1focus", &m_team1Focus);
    bind("team2focus", &m_team2Focus);
    bind("flag", &m_flag);
}

int cTeamSelectPage::choose(int team) {
    if (pauseMenu()) {
        // Stored before the question is asked: from 1, picking 4 leaves previousTeam() at 1 and
        // chosenTeam() at 4.
        const bool changed = setChosenTeam(team);
        // A change of side asks first; the defect page's Back comes here.
        if (changed) pauseMenu()->showSubPage(3, 2);
        else pauseMenu()->showSubPage(0, 0);
        return 1;
    }
    setChosenTeam(team);
    SetRespawnTeam(team);
    ConfirmSpawnChoice();
    return 1;
}

bool cTeamSelectPage::showFlag(int team) {
    // The count is tested first, so a flag is not recorded as shown while there are no pictures.
    if (m_flags.count() == 0 || !m_choice.setShownFlag(team)) return false;
    m_flags.show(m_flag, cTeamChoiceState::FlagPictureOf(team));
    return true;
}

void cTeamSelectPage::show() {
    baseShow();
    cWidget* focus = GetRespawnTeam() == 4 ? m_team2Widget : m_team1Widget;
    if (focus) setFocus(focus);
}

void cTeamSelectPage::enter() {
    m_flags.drop(&m_flag);
    const cRefPtr<cUiImageFile> allies = PictureFile(FlagImagesOf(GetTeamNationality(2)));
    const cRefPtr<cUiImageFile> axis = PictureFile(FlagImagesOf(GetTeamNationality(4)));
    const cRefPtr<cUiImageFile> blank = PictureFile("w_blank");
    if (allies.isNull() || axis.isNull() || blank.isNull()) return;
    // The order must match FlagPictureOf(): 0 Allies, 1 Axis, 2 blank. One failed add drops the
    // whole set.
    if (!m_flags.add(allies, "normal") || !m_flags.add(axis, "normal") || !m_flags.add(blank, "normal"))
        m_flags.drop(&m_flag);
}
