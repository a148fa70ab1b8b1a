#pragma once
// The page the host's end-of-round options open to change the next
// round's settings; its Back tells the options page that opened it.

#include "ui/ingame/ingame_sub_page.h"

class cEndRoundSettingsPage : public cIngameSubPage {
public:
    // Notification code of Back to the owner.
    static constexpr int kClosed = 1;

    // owner: the options page that made it (none: Back does nothing).
    cEndRoundSettingsPage(const char* layout, cWidget* owner);

    int back() override;
    std::int32_t legendFlags() override { return m_owner ? kLegendsAll : kLegendsSelectMoveChange; }

private:
    cWidget* m_owner;
};
