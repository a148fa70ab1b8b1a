#pragma once
// The page that searches for sessions, lists them in four sortable columns,
// refreshes the search and joins the chosen one; where Back, Create and an
// aborted join lead is the concrete page's.

#include <cstdint>
#include <memory>
#include <vector>

#include "tnet/net_game_records.h"
#include "ui/online/online_page.h"
#include "ui/online/session_list_entry.h"
#include "ui/ui_list_source.h"
#include "ui/ui_text_source.h"

class cSessionBrowserPage;

class cSessionListSource : public cUiListSource {
public:
    explicit cSessionListSource(cSessionBrowserPage* page) : cUiListSource(4), m_page(page) {}
    void onSelect(cListBoxWidget* listBox, const sUiEvent& event) override;
    void onCancel(cListBoxWidget* listBox, const sUiEvent& event) override;

private:
    cSessionBrowserPage* m_page;
};

class cSessionBrowserPage : public cOnlinePage {
public:
    static constexpr int kSearchBytes = 32768;
    static constexpr int kSearchRecords = kSearchBytes / static_cast<int>(kServerRecordBytes);

    cSessionBrowserPage(const char* layoutName, int warningFlag);
    ~cSessionBrowserPage() override;

    void update(float seconds) override;
    void onBuilt() override;
    void onEnter() override;
    void onLeave() override;

    virtual int joinRecordByte() = 0;
    virtual void goBack() = 0;
    virtual void create() = 0;
    virtual void noSessionsBackHook() = 0;
    virtual void joinFailedBackNotJoining() = 0;
    virtual void abortJoin() = 0;

    int back();
    int refresh();
    int createAction();
    int noSessionsBack();
    int joinFailedBack();
    int nextSort();
    int join();
    int joinEnabled();

    // The search filter from the settings and the find page's choices.
    static BrowseFilter BuildFilter();
    // The list box's rows: the delivered entries in sorted order.
    cListBoxWidget* listBox() const { return m_source.listBox(); }
    cSessionListSource& source() { return m_source; }
    int entryCount() const { return static_cast<int>(m_entries.size()); }
    int searchStep() const { return m_step; }
    bool searching() const { return m_searching; }
    bool joining() const { return m_joining; }
    // Records not listed: another version, or a map outside the list.
    int refusedRecords() const { return m_refused; }
    const cUiTextSource& sortText() const { return m_sortText; }
    const cUiTextSource& reasonText() const { return m_reason; }
    const cUiTextSource& headerText() const { return m_header; }
    const cUiTextSource& searchingText() const { return m_searchingText; }
    cOnlinePage& searchingPage() { return m_searchingPage; }
    cOnlinePage& noSessionsPage() { return m_noSessionsPage; }
    cOnlinePage& joinFailedPage() { return m_joinFailedPage; }
    const sNetGameSettings& joinRecord() const { return m_joinRecord; }
    // The reason text's key of a join's failure code.
    static const char* ReasonKey(int code);

protected:
    void closeSubPage(cOnlinePage& page);
    void pushSubPage(cOnlinePage& page);

private:
    void startSearch();
    void refreshFromResults();
    void insertSorted(cSessionListEntry* entry);
    void clearEntries();
    void updateSortText();
    void showJoinFailure(const char* key);

    cSessionListSource m_source;
    cOnlinePage m_noSessionsPage;
    cOnlinePage m_joinFailedPage;
    cOnlinePage m_searchingPage;
    cUiCallback<cSessionBrowserPage> m_join;
    cUiCallback1<cSessionBrowserPage> m_back;
    cUiCallback1<cSessionBrowserPage> m_create;
    cUiCallback1<cSessionBrowserPage> m_noSessionsBack;
    cUiCallback1<cSessionBrowserPage> m_joinFailedBack;
    cUiCallback1<cSessionBrowserPage> m_refresh;
    cUiCallback1<cSessionBrowserPage> m_nextSort;
    cUiTextSource m_reason;
    cUiTextSource m_header;
    cUiTextSource m_searchingText;
    cUiTextSource m_sortText;
    std::vector<std::unique_ptr<cSessionListEntry>> m_entries;
    ServerRecord m_records[kSearchRecords];
    sNetGameSettings m_joinRecord;
    int m_step = 0;
    bool m_searching = false;
    bool m_joining = false;
    int m_refused = 0;
};

// The sort key of the session list: 0 name, 1 map, 2 players, 3 game type.
extern int SessionListSortKey;
