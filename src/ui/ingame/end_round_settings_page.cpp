/*
 * Replaces the settings page's Back with a kClosed notification to the owner, without calling the
 * base back().
 */
#include "ui/ingame/end_round_settings_page.h"

cEndRoundSettingsPage::cEndRoundSettingsPage(cWidget* owner)
    : cOnlineSettingsPage("EndRoundHostSettings.layout", "OnlineSettingsAdvanced.layout", nullptr, 0),
      m_owner(owner) {}

int cEndRoundSettingsPage::back() {
    if (m_owner) m_owner->notify(kClosed, 0);
    return 0;
}
