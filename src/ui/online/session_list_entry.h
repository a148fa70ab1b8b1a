#pragma once
// One row of the session list: a found session's record (a copy, so a
// search that reuses its buffer never changes a listed row) in four
// columns: host name, game type code, map name and players.

#include <string>

#include "tnet/net_game_records.h"
#include "ui/ui_list_item.h"

class cSessionListEntry : public cUiListItem {
public:
    explicit cSessionListEntry(const ServerRecord& record);
    void onAttached() override;

    const ServerRecord& record() const { return m_record; }
    const std::string& hostName() const { return m_host; }
    // The column texts as they stand.
    static std::string PlayersText(int players, int maximum);

    // The entry order of a sort key: 0 name, 1 map, 2 players, 3 game type.
    static bool orderedBefore(const cSessionListEntry& a, const cSessionListEntry& b, int key);

private:
    ServerRecord m_record;
    std::string m_host;
};

// A record fit to list: this version's, with a map of the map list.
bool SessionRecordListable(const ServerRecord& record);
