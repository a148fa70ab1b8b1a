/*
 * Fills the option lists of the session pages with keys and their labels. Where a constructor is
 * given a nonzero any, it adds one more entry for no restriction; the lists then start on that
 * entry, except cYesNoOptions, which selects the start it is handed. The map list works
 * differently: its keys are pointers to map entries ordered by name, it can be filled again when
 * the map table arrives, and it converts between its choice and the table's index.
 */
#include "ui/online/session_option_lists.h"

#include "core/loc_text.h"
#include "ui/online/net_settings.h"

// Lists keep the address of this entry as a key, so it has to outlive them; a static local does.
const cNetListEntry& AnyMapEntry() {
    // File scope: the one "Any" map entry every map list shares.
    static const cNetListEntry entry;
    return entry;
}

cRespawnModeOptions::cRespawnModeOptions(int any, cUiHandler* listener) : cUiOptionList<int>(0, listener) {
    add(1, LocText("Respawn"));
    add(2, LocText("Last Man Standing"));
    if (any) {
        add(4, LocText("Any"));
        select(4);
    }
}

cGameTypeOptions::cGameTypeOptions(int any, cUiHandler* listener) : cUiOptionList<int>(0, listener) {
    for (int bit : {1, 2, 4, 8}) add(bit, LocText(GetGameTypeNameOfSetting(bit)));
    if (any) {
        add(32, LocText(GetGameTypeNameOfSetting(32)));
        select(32);
    }
}

cMapOptions::cMapOptions(int any, cUiHandler* listener)
    : cUiOptionList<const cNetListEntry*, sMapEntryLess>(0, listener), m_any(any) {
    fill();
}

void cMapOptions::fill() {
    // Nothing in the program makes the map table before the front end's pages need it.
    if (GetMapCount() == 0) InitNetSettings();
    // Taken before the adds, because only a list that starts empty gets a first choice; a later
    // fill leaves the player's choice alone. With no maps and no "Any" the list stays empty, so
    // the next fill still chooses.
    const bool wasEmpty = entries().empty();
    for (int i = 0; i < GetMapCount(); ++i) add(GetMapEntry(i), LocText(GetMapEntry(i)->getName().c_str()));
    if (m_any) add(&AnyMapEntry(), LocText("Any"));
    if (!wasEmpty) return;
    if (m_any)
        select(&AnyMapEntry());
    else if (GetMapCount() > 0)
        select(GetMapEntry(0));
}

bool cMapOptions::selectIndex(int map) {
    const cNetListEntry* entry = GetMapEntry(map);
    // The null test has to come first, since the list's ordering dereferences its keys.
    return entry && select(entry);
}

int cMapOptions::currentIndex() const { return hasCurrent() ? currentKey()->getIndex() : -1; }

cMapRotationOptions::cMapRotationOptions(cUiHandler* listener) : cUiOptionList<int>(0, listener) {
    add(0, LocText("None"));
    add(1, LocText("Forwards"));
    add(2, LocText("Backwards"));
    add(3, LocText("Random"));
}

cMaxPlayersOptions::cMaxPlayersOptions(int any, cUiHandler* listener) : cUiOptionList<int>(0, listener) {
    add(1, "4");
    add(2, "8");
    add(4, "16");
    if (any) {
        add(8, LocText("Any"));
        select(8);
    }
}

cYesNoOptions::cYesNoOptions(int any, int start, cUiHandler* listener) : cUiOptionList<int>(0, listener) {
    add(1, LocText("Yes"));
    add(0, LocText("No"));
    if (any) add(2, LocText("Any"));
    // start has to be one of the keys added above; 2 is among them only when any is nonzero.
    select(start);
}

cLimitOptions::cLimitOptions(std::int32_t value, std::int32_t minimum, std::int32_t maximum,
                             std::int32_t smallStep, std::int32_t largeStep, int stop, int noneText,
                             cUiHandler* listener)
    : cUiRangeSource(value, minimum, maximum, smallStep, largeStep, stop, noneText ? LocText("No limit") : "", "",
                     "", listener) {}
