#include "voice/voice_route_table.h"

namespace {

// Six players: the fixed table.
constexpr std::uint8_t kSix[6][6] = {
    {255, 1, 2, 3, 1, 5}, {0, 255, 2, 3, 4, 2}, {0, 1, 255, 3, 3, 5},
    {0, 1, 2, 255, 4, 4}, {0, 1, 5, 3, 255, 5}, {0, 1, 2, 0, 4, 255},
};

struct Tables {
    std::uint8_t hop[kVoiceRouteMaxPlayers + 1][kVoiceRouteMaxPlayers][kVoiceRouteMaxPlayers];

    Tables() {
        for (int n = 1; n <= kVoiceRouteMaxPlayers; ++n) build(n);
    }

    // From seven players on, every console talks directly to the four at
    // ring distances a and b (1 and 2 up to nine players, 1 and 4 above),
    // and the next hop is the first step of a breadth-first shortest
    // path: each step shortens the way, so no route loops, and these rings
    // keep every way within two (three) steps.
    void build(int n) {
        for (int f = 0; f < n; ++f) {
            for (int t = 0; t < n; ++t) hop[n][f][t] = f == t ? kVoiceRouteSelf : static_cast<std::uint8_t>(t);
        }
        if (n <= 5) return;
        if (n == 6) {
            for (int f = 0; f < 6; ++f)
                for (int t = 0; t < 6; ++t) hop[6][f][t] = kSix[f][t];
            return;
        }
        const int a = 1;
        const int b = n <= 9 ? 2 : 4;
        const int steps[4] = {a, n - a, b, n - b};
        for (int f = 0; f < n; ++f) {
            int first[kVoiceRouteMaxPlayers];
            int queue[kVoiceRouteMaxPlayers];
            for (int& v : first) v = -1;
            int head = 0, tail = 0;
            first[f] = f;
            for (int s : steps) {
                const int v = (f + s) % n;
                if (first[v] < 0) {
                    first[v] = v;
                    queue[tail++] = v;
                }
            }
            while (head < tail) {
                const int u = queue[head++];
                for (int s : steps) {
                    const int v = (u + s) % n;
                    if (first[v] < 0) {
                        first[v] = first[u];
                        queue[tail++] = v;
                    }
                }
            }
            for (int t = 0; t < n; ++t)
                if (t != f) hop[n][f][t] = static_cast<std::uint8_t>(first[t]);
        }
    }
};

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

}  // namespace

std::uint8_t VoiceRouteNextHop(int players, int from, int to) {
    if (players < 1 || players > kVoiceRouteMaxPlayers || from < 0 || to < 0 || from >= players || to >= players)
        return kVoiceRouteSelf;
    if (players == 1) return 0;
    return TheTables().hop[players][from][to];
}
