#include "multiplayer/net_game_calls.h"

#include "multiplayer/net_menu_services.h"

namespace {

constexpr int kHeld = 256;
// File scope: a fixed log of the calls over every session, read by tests.
sNetGameCall g_calls[kHeld];
int g_count = 0;
// File scope: the menus' overlays, installed by the game.
NetMenuServices g_menus;

void Run(void (*show)()) {
    if (show) show();
}

}  // namespace

NetMenuServices& GetNetMenuServices() { return g_menus; }

void NetRecordCall(int call, int a, int b) {
    g_calls[g_count % kHeld] = sNetGameCall{call, a, b};
    ++g_count;
    // The overlays open through the menus; the error screen takes its text
    // where the flow knows it.
    switch (call) {
        case eCallOverlayRoundEnd: Run(g_menus.showEndRound); break;
        case eCallOverlayGameEnd: Run(g_menus.showEndGame); break;
        case eCallOverlayKicked: Run(g_menus.showKicked); break;
        case eCallOverlayTeamChoice: Run(g_menus.showTeamSelect); break;
        case eCallOverlayWeaponChoice: Run(g_menus.showWeaponSelect); break;
        case eCallOverlayHide: Run(g_menus.hideOverlay); break;
        case eCallScoreboardShown: Run(g_menus.showScoreboard); break;
        default: break;
    }
}

int NetQueryOverlay() {
    NetRecordCall(eCallOverlayQuery);
    return g_menus.queryOverlay ? g_menus.queryOverlay() : 0;
}

int NetCallCount() { return g_count < kHeld ? g_count : kHeld; }

sNetGameCall NetCall(int n) {
    const int count = NetCallCount();
    if (n < 0 || n >= count) return sNetGameCall{-1, 0, 0};
    return g_calls[(g_count - count + n) % kHeld];
}

int NetCallsOf(int call) {
    int n = 0;
    for (int i = 0; i < NetCallCount(); ++i)
        if (NetCall(i).call == call) ++n;
    return n;
}

void NetClearCalls() { g_count = 0; }
