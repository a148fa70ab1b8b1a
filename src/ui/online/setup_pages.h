#pragma once
// The set-up pages of the registry's ids: 0 create session, 1 find session,
// 2 and 3 instant action, 4 message, 5 options, 6 play online, 9 agreement,
// 10 matchmaking connect, 11 player setup.

class cOnlinePage;

// Null for the ids of other pages (7, 8, 12 and outside).
cOnlinePage* CreateSetupPage(int id);
