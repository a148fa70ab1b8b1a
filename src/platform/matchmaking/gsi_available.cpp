/*
 * Asks the matchmaking service one question over UDP and keeps the answer for a caller that polls.
 * Starting a check clears any earlier one, opens the socket and sends the first request; later
 * think calls drain the socket, then resend or give up by the clock. An accepted answer, or giving
 * up, closes the socket and fixes the result until the check is cancelled or started again.
 */
#include "platform/matchmaking/gsi_available.h"

#include "platform/matchmaking/mm_wire.h"
#include "platform/netstack/net_stack.h"

namespace {

struct Check {
    bool running = false;
    bool done = false;
    int answer = GSIACWaiting;
    int tries = 0;
    std::uint32_t lastSent = 0;
    char gameName[kMmGameNameBytes] = {};
};

Check g_check;
cUdpSocket g_socket;

void Send() {
    sMmMessage m;
    m.kind = eMmAvailableRequest;
    MmCopyText(m.gameName, sizeof m.gameName, g_check.gameName[0] ? g_check.gameName : "unknown");
    std::uint8_t bytes[64];
    std::uint32_t n = MmWrite(m, nullptr, bytes, sizeof bytes);
    if (n) g_socket.sendTo(MmServiceAddress(), bytes, n);
    g_check.lastSent = MmNowMs();
    // A try counts even if no datagram was written, so the tries still run out.
    ++g_check.tries;
}

void Finish(int answer) {
    g_check.done = true;
    g_check.answer = answer;
    g_socket.close();
}

}  // namespace

void GSIStartAvailableCheck(const char* gamename) {
    GSICancelAvailableCheck();
    g_check.running = true;
    MmCopyText(g_check.gameName, sizeof g_check.gameName, gamename);
    // On the card's address, as the game's own socket.
    sUdpAddress local;
    NetStackGetAddress(local.address);
    if (!MmHasService() || !g_socket.open(local)) {
        Finish(GSIACUnavailable);
        return;
    }
    Send();
}

int GSIAvailableCheckThink() {
    if (!g_check.running) return GSIACUnavailable;
    if (g_check.done) return g_check.answer;
    std::uint8_t buffer[64];
    sUdpAddress from;
    for (int n; (n = g_socket.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
        sMmMessage m;
        if (n > 0 && MmIsServiceAddress(from) && static_cast<unsigned>(n) <= sizeof buffer &&
            MmRead(buffer, static_cast<std::uint32_t>(n), m) && m.kind == eMmAvailableAnswer) {
            Finish(m.status);
            return g_check.answer;
        }
    }
    // Requests go out at about 0, 1000 and 2000 ms and the check gives up near 3000 ms, so the
    // last request gets its full wait too.
    if (MmNowMs() - g_check.lastSent >= kGsiRetryMs) {
        if (g_check.tries >= kGsiTries) {
            Finish(GSIACUnavailable);
            return g_check.answer;
        }
        Send();
    }
    return GSIACWaiting;
}

void GSICancelAvailableCheck() {
    g_socket.close();
    // Clears running as well, so a later think reports GSIACUnavailable.
    g_check = Check{};
}
