/*
 * Turns a found session's record into a list row and compares rows for sorting. The browser asks
 * SessionRecordListable first and builds entries from the records that pass, so the map lookup in
 * onAttached gets an index below kNetSettingsMaps.
 */
#include "ui/online/session_list_entry.h"

#include <cstring>

#include "core/loc_text.h"
#include "multiplayer/game_type_names.h"
#include "multiplayer/net_list_entry.h"
#include "ui/online/net_settings.h"

bool SessionRecordListable(const ServerRecord& record) {
    return record.versionMatch != 0 && record.mapIndex < kNetSettingsMaps;
}

cSessionListEntry::cSessionListEntry(const ServerRecord& record) : m_record(record) {
    // A name from the network ends at its field, terminated or not.
    m_host.assign(m_record.hostName, strnlen(m_record.hostName, sizeof m_record.hostName));
}

// The count is capped at the maximum: 5 players of 4 reads 4/4.
std::string cSessionListEntry::PlayersText(int players, int maximum) {
    return std::to_string(players < maximum ? players : maximum) + "/" + std::to_string(maximum);
}

void cSessionListEntry::onAttached() {
    setCellText(0, m_host);
    setCellText(1, LocText(GetGameTypeCode(m_record.gameType)));
    setCellText(2, LocText(GetMapName(m_record.mapIndex).c_str()));
    setCellText(3, PlayersText(m_record.playerCount, m_record.maxPlayers));
}

// Strict order: equal values give false both ways. Unknown keys sort by host name.
bool cSessionListEntry::orderedBefore(const cSessionListEntry& a, const cSessionListEntry& b, int key) {
    switch (key) {
        case 1: return a.m_record.mapIndex < b.m_record.mapIndex;
        case 2: return a.m_record.playerCount < b.m_record.playerCount;
        case 3: return a.m_record.gameType < b.m_record.gameType;
        default: return SharedStringCompare(a.m_host, b.m_host) < 0;
    }
}
