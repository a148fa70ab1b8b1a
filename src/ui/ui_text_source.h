#pragma once
// A text source (kind 3): pages set its text and the one widget it drives
// follows. Without a target it keeps the text for the target set later.

#include <string>

#include "ui/ui_source.h"
#include "ui/ui_text.h"

class cUiTextSource : public cUiSource {
public:
    std::int32_t kind() const override { return kUiSourceText; }

    void setTarget(cUiTextTarget* target) { m_target = target; }
    cUiTextTarget* target() const { return m_target; }
    void setText(const std::string& text);
    // Hands the stored text to the target.
    void notify();
    const std::string& text() const { return m_text; }

private:
    cUiTextTarget* m_target = nullptr;
    std::string m_text;
    std::int32_t m_spare = 0;
};
