#pragma once
// The concrete option lists of the pages that set up, filter and change a
// session: game types, maps, map rotation, player limits, yes/no switches
// and respawn modes, each with an optional "Any" entry for the search
// filters; the score-limit range; and the plain text option of names.

#include <cstdint>

#include "multiplayer/net_list_entry.h"
#include "ui/ui_option_list.h"
#include "ui/ui_range_source.h"
#include "ui/ui_text_source.h"

// The map entry of "Any": index -1, an empty name (so it sorts first).
const cNetListEntry& AnyMapEntry();

struct sMapEntryLess {
    bool operator()(const cNetListEntry* a, const cNetListEntry* b) const { return cNetListEntry::lessByName(*a, *b); }
};

class cRespawnModeOptions : public cUiOptionList<int> {
public:
    cRespawnModeOptions(int any, cUiHandler* listener);
};

// 1, 2, 4, 8 and, for a filter, 32.
class cGameTypeOptions : public cUiOptionList<int> {
public:
    cGameTypeOptions(int any, cUiHandler* listener);
};

// The settings' map table keyed by entry, ordered by name.
class cMapOptions : public cUiOptionList<const cNetListEntry*, sMapEntryLess> {
public:
    cMapOptions(int any, cUiHandler* listener);
    // Adds the maps of the settings' table that are not listed yet: the
    // table is made at session start, which may come after the page.
    void fill();
    // The map of the table's index; false (nothing changes) when none.
    bool selectIndex(int map);
    // The chosen entry's index: -1 for "Any" or none.
    int currentIndex() const;

private:
    int m_any;
};

// 0 None, 1 Forwards, 2 Backwards, 3 Random.
class cMapRotationOptions : public cUiOptionList<int> {
public:
    explicit cMapRotationOptions(cUiHandler* listener);
};

// Size codes 1, 2, 4 for 4, 8, 16 players; 8 "Any".
class cMaxPlayersOptions : public cUiOptionList<int> {
public:
    cMaxPlayersOptions(int any, cUiHandler* listener);
};

// 0 No, 1 Yes, 2 Any.
class cYesNoOptions : public cUiOptionList<int> {
public:
    cYesNoOptions(int any, int start, cUiHandler* listener);
};

class cLimitOptions : public cUiRangeSource {
public:
    cLimitOptions(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::int32_t smallStep,
                  std::int32_t largeStep, int stop, int noneText, cUiHandler* listener);
};

class cOptionText : public cUiTextSource {};
