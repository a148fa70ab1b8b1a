/*
 * Lets a player pick the weapon class to respawn with. enter() loads both sides' pictures,
 * onFocus() reads the current team and weapon and sets the list, and list changes go through
 * showChoice() to refresh picture and hint. select() stores the class, then returns to the pause
 * menu or confirms the spawn.
 */
#include "ui/ingame/weapon_select_page.h"

#include "ui/ingame/nation_images.h"
#include "ui/ingame/weapon_choice.h"
#include "ui/online/net_menu_calls.h"
#include "ui/online/net_settings.h"

cWeaponSelectPage::cWeaponSelectPage(bool initial, cIngameSubPage* pauseMenu)
    : cIngameSubPage(initial ? "initialweaponselect.layout" : "weaponselect.layout", pauseMenu),
      m_listChanged(this, &cWeaponSelectPage::listChanged),
      m_select(this, &cWeaponSelectPage::select),
      m_back(this, &cWeaponSelectPage::weaponBack),
      m_weaponList(0, &m_listChanged) {
    AddWeaponClassOptions(m_weaponList);
    bind("selectweapon", &m_select);
    if (!initial) bind("WeaponBack", &m_back);
    bind("weapon", &m_weapon);
    bind("weaponselect", &m_weaponList);
    bind("weaponhint", &m_hint);
}

void cWeaponSelectPage::onFocus() {
    BuildPageNow(this);
    if (m_pictures.count() > 0) {
        // Team 1 is automatic, so a side is taken from the status before m_team is read;
        // showChoice() needs it for picture and hint.
        if (GetRespawnTeam() == 1) TakeRespawnTeamFromStatus();
        m_team = GetRespawnTeam();
        showChoice(GetRespawnWeapon());
        m_weaponList.select(GetRespawnWeapon());
    }
    cIngameSubPage::onFocus();
}

void cWeaponSelectPage::showChoice(int weaponClass) {
    m_choice = weaponClass;
    // Axis pictures follow the four Allies ones: team 4 with class 2 shows picture 4 + 2 = 6.
    if (weaponClass >= 0 && weaponClass < kWeaponClasses)
        m_pictures.show(m_weapon, (m_team == 4 ? kWeaponClasses : 0) + weaponClass);
    m_hint.setText(WeaponHintText(m_team, weaponClass));
}

int cWeaponSelectPage::listChanged() {
    if (m_weaponList.hasCurrent()) showChoice(m_weaponList.currentKey());
    return 1;
}

int cWeaponSelectPage::select() {
    // Class 0 is stored when the list has no current entry.
    SetRespawnWeapon(m_weaponList.hasCurrent() ? m_weaponList.currentKey() : 0);
    if (pauseMenu()) pauseMenu()->showSubPage(0, 0);
    else ConfirmSpawnChoice();
    return 1;
}

void cWeaponSelectPage::enter() {
    m_pictures.drop(&m_weapon);
    const cRefPtr<cUiImageFile> allies = PictureFile(WeaponImagesOf(GetTeamNationality(2)));
    const cRefPtr<cUiImageFile> axis = PictureFile(WeaponImagesOf(GetTeamNationality(4)));
    if (allies.isNull() || axis.isNull()) return;
    for (const cRefPtr<cUiImageFile>* file : {&allies, &axis}) {
        for (int j = 0; j < kWeaponClasses; ++j) {
            const std::string entry = "weapon" + std::to_string(j + 1);
            // One failed picture drops them all, so showChoice() does not index into a partial
            // set.
            if (!m_pictures.add(*file, entry.c_str())) {
                m_pictures.drop(&m_weapon);
                return;
            }
        }
    }
}
