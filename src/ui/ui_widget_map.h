#pragma once
// A page class's table from widget names in its layout file to the member
// slots the build fills. Each slot declares the section kind it takes, so
// page code never sees a text where it expects a button.

#include <string>
#include <vector>

class cWidget;

class cUiWidgetMap {
public:
    struct sSlot {
        std::string name;
        std::string kind;
        cWidget** slot;
    };

    // The slot starts null; the build stores the widget of that name there.
    void add(const char* name, const char* kind, cWidget** slot);
    // The first slot of the name (exact), or null.
    const sSlot* find(const char* name) const;

private:
    std::vector<sSlot> m_slots;
};
