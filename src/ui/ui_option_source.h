#pragma once
// An option source (kind 1): what a combo box steps and asks whether it may
// change; the source shows its current value by giving the bound box a text.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/ui_source.h"

class cUiOptionSource;
class cUiOptionDisplay;

// The binding of a source and its display: whichever dies first clears its
// side, so neither reaches a dead object (a page's widgets die after its members).
struct sUiOptionLink {
    cUiOptionSource* source;
    cUiOptionDisplay* display;
};

// What an option source shows its value on (the combo box).
class cUiOptionDisplay {
public:
    cUiOptionDisplay() = default;
    cUiOptionDisplay(const cUiOptionDisplay&) = delete;
    cUiOptionDisplay& operator=(const cUiOptionDisplay&) = delete;
    virtual ~cUiOptionDisplay() {
        if (m_link) m_link->display = nullptr;
    }
    virtual void setText(const std::string& text) = 0;
    // The source bound to this display while it lives.
    cUiOptionSource* boundSource() const { return m_link ? m_link->source : nullptr; }

private:
    friend class cUiOptionSource;
    std::shared_ptr<sUiOptionLink> m_link;
};

class cUiOptionSource : public cUiSource {
public:
    cUiOptionSource() = default;
    cUiOptionSource(const cUiOptionSource&) = delete;
    cUiOptionSource& operator=(const cUiOptionSource&) = delete;
    ~cUiOptionSource() override {
        if (m_link) m_link->source = nullptr;
    }

    std::int32_t kind() const override { return kUiSourceOption; }
    // amount: 1 for a press, the repeat count while held.
    virtual void next(int amount) = 0;
    virtual void previous(int amount) = 0;
    virtual int canChange() { return 1; }
    // Shows the current value on the bound display.
    virtual void refresh() = 0;

    void attach(cUiOptionDisplay* display) {
        if (m_link) m_link->source = nullptr;
        m_link = std::make_shared<sUiOptionLink>(sUiOptionLink{this, display});
        if (display) {
            if (display->m_link) display->m_link->display = nullptr;
            display->m_link = m_link;
        }
        refresh();
    }
    // A dying box lets go of its source.
    void detach(const cUiOptionDisplay* display) {
        if (m_link && m_link->display == display) m_link->display = nullptr;
    }
    cUiOptionDisplay* getComboBox() const { return m_link ? m_link->display : nullptr; }

private:
    std::shared_ptr<sUiOptionLink> m_link;
};
