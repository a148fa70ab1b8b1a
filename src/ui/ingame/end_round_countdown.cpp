/*
 * Writes the remaining whole seconds, then takes off the frame time.
 */
#include "ui/ingame/end_round_countdown.h"

#include "core/loc_text.h"

bool cEndRoundCountdown::step(float seconds, bool held, std::string* text) {
    if (held || !(seconds > 0)) return false;
    // Rounds up: 9.5 becomes 10.49 and shows 10, while exactly 9 shows 9.
    int whole = static_cast<int>(m_left + 0.99f);
    if (whole < 0) whole = 0;
    if (text) *text = LocText("Continue in") + " " + std::to_string(whole);
    m_left -= seconds;
    return true;
}
