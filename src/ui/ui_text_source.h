#pragma once
// A text source (kind 3): pages set its text and the one widget it drives
// follows. Without a target it keeps the text for the target set later.

#include <memory>
#include <string>

#include "ui/ui_source.h"
#include "ui/ui_text.h"

class cUiTextSource : public cUiSource {
public:
    cUiTextSource() = default;
    // Its target may outlive it (a page's widgets die after its members).
    ~cUiTextSource() override;
    cUiTextSource(const cUiTextSource&) = delete;
    cUiTextSource& operator=(const cUiTextSource&) = delete;

    std::int32_t kind() const override { return kUiSourceText; }

    // Null unbinds.
    void setTarget(cUiTextTarget* target);
    cUiTextTarget* target() const { return m_link ? m_link->target : nullptr; }
    void setText(const std::string& text);
    // Hands the stored text to the target.
    void notify();
    const std::string& text() const { return m_text; }

private:
    std::shared_ptr<sUiTextLink> m_link;
    std::string m_text;
    std::int32_t m_spare = 0;
};
