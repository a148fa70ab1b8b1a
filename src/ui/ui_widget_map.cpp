/*
 * Keeps a page's slots in the order they were added and finds one by a linear, case-sensitive name
 * scan.
 */
#include "ui/ui_widget_map.h"

#include <cstring>

void cUiWidgetMap::add(const char* name, const char* kind, cWidget** slot) {
    *slot = nullptr;
    m_slots.push_back(sSlot{name, kind, slot});
}

const cUiWidgetMap::sSlot* cUiWidgetMap::find(const char* name) const {
    if (!name) return nullptr;
    for (const sSlot& s : m_slots)
        if (s.name == name) return &s;
    return nullptr;
}
