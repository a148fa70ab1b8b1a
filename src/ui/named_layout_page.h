#pragma once
// The base of every front-end and in-game page: a top layout page whose
// widgets find their sources and handlers by name in the page's binding
// map. Also the page built at once, and the waiting dots of texts.

#include <string>

#include "ui/top_layout_page.h"

class cNamedLayoutPage : public cTopLayoutPage {
public:
    // An empty name leaves the page without a layout (state 0).
    cNamedLayoutPage(const char* layoutName, const cUiWidgetMap* widgetMap);

    // Pages bind in their constructors, before the page is built.
    void bind(const char* name, cUiSource* object) { m_bindings.insert(name, object); }
    const cUiSourceRegistry& bindings() const { return m_bindings; }

private:
    cUiSourceRegistry m_bindings;
};

// Runs the page's load steps until it is built or failed; waits once for
// the background loader first, unless there is nothing to build.
void BuildPageNow(cTopLayoutPage* page);
// The same without the wait, inside the level's load sequence: draining
// the loader there would serve the level's own requests in the middle of
// its activation.
void BuildPageDuringLoad(cTopLayoutPage* page);

// The text with 0 to 3 dots, stepping four times a second over one clock
// shared by every waiting text.
std::string AnimateDots(const std::string& text, float seconds);
float AnimateDotsClock();
void SetAnimateDotsClock(float seconds);
