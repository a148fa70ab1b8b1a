#pragma once
// An option source (kind 1): what a combo box steps and asks whether it may
// change; the source shows its current value by giving the bound box a text.

#include <cstdint>
#include <string>

#include "ui/ui_source.h"

// What an option source shows its value on (the combo box).
class cUiOptionDisplay {
public:
    virtual ~cUiOptionDisplay() = default;
    virtual void setText(const std::string& text) = 0;
};

class cUiOptionSource : public cUiSource {
public:
    std::int32_t kind() const override { return kUiSourceOption; }
    // amount: 1 for a press, the repeat count while held.
    virtual void next(int amount) = 0;
    virtual void previous(int amount) = 0;
    virtual int canChange() { return 1; }
    // Shows the current value on the bound display.
    virtual void refresh() = 0;

    void attach(cUiOptionDisplay* display) {
        m_display = display;
        refresh();
    }
    // A dying box lets go of its source.
    void detach(const cUiOptionDisplay* display) {
        if (m_display == display) m_display = nullptr;
    }
    cUiOptionDisplay* getComboBox() const { return m_display; }

private:
    cUiOptionDisplay* m_display = nullptr;
};
