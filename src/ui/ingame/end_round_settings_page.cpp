#include "ui/ingame/end_round_settings_page.h"

cEndRoundSettingsPage::cEndRoundSettingsPage(const char* layout, cWidget* owner)
    : cIngameSubPage(layout, nullptr), m_owner(owner) {}

int cEndRoundSettingsPage::back() {
    if (m_owner) m_owner->notify(kClosed, 0);
    return 0;
}
