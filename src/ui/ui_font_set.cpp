/*
 * Gives each widget state a font and colour, from the layout section where it has them and
 * otherwise borrowed from another state.
 */
#include "ui/ui_font_set.h"

#include "ui/layout_vocabulary.h"

cUiFontSet::cUiFontSet(const layout::sFontSetSection& section) {
    for (int s = 0; s < kUiStateCount; ++s) {
        if (!section.fonts[s]) continue;
        fonts[s] = cUiFont::load(section.fonts[s]);
        colours[s] = section.colours[s];
    }
    fillMissing();
}

void cUiFontSet::fillMissing() {
    auto take = [this](int state, int from, int otherwise) {
        if (!fonts[state].isNull()) return;
        const int source = !fonts[from].isNull() ? from : otherwise;
        fonts[state] = fonts[source];
        colours[state] = colours[source];
    };
    // The order matters, as later lines read states filled by earlier ones. With only normal and
    // highlight given, disabled and then dishighlight end up with normal's font, while
    // highlightalt and pressing take highlight's.
    take(kUiStateDisabled, kUiStateNormal, kUiStateNormal);
    take(kUiStateDisHighlight, kUiStateDisabled, kUiStateNormal);
    take(kUiStateHighlight, kUiStateNormal, kUiStateNormal);
    take(kUiStateHighlightAlt, kUiStateHighlight, kUiStateNormal);
    take(kUiStatePressing, kUiStateHighlight, kUiStateNormal);
}

// A state out of range gives an empty reference.
cRefPtr<cUiFont> cUiFontSet::fontOf(int state) const {
    return state >= 0 && state < kUiStateCount ? fonts[state] : cRefPtr<cUiFont>();
}
