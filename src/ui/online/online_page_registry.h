#pragma once
// The pages of the online front end, one per page id (0 to 7 and 9 to 12),
// created once per front-end run, and the queue of their layouts still to
// build, stepped one load step at a time.

class cOnlinePage;

namespace cOnlinePageRegistry {

constexpr int kPageIds = 13;
constexpr int kLogOnPage = 12;
constexpr int kSessionListPage = 7;

// Creates the pages, queues their layouts, makes the two-option prompt and
// lets the page layer draw every page.
void createPages();
void destroyPages();
bool hasPages();
// None for id 8 and ids outside the table.
cOnlinePage* getPage(int id);
int getPageCount();
int countLoaded();
bool allLoaded();
void queueLayouts();
void queueLayout(cOnlinePage* page);
// One load step of the page at the head; a built page leaves the queue, a
// failed one stays (logged once by name).
void loadNextLayout();
int queuedCount();
cOnlinePage* queuedAt(int n);
// True once a queued layout failed to build.
bool loadFailed();
// Steps the queue until every page's layout has loaded; false when one failed.
bool loadAll();
// The first page of a run by the logged-on flag: 0 the log-on page (the
// speaker mode becomes stereo), 1 or 2 the player setup page, else none.
cOnlinePage* startPage();

}  // namespace cOnlinePageRegistry

// Set each time the player setup page shows; chooses the start page.
extern int OnlineLoggedOn;
// The create-session page's Back: 0 play online, 1 find session, 2 the session list.
extern int CreateSessionReturnCode;
