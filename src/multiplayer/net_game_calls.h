#pragma once
// What the session and the flow ask of other parts of the game (the in-game
// overlays, spawn points, pickups, score tables, votes, the remote players'
// puppets): each call is recorded, so tests can see what it asked for; the
// overlay calls also open the menus' overlays (net_menu_services.h).

enum eNetGameCall : int {
    eCallOverlayRoundEnd,   // the end-of-round scoreboard
    eCallOverlayGameEnd,    // the end-of-game scoreboard
    eCallOverlayKicked,     // the kicked scoreboard
    eCallOverlayTeamChoice,
    eCallOverlayWeaponChoice,
    eCallOverlayHide,
    eCallErrorScreen,       // a is the error code
    eCallScoreboardShown,   // the held scoreboard key
    eCallChooseSpawnPoint,  // a set, b player
    eCallPickupsReset,
    eCallScoresSent,
    eCallVoteUpdate,
    eCallPuppetRequest,     // a player, b team
    eCallServerReport,      // a map, b game type
    eCallOverlayQuery,      // the open overlay asked its question
    eCallCount
};

struct sNetGameCall {
    int call;
    int a;
    int b;
};

void NetRecordCall(int call, int a = 0, int b = 0);
// Asks the open overlay its question through the menus (recorded as
// eCallOverlayQuery); 0 without menus or an open overlay.
int NetQueryOverlay();
// The calls since the last clear, oldest first (at most the last 256).
int NetCallCount();
sNetGameCall NetCall(int n);
// How many calls of that kind are held.
int NetCallsOf(int call);
void NetClearCalls();
