/*
 * Steps a whole number through a range and shows it as text on the bound combo box. Steps end in
 * refresh, which sets the text and then invokes the listener, while setValue only updates the
 * text. With no box bound the value still changes, but nothing is shown or reported.
 */
#include "ui/ui_range_source.h"

#include <algorithm>

cUiRangeSource::cUiRangeSource(std::int32_t value, std::int32_t minimum, std::int32_t maximum,
                               std::int32_t smallStep, std::int32_t largeStep, int stop, std::string minimumText,
                               std::string prefix, std::string postfix, cUiHandler* listener)
    : m_value(value),
      m_minimum(minimum),
      m_maximum(maximum),
      m_smallStep(smallStep),
      m_largeStep(largeStep),
      m_stop(stop),
      m_minimumText(std::move(minimumText)),
      m_prefix(std::move(prefix)),
      m_postfix(std::move(postfix)),
      m_listener(listener) {}

void cUiRangeSource::next(int amount) {
    // Wrapping starts only from the exact maximum. In 0 to 10 with a step of 4, 8 goes to 12 and
    // is cut to 10; the next step gives 0, or stays at 10 when m_stop is set.
    if (m_value != m_maximum)
        m_value += step(amount);
    else if (!m_stop)
        m_value = m_minimum;
    m_value = std::min(m_value, m_maximum);
    refresh();
}

void cUiRangeSource::previous(int amount) {
    if (m_value != m_minimum)
        m_value -= step(amount);
    else if (!m_stop)
        m_value = m_maximum;
    m_value = std::max(m_value, m_minimum);
    refresh();
}

int cUiRangeSource::canChange() {
    if (!getComboBox()) return 0;
    if (!m_listener) return 1;
    return m_listener->isEnabled() ? 1 : 0;
}

std::string cUiRangeSource::valueText() const {
    if (m_value == m_minimum && !m_minimumText.empty()) return m_minimumText;
    return m_prefix + std::to_string(m_value) + m_postfix;
}

void cUiRangeSource::refresh() {
    if (!getComboBox()) return;
    getComboBox()->setText(valueText());
    // attach in the base class also calls refresh, so binding a box invokes the listener too.
    if (m_listener) m_listener->invoke();
}

void cUiRangeSource::setValue(std::int32_t value) {
    m_value = value;
    if (getComboBox()) getComboBox()->setText(valueText());
}

void cUiRangeSource::setMaximum(std::int32_t maximum) {
    // Keeps the range from turning over, which std::clamp in setValueClamped relies on.
    if (maximum < m_minimum) return;
    m_maximum = maximum;
    m_value = std::min(m_value, maximum);
    refresh();
}

void cUiRangeSource::setValueClamped(std::int32_t value) { setValue(std::clamp(value, m_minimum, m_maximum)); }
