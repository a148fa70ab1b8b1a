#pragma once
// A font and a text colour (0xAABBGGRR) for each of the six widget states,
// as a layout file's "fontset" section gives them.

#include <cstdint>

#include "ui/ui_font.h"
#include "ui/widget.h"

namespace layout {
struct sFontSetSection;
}

class cUiFontSet {
public:
    cUiFontSet() = default;
    // Loads the section's fonts (a font that does not load leaves its state
    // empty) and fills the missing states.
    explicit cUiFontSet(const layout::sFontSetSection& section);

    // A state without a font takes font and colour of another: disabled from
    // normal; dishighlight from disabled, else normal; highlight from normal;
    // highlightalt from highlight, else normal; pressing from highlight,
    // else normal.
    void fillMissing();
    cRefPtr<cUiFont> fontOf(int state) const;

    cRefPtr<cUiFont> fonts[kUiStateCount];
    std::uint32_t colours[kUiStateCount] = {};
};
