/*
 * Fills the option lists of the online pages: each entry pairs the number the code works with and
 * the localized text shown.
 */
#include "ui/online/option_sets.h"

#include <string>

#include "core/loc_text.h"

void AddSpeakerModeOptions(cUiOptionList<int>& list) {
    list.add(2, LocText("5.1 Surround"));
    list.add(1, LocText("Stereo"));
    list.add(0, LocText("Mono"));
}

void AddTimeLimitOptions(cUiOptionList<unsigned>& list) {
    list.add(0, LocText("No limit"));
    list.add(1, LocText("1 minute"));
    auto minutes = [&](unsigned m) { list.add(m, LocTextFormat1("%1 minutes", std::to_string(m).c_str())); };
    for (unsigned m = 2; m <= 9; ++m) minutes(m);
    // Eleven entries, 10, 15 and so on to 60, which make 21 in the whole list.
    for (unsigned m = 10; m <= 60; m += 5) minutes(m);
}

void AddMemoryCardOptions(cUiOptionList<int>& list) {
    list.add(0, LocText("Memory Card - Slot 1"));
    list.add(1, LocText("Memory Card - Slot 2"));
}
