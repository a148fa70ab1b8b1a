#pragma once
// The network error screen (overlay 8): the error's text, and "continue"
// into the spawn sequence. Back does not close it.

#include "ui/ingame/ingame_sub_page.h"
#include "ui/ui_text_source.h"

class cErrorScreenPage : public cIngameSubPage {
public:
    cErrorScreenPage();

    // The shown text becomes the key's localised text.
    void setText(const char* key);
    // Shows the text of the key the page stack keeps.
    void show() override;
    int back() override { return 0; }

    const cUiTextSource& reason() const { return m_reason; }

private:
    int proceed();

    cUiTextSource m_reason;
    cUiCallback1<cErrorScreenPage> m_continue;
};
