#pragma once
// A numeric option source: a value between a minimum and a maximum stepped
// by a small step for presses and short holds and a large one for long
// holds, wrapping or stopping at the ends, shown as a number between a
// prefix and a postfix (or a text of its own at the minimum). Its listener
// is told of every refresh and decides whether the value may change.

#include <cstdint>
#include <string>

#include "ui/ui_option_source.h"

class cUiRangeSource : public cUiOptionSource {
public:
    // Amounts of this many repeats and more take the large step.
    static constexpr int kLargeAmount = 6;

    cUiRangeSource(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::int32_t smallStep,
                   std::int32_t largeStep, int stop, std::string minimumText, std::string prefix,
                   std::string postfix, cUiHandler* listener);

    void next(int amount) override;
    void previous(int amount) override;
    int canChange() override;
    void refresh() override;

    // Not clamped, and the listener is not told.
    void setValue(std::int32_t value);
    // Ignored below the minimum; lowers the value to the new maximum.
    void setMaximum(std::int32_t maximum);
    // The value clamped into the range first (for values loaded from outside).
    void setValueClamped(std::int32_t value);

    std::int32_t value() const { return m_value; }
    std::int32_t minimum() const { return m_minimum; }
    std::int32_t maximum() const { return m_maximum; }
    // What the box shows for the current value.
    std::string valueText() const;

private:
    std::int32_t step(int amount) const { return amount < kLargeAmount ? m_smallStep : m_largeStep; }

    std::int32_t m_value;
    std::int32_t m_minimum;
    std::int32_t m_maximum;
    std::int32_t m_smallStep;
    std::int32_t m_largeStep;
    std::int32_t m_stop;
    std::string m_minimumText;
    std::string m_prefix;
    std::string m_postfix;
    cUiHandler* m_listener;
};
