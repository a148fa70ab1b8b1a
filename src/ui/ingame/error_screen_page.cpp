/*
 * Shows a localised error text and confirms the spawn choice on continue.
 */
#include "ui/ingame/error_screen_page.h"

#include "core/loc_text.h"
#include "ui/ingame_page_stack.h"
#include "ui/online/net_menu_calls.h"

cErrorScreenPage::cErrorScreenPage()
    : cIngameSubPage("ErrorScreen.layout", nullptr), m_continue(this, &cErrorScreenPage::proceed) {
    bind("Reason", &m_reason);
    bind("continue", &m_continue);
}

void cErrorScreenPage::setText(const char* key) { m_reason.setText(LocText(key ? key : "")); }

void cErrorScreenPage::show() {
    // Only the page in the stack's error slot takes the stack's key; another instance keeps the
    // text it was given.
    if (const cIngamePageStack* stack = cIngamePageStack::get(); stack && stack->overlay(kOverlayError) == this)
        setText(stack->errorText());
    baseShow();
}

int cErrorScreenPage::proceed() {
    ConfirmSpawnChoice();
    return 1;
}
