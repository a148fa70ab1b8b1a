#pragma once
// Instant action: the player picks a game type, the search for sessions of
// that type ranks what it finds by fullness and by how well connected each
// host is, and the best one shows with Join, Next and Back; a join ends the
// front end. Searching, join-failed and no-sessions sub-pages lie over it.

#include <cstdint>
#include <list>
#include <vector>

#include "tnet/net_game_records.h"
#include "ui/online/online_page.h"
#include "ui/ui_text_source.h"

class cInstantActionPage : public cOnlinePage {
public:
    cInstantActionPage();

    int any() { return choose(32); }
    int deathmatch() { return choose(1); }
    int teamDeathmatch() { return choose(2); }
    int captureTheFlag() { return choose(4); }
    int searchAndDestroy() { return choose(8); }
    int back();

private:
    int choose(int gameType);

    cUiCallback1<cInstantActionPage> m_any;
    cUiCallback1<cInstantActionPage> m_deathmatch;
    cUiCallback1<cInstantActionPage> m_teamDeathmatch;
    cUiCallback1<cInstantActionPage> m_captureTheFlag;
    cUiCallback1<cInstantActionPage> m_searchAndDestroy;
    cUiCallback1<cInstantActionPage> m_back;
};

// One found session and its score.
struct sFoundSession {
    ServerRecord record;
    int score = 0;
};

// Ranks the same-version records with a listable map: fullness first, then
// the ping within the spread; equal scores keep the delivery order.
std::vector<sFoundSession> RankFoundSessions(const ServerRecord* records, int count);

class cInstantActionDetailsPage : public cOnlinePage {
public:
    static constexpr int kSearchBytes = 32768;
    static constexpr int kSearchRecords = kSearchBytes / static_cast<int>(kServerRecordBytes);

    cInstantActionDetailsPage();

    void onEnter() override;
    void onLeave() override;
    void update(float seconds) override;

    int back();
    int join();
    int next();
    int joinFailedBack();
    int noSessionsCreate();
    int noSessionsBack();

    bool searching() const { return m_searching; }
    bool joining() const { return m_joining; }
    int searchStep() const { return m_step; }
    int foundCount() const { return static_cast<int>(m_found.size()); }
    // The current element; null when none.
    const sFoundSession* current() const { return m_current < m_found.size() ? &m_found[m_current] : nullptr; }
    const cUiTextSource& details() const { return m_details; }
    const cUiTextSource& joinReason() const { return m_reason; }
    const cUiTextSource& joinHeader() const { return m_header; }
    cOnlinePage& searchingPage() { return m_searchingPage; }
    cOnlinePage& joinFailedPage() { return m_joinFailedPage; }
    cOnlinePage& noSessionsPage() { return m_noSessionsPage; }

private:
    void startSearch();
    void collect();
    void showDetails();
    void clearFound();

    cOnlinePage m_searchingPage;
    cOnlinePage m_joinFailedPage;
    cOnlinePage m_noSessionsPage;
    cUiTextSource m_details;
    cUiTextSource m_reason;
    cUiTextSource m_header;
    cUiTextSource m_searchText;
    cUiCallback1<cInstantActionDetailsPage> m_back;
    cUiCallback1<cInstantActionDetailsPage> m_join;
    cUiCallback1<cInstantActionDetailsPage> m_next;
    cUiCallback1<cInstantActionDetailsPage> m_joinFailedBack;
    cUiCallback1<cInstantActionDetailsPage> m_noSessionsCreate;
    cUiCallback1<cInstantActionDetailsPage> m_noSessionsBack;
    sNetGameSettings m_own;
    bool m_searching = false;
    int m_step = 0;
    bool m_joining = false;
    ServerRecord m_records[kSearchRecords];
    std::vector<sFoundSession> m_found;
    std::size_t m_current = 0;
};

// The game type instant action searches for (32 any).
extern int InstantActionGameType;
