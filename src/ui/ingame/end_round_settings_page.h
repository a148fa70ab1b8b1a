#pragma once
// The host's settings of the next round, which the end-of-round options
// open; its Back (and its Save, which ends in Back) tells the options page
// that opened it.

#include "ui/ingame/online_settings_page.h"

class cEndRoundSettingsPage : public cOnlineSettingsPage {
public:
    // Notification code of Back to the owner.
    static constexpr int kClosed = 1;

    // owner: the options page that made it (none: Back does nothing).
    explicit cEndRoundSettingsPage(cWidget* owner);

    int back() override;
    std::int32_t legendFlags() override { return m_owner ? kLegendsAll : kLegendsSelectMoveChange; }

private:
    cWidget* m_owner;
};
