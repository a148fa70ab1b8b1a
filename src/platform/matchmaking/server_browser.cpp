/*
 * Gathers game sessions over one UDP socket, from the service's list or from answers on the LAN,
 * into a fixed array that the accessors at the end read. An update empties the array, sends the
 * first request and sets the state, which decides what incoming datagrams are accepted.
 * ServerBrowserThink must then be called repeatedly: it drains the socket, stores and reports
 * sessions, repeats a list request that got no reply and ends the search on time. The callback
 * runs inside it and may free the browser, so destruction waits until the outermost think returns.
 */
#include "platform/matchmaking/server_browser.h"

#include "platform/matchmaking/gt2.h"
#include "platform/netstack/net_secret.h"
#include "platform/netstack/net_stack.h"
#include "platform/netstack/stack_log.h"

#include <cstring>
#include <new>

struct _ServerBrowser {
    cUdpSocket udp;
    char gameName[kMmGameNameBytes] = {};
    sMmProofKey proof;
    ServerBrowserCallback callback = nullptr;
    void* instance = nullptr;
    SBState state = sb_disconnected;
    bool lan = false;
    bool disconnectOnComplete = true;
    // Drawn at random for an internet update; a reply carrying another id is dropped, so late
    // entries of an earlier list cannot mix with the new one.
    std::uint32_t requestId = 0;
    // The service lists only once asked again with the token it gave.
    std::uint64_t listToken = 0;
    std::uint32_t started = 0;
    std::uint32_t lastSent = 0;
    // Set by the first list reply that is not a challenge. It stops the repeats, so a lost end
    // message is met by the timeout alone.
    bool heard = false;
    char filter[kMmFilterBytes] = {};
    std::uint64_t nonce = 0;
    unsigned short firstPort = 0;
    unsigned short lastPort = 0;
    sUdpAddress myAddress;
    _SBServer* servers = nullptr;
    int count = 0;
    // Depth of nested thinks: a callback may call ServerBrowserThink again, and only the return to
    // zero allows a deferred free.
    int thinking = 0;
    bool freeing = false;
};

namespace {

// The block came from MmAlloc with placement new, so the destructor is called by hand before the
// memory goes back. ServerBrowserNew also uses this when its set-up fails halfway.
void Destroy(ServerBrowser sb) {
    MmFree(sb->servers);
    std::memset(sb->proof.bytes, 0, sizeof sb->proof.bytes);
    sb->~_ServerBrowser();
    MmFree(sb);
}

_SBServer* Find(ServerBrowser sb, const sUdpAddress& address) {
    for (int i = 0; i < sb->count; ++i) {
        if (sb->servers[i].publicAddress == address) return &sb->servers[i];
    }
    return nullptr;
}

void Report(ServerBrowser sb, SBCallbackReason reason, SBServer server) {
    if (sb->callback) sb->callback(sb, reason, server, sb->instance);
}

void Finish(ServerBrowser sb, SBCallbackReason reason) {
    // The state changes before the callback, so that a new update started from within the callback
    // keeps its own state.
    sb->state = sb_disconnected;
    Report(sb, reason, nullptr);
}

// The public address identifies a session: a second entry for it overwrites the slot and is
// reported as updated. The reported pointer leads into the array, whose slots the next update
// fills again.
void Take(ServerBrowser sb, const sMmMessage& m, const sUdpAddress& publicAddress) {
    _SBServer* known = Find(sb, publicAddress);
    // Once kSbMaxServers are held a new session is dropped without a report, while known ones are
    // still updated.
    if (!known && sb->count >= kSbMaxServers) return;
    _SBServer& s = known ? *known : sb->servers[sb->count++];
    s = _SBServer{};
    s.publicAddress = publicAddress;
    if (sb->lan) {
        s.direct = true;
    } else {
        s.privateAddress = m.privateAddress;
        // Bit 0 tells of a private address, bit 1 of a direct connection; flags of 3 set both.
        s.hasPrivate = (m.flags & 1) != 0;
        s.direct = (m.flags & 2) != 0;
    }
    for (int i = 0; i < m.pairCount && s.keyCount < kSbMaxKeys; ++i) {
        MmCopyText(s.keys[s.keyCount].key, sizeof s.keys[s.keyCount].key, m.pairs[i].key);
        MmCopyText(s.keys[s.keyCount].value, sizeof s.keys[s.keyCount].value, m.pairs[i].value);
        ++s.keyCount;
    }
    Report(sb, known ? sbc_serverupdated : sbc_serveradded, &s);
}

void SendList(ServerBrowser sb) {
    sMmMessage m;
    m.kind = eMmListRequest;
    MmCopyText(m.gameName, sizeof m.gameName, sb->gameName);
    m.id = sb->requestId;
    m.token = sb->listToken;
    MmCopyText(m.filter, sizeof m.filter, sb->filter);
    std::uint8_t bytes[kMmMaxDatagram];
    std::uint32_t n = MmWrite(m, &sb->proof, bytes, sizeof bytes);
    if (n) sb->udp.sendTo(MmServiceAddress(), bytes, n);
    // Noted even when nothing could be written, which keeps the repeats kSbRetryMs apart.
    sb->lastSent = MmNowMs();
}

void SendLanQuery(ServerBrowser sb, const sUdpAddress& to, std::uint64_t token) {
    sMmMessage m;
    m.kind = eMmLanQuery;
    m.nonce = sb->nonce;
    m.token = token;
    std::uint8_t bytes[64];
    std::uint32_t n = MmWrite(m, nullptr, bytes, sizeof bytes);
    if (n) sb->udp.sendTo(to, bytes, n);
}

void ReceiveOne(ServerBrowser sb, const sUdpAddress& from, const std::uint8_t* bytes, std::uint32_t length) {
    sMmMessage m;
    if (!MmRead(bytes, length, m)) return;
    if (sb->lan) {
        // The nonce ties an answer to this search; one that arrives after the wait has ended fails
        // the state test.
        if (m.nonce != sb->nonce || sb->state != sb_querying) return;
        if (m.kind == eMmLanChallenge)
            SendLanQuery(sb, from, m.token);
        else if (m.kind == eMmLanInfo)
            Take(sb, m, from);
        return;
    }
    if (!MmIsServiceAddress(from) || sb->state != sb_listing || m.id != sb->requestId) return;
    if (m.kind == eMmListChallenge) {
        // Asked again at once with the token; the list itself is still to come.
        if (m.token != sb->listToken) {
            sb->listToken = m.token;
            SendList(sb);
        }
        return;
    }
    sb->heard = true;
    if (m.kind == eMmListEntry) {
        Take(sb, m, m.publicAddress);
    } else if (m.kind == eMmListEnd) {
        // Stored before Finish so that the callback can already read the public address.
        sb->myAddress = m.publicAddress;
        Finish(sb, m.status == eMmStatusOk ? sbc_updatecomplete : sbc_queryerror);
    }
}

SBError Begin(ServerBrowser sb) {
    sb->count = 0;
    sb->started = MmNowMs();
    sb->heard = false;
    return sbe_noerror;
}

}  // namespace

ServerBrowser ServerBrowserNew(const char* queryForGamename, const char*, const char* queryFromKey, int, int, int,
                               ServerBrowserCallback callback, void* instance) {
    void* block = MmAlloc(sizeof(_ServerBrowser));
    if (!block) return nullptr;
    auto* sb = new (block) _ServerBrowser;
    // Raw memory without constructors; Take assigns a fresh _SBServer to a slot before filling it.
    // The keys alone take 560 * 12 * 48 = 322560 bytes.
    sb->servers = static_cast<_SBServer*>(MmAlloc(sizeof(_SBServer) * kSbMaxServers));
    // On the card's address, as the game's own socket.
    sUdpAddress local;
    NetStackGetAddress(local.address);
    if (!sb->servers || !sb->udp.open(local)) {
        Destroy(sb);
        return nullptr;
    }
    MmCopyText(sb->gameName, sizeof sb->gameName, queryForGamename);
    // Validity is tested by the calls that need the service, so a LAN search works without a
    // usable key.
    sb->proof = MmMakeProofKey(queryForGamename, queryFromKey);
    sb->callback = callback;
    sb->instance = instance;
    return sb;
}

void ServerBrowserFree(ServerBrowser sb) {
    if (!sb) return;
    // Called from a callback: the browser must outlive the thinks still on the stack, so it is
    // only marked and silenced here.
    if (sb->thinking) {
        sb->freeing = true;
        sb->callback = nullptr;
        return;
    }
    Destroy(sb);
}

// All refusals come before the first change, so a refused call leaves a running search and its
// results as they were.
SBError ServerBrowserUpdate(ServerBrowser sb, SBBool, SBBool disconnectOnComplete, const unsigned char*, int,
                            const char* serverFilter) {
    if (!sb) return sbe_paramerror;
    if (!sb->proof.valid) return sbe_nokey;
    if (!MmHasService()) return sbe_noservice;
    const char* filter = serverFilter ? serverFilter : "";
    // Refused, never cut: a filter cut short would ask for something else.
    if (std::strlen(filter) >= sizeof sb->filter) return sbe_paramerror;
    MmCopyText(sb->filter, sizeof sb->filter, filter);
    sb->lan = false;
    sb->disconnectOnComplete = disconnectOnComplete != 0;
    FillNetSecret(&sb->requestId, sizeof sb->requestId);
    sb->listToken = 0;
    Begin(sb);
    sb->state = sb_listing;
    SendList(sb);
    return sbe_noerror;
}

SBError ServerBrowserLANUpdate(ServerBrowser sb, SBBool, unsigned short startSearchPort, unsigned short endSearchPort) {
    // Both ends are searched: 1000 to 1255 is 256 ports and passes, 1000 to 1256 is refused.
    if (!sb || endSearchPort < startSearchPort || endSearchPort - startSearchPort >= kSbMaxLanPorts)
        return sbe_paramerror;
    sb->nonce = NewNetSecret64();
    if (!sb->nonce) return sbe_socketerror;
    sb->lan = true;
    sb->firstPort = startSearchPort;
    sb->lastPort = endSearchPort;
    Begin(sb);
    sb->state = sb_querying;
    sUdpAddress to;
    bool loopback = NetStackLanIsLoopback();
    if (loopback) {
        to.address[0] = 127;
        to.address[3] = 1;
    } else {
        sb->udp.enableBroadcast();
        std::memset(to.address, 255, 4);
    }
    // The counter is wider than a port: with 16 bits an end of 65535 would wrap to 0 and the loop
    // would not end.
    for (unsigned port = startSearchPort; port <= endSearchPort; ++port) {
        to.port = static_cast<std::uint16_t>(port);
        SendLanQuery(sb, to, 0);
    }
    return sbe_noerror;
}

SBError ServerBrowserThink(ServerBrowser sb) {
    if (!sb) return sbe_paramerror;
    ++sb->thinking;
    // The spare byte makes a datagram over the limit show as too long, so it is skipped instead of
    // being parsed cut short.
    std::uint8_t buffer[kMmMaxDatagram + 1];
    sUdpAddress from;
    for (int n; !sb->freeing && (n = sb->udp.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
        if (n > 0 && static_cast<std::uint32_t>(n) <= kMmMaxDatagram) ReceiveOne(sb, from, buffer, static_cast<std::uint32_t>(n));
    }
    // Read after the loop, because a callback there may have restarted the search; an earlier time
    // minus the newer start would wrap to a huge age.
    std::uint32_t now = MmNowMs();
    if (!sb->freeing && sb->state == sb_listing) {
        if (now - sb->started >= kSbListTimeoutMs)
            Finish(sb, sbc_queryerror);
        else if (!sb->heard && now - sb->lastSent >= kSbRetryMs)
            SendList(sb);
    } else if (!sb->freeing && sb->state == sb_querying && now - sb->started >= kSbLanWaitMs) {
        // A LAN search has no end message, so the elapsed wait counts as complete, even with no
        // session found.
        Finish(sb, sbc_updatecomplete);
    }
    --sb->thinking;
    if (sb->freeing && !sb->thinking) Destroy(sb);
    return sbe_noerror;
}

// Ends the search without a callback; the sessions found so far stay readable and later answers
// are dropped by the state test.
void ServerBrowserHalt(ServerBrowser sb) {
    if (sb) sb->state = sb_disconnected;
}

int ServerBrowserState(ServerBrowser sb) { return sb ? sb->state : sb_disconnected; }

unsigned int ServerBrowserGetMyPublicIPAddr(ServerBrowser sb) { return sb ? Gt2IpOf(sb->myAddress) : 0; }

// Sent once without waiting for a reply: sbe_noerror means that the socket took the datagram, not
// that the session got the cookie.
SBError ServerBrowserSendNatNegotiateCookieToServer(ServerBrowser sb, const char* ip, unsigned short port, int cookie) {
    if (!sb || !sb->proof.valid) return sbe_nokey;
    if (!MmHasService()) return sbe_noservice;
    sMmMessage m;
    m.kind = eMmNatCookieRequest;
    MmCopyText(m.gameName, sizeof m.gameName, sb->gameName);
    if (!MmParseAddress(ip, m.publicAddress)) return sbe_paramerror;
    m.publicAddress.port = port;
    m.cookie = static_cast<std::uint32_t>(cookie);
    std::uint8_t bytes[128];
    std::uint32_t n = MmWrite(m, &sb->proof, bytes, sizeof bytes);
    return n && sb->udp.sendTo(MmServiceAddress(), bytes, n) ? sbe_noerror : sbe_socketerror;
}

int ServerBrowserCount(ServerBrowser sb) { return sb ? sb->count : 0; }

unsigned int SBServerGetPublicInetAddress(SBServer s) { return s ? Gt2IpOf(s->publicAddress) : 0; }
unsigned short SBServerGetPublicQueryPort(SBServer s) { return s ? s->publicAddress.port : 0; }
SBBool SBServerHasPrivateAddress(SBServer s) { return s && s->hasPrivate; }
unsigned int SBServerGetPrivateInetAddress(SBServer s) { return s ? Gt2IpOf(s->privateAddress) : 0; }
unsigned short SBServerGetPrivateQueryPort(SBServer s) { return s ? s->privateAddress.port : 0; }
SBBool SBServerDirectConnect(SBServer s) { return s && s->direct; }

void SBServerEnumKeys(SBServer s, SBServerKeyEnumFn callback, void* instance) {
    if (!s || !callback) return;
    for (int i = 0; i < s->keyCount && i < kSbMaxKeys; ++i) callback(s->keys[i].key, s->keys[i].value, instance);
}
