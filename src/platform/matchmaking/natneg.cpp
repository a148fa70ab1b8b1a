/*
 * Keeps a fixed table of running negotiations and takes them through the matchmaking service to a
 * completion callback. NNBeginNegotiationWithSocket fills a slot and sends the first packet,
 * NNThink repeats it until the timeout, and NNProcessData answers the service's challenge and
 * finishes when the peer's address arrives. Cancelled or freed negotiations end without a
 * callback. Slots hold the socket without owning it, so NNFreeNegotiationsOf has to run before a
 * socket goes away.
 */
#include "platform/matchmaking/natneg.h"

#include "platform/matchmaking/mm_wire.h"

namespace {

struct Negotiation {
    bool used = false;
    SOCKET socket = nullptr;
    std::uint32_t cookie = 0;
    std::uint8_t role = 0;
    NegotiateProgressFunc progress = nullptr;
    NegotiateCompletedFunc completed = nullptr;
    void* userdata = nullptr;
    std::uint32_t started = 0;
    std::uint32_t lastSent = 0;
    // The service pairs only a negotiation that echoes the token it gave.
    std::uint64_t token = 0;
};

Negotiation g_list[kNnMaxNegotiations];

void SendInit(Negotiation& n) {
    sMmMessage m;
    m.kind = eMmNegotiateInit;
    m.cookie = n.cookie;
    m.role = n.role;
    m.token = n.token;
    std::uint8_t bytes[64];
    // This kind is unsigned, hence no key, and takes 21 of the 64 bytes.
    std::uint32_t length = MmWrite(m, nullptr, bytes, sizeof bytes);
    if (length && n.socket && n.socket->isOpen()) n.socket->sendTo(MmServiceAddress(), bytes, length);
    // Set even when nothing went out, so a failed send also waits kNnRetryMs for its next try.
    n.lastSent = MmNowMs();
}

// Removed before its callback runs: the callback may begin another.
void Complete(Negotiation& n, NegotiateResult result, const sUdpAddress* peer) {
    // The copy outlives the reset below. The peer pointer must not lead into the slot being wiped.
    Negotiation done = n;
    n = Negotiation{};
    if (done.completed) done.completed(result, done.socket, peer, done.userdata);
}

}  // namespace

NegotiateError NNBeginNegotiationWithSocket(SOCKET gamesocket, int cookie, int clientindex,
                                            NegotiateProgressFunc progresscallback,
                                            NegotiateCompletedFunc completedcallback, void* userdata) {
    if (!gamesocket || !gamesocket->isOpen()) return ne_socketerror;
    if (!MmHasService()) return ne_noservice;
    if (clientindex != 0 && clientindex != 1) return ne_socketerror;
    Negotiation* slot = nullptr;
    for (Negotiation& n : g_list) {
        // The scan goes on after a free slot turns up, because a later slot may hold the same
        // cookie on the same socket.
        if (n.used && n.cookie == static_cast<std::uint32_t>(cookie) && n.socket == gamesocket) return ne_busy;
        if (!n.used && !slot) slot = &n;
    }
    if (!slot) return ne_allocerror;
    slot->used = true;
    slot->socket = gamesocket;
    slot->cookie = static_cast<std::uint32_t>(cookie);
    slot->role = static_cast<std::uint8_t>(clientindex);
    slot->progress = progresscallback;
    slot->completed = completedcallback;
    slot->userdata = userdata;
    slot->started = MmNowMs();
    SendInit(*slot);
    if (progresscallback) progresscallback(ns_initsent, userdata);
    return ne_noerror;
}

void NNThink() {
    std::uint32_t now = MmNowMs();
    for (Negotiation& n : g_list) {
        if (!n.used) continue;
        // The timeout is tested first, so an expired negotiation ends without one more packet.
        if (now - n.started >= kNnTimeoutMs)
            Complete(n, nr_timeout, nullptr);
        else if (now - n.lastSent >= kNnRetryMs)
            SendInit(n);
    }
}

void NNProcessData(const std::uint8_t* data, int len, const sUdpAddress& from) {
    if (!data || len <= 0 || !MmIsServiceAddress(from)) return;
    sMmMessage m;
    if (!MmRead(data, static_cast<std::uint32_t>(len), m)) return;
    if (m.kind != eMmNegotiatePeer && m.kind != eMmNegotiateChallenge) return;
    for (Negotiation& n : g_list) {
        if (!n.used || n.cookie != m.cookie || n.role != m.role) continue;
        if (m.kind == eMmNegotiateChallenge) {
            // Sent again at once with the token (the retries carry it too).
            if (m.token != n.token) {
                n.token = m.token;
                SendInit(n);
            }
            return;
        }
        sUdpAddress peer = m.publicAddress;
        // Port 0 means the service has no peer address to give, and the callback then gets a null
        // pointer.
        Complete(n, peer.port ? nr_success : nr_failed, peer.port ? &peer : nullptr);
        return;
    }
}

// Drops the cookie's negotiations on whatever socket they run, without callbacks.
void NNCancel(int cookie) {
    for (Negotiation& n : g_list) {
        if (n.used && n.cookie == static_cast<std::uint32_t>(cookie)) n = Negotiation{};
    }
}

void NNFreeNegotiateList() {
    for (Negotiation& n : g_list) n = Negotiation{};
}

void NNFreeNegotiationsOf(SOCKET gamesocket) {
    for (Negotiation& n : g_list) {
        if (n.used && n.socket == gamesocket) n = Negotiation{};
    }
}

int NNActiveCount() {
    int count = 0;
    for (const Negotiation& n : g_list) count += n.used;
    return count;
}
