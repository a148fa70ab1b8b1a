#include "multiplayer/net_game_calls.h"

namespace {

constexpr int kHeld = 256;
// File scope: a fixed log of the calls over every session, read by tests.
sNetGameCall g_calls[kHeld];
int g_count = 0;

}  // namespace

void NetRecordCall(int call, int a, int b) {
    g_calls[g_count % kHeld] = sNetGameCall{call, a, b};
    ++g_count;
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
