#pragma once
// The item of the lists the multiplayer menus fill (maps, game types,
// options): an index with a name, which the lists sort and search on, and a
// second text.

#include <string>

// Bytewise, the shorter first on a tie: below 0, 0 or above 0.
int SharedStringCompare(const std::string& a, const std::string& b);

class cNetListEntry {
public:
    int getIndex() const { return index; }
    const std::string& getName() const { return name; }
    bool hasEmptyName() const { return name.empty(); }

    static bool lessByName(const cNetListEntry& a, const cNetListEntry& b) {
        return SharedStringCompare(a.name, b.name) < 0;
    }
    static bool equalByName(const cNetListEntry& a, const cNetListEntry& b) {
        return SharedStringCompare(a.name, b.name) == 0;
    }

    int index = -1;
    std::string name;
    std::string text;
    int value = 0;
};
