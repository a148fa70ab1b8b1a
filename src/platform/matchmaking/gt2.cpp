/*
 * Runs several peer connections over one UDP socket, driven by gt2Think, which reads what has
 * arrived, then handles retries and time-outs. The connecting side sends a connect, gets a
 * challenge with a token, repeats the connect with that token and waits for an accept or reject.
 * The answering side takes a slot only once the token is valid, and the slot stays pending until
 * the application accepts or rejects it. Data then travels in single datagrams with a tag keyed by
 * the shared secret. Callbacks may close a connection or the whole socket, so the code checks for
 * both after calling them.
 */
#include "platform/matchmaking/gt2.h"

#include "platform/matchmaking/mm_kit.h"
#include "platform/netstack/lossy_shim.h"
#include "platform/netstack/net_secret.h"
#include "platform/netstack/stack_log.h"
#include "platform/netstack/udp_packet_tag.h"
#include "platform/netstack/udp_setup.h"
#include "platform/netstack/udp_setup_token.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The first byte of a data datagram; set-ups start with kUdpSetupTag.
constexpr std::uint8_t kGt2DataTag = 0xE6;
// Size of a connect without its message. It must match what WriteUdpSetup writes for one, because
// SendSetup appends the message there and ReceiveSetup splits at this offset.
constexpr std::uint32_t kConnectBytes = 20;

// Connecting is the side that called gt2Connect and has no answer yet; Pending is the other side,
// waiting for gt2Accept or gt2Reject.
enum class State : std::uint8_t { Free, Connecting, Pending, Connected };

}  // namespace

// A slot inside its socket's array, not an allocation of its own: a handle points at the slot,
// which is reused after release and goes away with the socket.
struct GTI2Connection {
    GTI2Socket* socket = nullptr;
    State state = State::Free;
    bool initiator = false;
    sUdpAddress remote;
    // Chosen by the connecting side and the same at both ends; it identifies the connection in
    // set-ups and keys the data tags.
    std::uint64_t secret = 0;
    // Zero until a challenge supplies one.
    std::uint64_t token = 0;
    std::uint32_t started = 0;
    std::uint32_t lastTry = 0;
    std::uint32_t timeout = 0;
    // Kept for the whole attempt, because every repeated connect carries it again.
    std::uint8_t message[kGt2MaxMessage] = {};
    int messageLength = 0;
    GT2ConnectionCallbacks callbacks;
    void* data = nullptr;
};

struct GTI2Socket {
    cUdpSocket udp;
    // Made with the socket when the link is to spoil what it sends.
    std::unique_ptr<cLossyShim> shim;
    GTI2Connection connections[kGt2MaxConnections];
    void* data = nullptr;
    gt2SocketErrorCallback socketError = nullptr;
    gt2ConnectAttemptCallback attempt = nullptr;
    gt2UnrecognizedMessageCallback unrecognized = nullptr;
    GT2Counters counters;
    bool listening = false;
    // Depth of nested gt2Think calls; while it is above zero the socket must not be freed.
    int thinking = 0;
    bool closing = false;
};

namespace {

std::uint32_t Period() { return MmNowMs() / kGt2TokenPeriodMs; }

// Onto the wire, through the lossy link where there is one.
bool Emit(GTI2Socket& s, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length) {
    if (!s.shim) return s.udp.sendTo(to, bytes, length);
    s.shim->send(s.udp, to, bytes, length, static_cast<std::int32_t>(MmNowMs()));
    // Reports success whatever the shim does with the datagram.
    return true;
}

// Empties the slot but keeps its socket pointer, which the next user of the slot needs for
// sending. It tells neither the peer nor the application, so callers do that first.
void Release(GTI2Connection& c) {
    GTI2Socket* s = c.socket;
    c = GTI2Connection{};
    c.socket = s;
}

void SendSetup(GTI2Socket& s, const sUdpAddress& to, const sUdpSetup& m, const std::uint8_t* message = nullptr,
               int length = 0) {
    // Sized for the largest message; callers must have checked the length against kGt2MaxMessage.
    std::uint8_t bytes[kConnectBytes + kGt2MaxMessage];
    std::uint32_t n = WriteUdpSetup(m, bytes);
    if (!n) return;
    if (message && length > 0) {
        std::memcpy(bytes + n, message, static_cast<std::size_t>(length));
        n += static_cast<std::uint32_t>(length);
    }
    Emit(s, to, bytes, n);
}

void SendConnect(GTI2Connection& c) {
    sUdpSetup m;
    m.kind = eSetupConnect;
    m.secret = c.secret;
    m.token = c.token;
    SendSetup(*c.socket, c.remote, m, c.message, c.messageLength);
}

void SendOwn(GTI2Connection& c, std::uint8_t kind, std::uint8_t reason = 0) {
    sUdpSetup m;
    m.kind = kind;
    m.secret = c.secret;
    m.reason = reason;
    SendSetup(*c.socket, c.remote, m);
}

// Address and port together pick out at most one connection, since both gt2Connect and
// ReceiveConnect look here before they take a slot.
GTI2Connection* FindByAddress(GTI2Socket& s, const sUdpAddress& from) {
    for (GTI2Connection& c : s.connections) {
        if (c.state != State::Free && c.remote == from) return &c;
    }
    return nullptr;
}

GTI2Connection* FreeSlot(GTI2Socket& s) {
    for (GTI2Connection& c : s.connections) {
        if (c.state == State::Free) return &c;
    }
    return nullptr;
}

// Handles a connect in a fixed order: repeats first, then the token, then the limits. Nothing is
// stored for a sender before its token passes.
void ReceiveConnect(GTI2Socket& s, const sUdpAddress& from, const sUdpSetup& m, std::uint8_t* message, int length) {
    if (!s.listening || !s.attempt) {
        ++s.counters.strangers;
        return;
    }
    if (GTI2Connection* c = FindByAddress(s, from)) {
        // A repeat of a connect we answered: the accept again, to the same secret only.
        if (c->secret != m.secret || c->initiator) {
            ++s.counters.unproven;
            return;
        }
        // A repeat while still pending gets no reply; gt2Accept or gt2Reject will send it.
        if (c->state == State::Connected) SendOwn(*c, eSetupAccept);
        return;
    }
    // The token is tied to address, secret and period, so it can be checked without remembering
    // the challenge. A first connect carries token 0 and is answered with one.
    if (!IsUdpSetupTokenValid(from, m.secret, m.token, Period())) {
        // Not heard back from yet: no state, one answer no larger, never repeated.
        if (m.token) ++s.counters.badTokens;
        sUdpSetup challenge;
        challenge.kind = eSetupChallenge;
        challenge.secret = m.secret;
        challenge.token = MakeUdpSetupToken(from, m.secret, Period());
        if (!challenge.token) return;
        ++s.counters.challenges;
        SendSetup(s, from, challenge);
        return;
    }
    int pending = 0;
    int fromAddress = 0;
    for (const GTI2Connection& c : s.connections) {
        if (c.state != State::Pending) continue;
        ++pending;
        // Adds 1 for a pending connection from the same four address bytes, whatever its port, so
        // changing ports does not get round the limit per address.
        fromAddress += std::memcmp(c.remote.address, from.address, 4) == 0;
    }
    GTI2Connection* slot = FreeSlot(s);
    if (!slot || pending >= kGt2MaxPending || fromAddress >= kGt2MaxPendingPerAddress) {
        ++s.counters.refused;
        sUdpSetup reject;
        reject.kind = eSetupReject;
        reject.secret = m.secret;
        SendSetup(s, from, reject);
        return;
    }
    GTI2Connection& c = *slot;
    c.state = State::Pending;
    c.initiator = false;
    c.remote = from;
    c.secret = m.secret;
    c.started = MmNowMs();
    // The slot is complete by now, so the callback may accept or reject at once. The message
    // points into gt2Think's receive buffer and must be copied to outlive the callback; an empty
    // one is passed as null.
    s.attempt(&s, &c, Gt2IpOf(from), from.port, 0, length ? message : nullptr, length);
}

void ReceiveSetup(GTI2Socket& s, const sUdpAddress& from, std::uint8_t* bytes, std::uint32_t length) {
    sUdpSetup m;
    // The length test comes first, so the kind byte is read only when it exists. A 30-byte connect
    // is parsed as 20 bytes of set-up and a 10-byte message.
    bool isConnect = length >= kConnectBytes && bytes[1] == eSetupConnect;
    std::uint32_t setupLength = isConnect ? kConnectBytes : length;
    if (isConnect && length - kConnectBytes > static_cast<std::uint32_t>(kGt2MaxMessage)) {
        ++s.counters.strangers;
        return;
    }
    if (!ReadUdpSetup(bytes, setupLength, m)) {
        ++s.counters.strangers;
        return;
    }
    if (m.kind == eSetupConnect) {
        ReceiveConnect(s, from, m, bytes + kConnectBytes, static_cast<int>(length - kConnectBytes));
        return;
    }
    GTI2Connection* c = FindByAddress(s, from);
    if (!c) {
        ++s.counters.strangers;
        return;
    }
    // A matching address is not enough: only a set-up with the connection's secret may change its
    // state.
    if (c->secret != m.secret) {
        ++s.counters.unproven;
        return;
    }
    switch (m.kind) {
        case eSetupChallenge:
            if (c->state != State::Connecting) break;
            c->token = m.token;
            // Restarts the retry interval, as the connect goes out again right here. The overall
            // time-out still runs from started.
            c->lastTry = MmNowMs();
            SendConnect(*c);
            return;
        case eSetupAccept:
            // Repeated connects can each draw an accept, so a second one is normal and is not
            // counted as a stranger.
            if (c->state == State::Connected) return;
            if (c->state != State::Connecting) break;
            c->state = State::Connected;
            if (c->callbacks.connected) c->callbacks.connected(c, GT2Success, nullptr, 0);
            return;
        case eSetupReject: {
            if (c->state != State::Connecting) break;
            std::uint8_t reason = m.reason;
            // A copy, because a callback that closes the connection wipes the slot's own set.
            GT2ConnectionCallbacks callbacks = c->callbacks;
            if (callbacks.connected) callbacks.connected(c, GT2Rejected, &reason, 1);
            Release(*c);
            return;
        }
        case eSetupBye: {
            bool wasConnected = c->state == State::Connected;
            GT2ConnectionCallbacks callbacks = c->callbacks;
            if (wasConnected && callbacks.closed) callbacks.closed(c, GT2RemoteClose);
            // The callback may already have closed the connection or the socket, and either has
            // released the slot.
            if (c->state != State::Free && !s.closing) Release(*c);
            return;
        }
        default:
            break;
    }
    ++s.counters.strangers;
}

void ReceiveData(GTI2Socket& s, const sUdpAddress& from, std::uint8_t* bytes, std::uint32_t length) {
    GTI2Connection* c = FindByAddress(s, from);
    if (!c || c->state != State::Connected) {
        ++s.counters.strangers;
        return;
    }
    // The least is the tag byte, one byte of payload and the packet tag, so the subtraction below
    // cannot wrap.
    if (length < 1 + kUdpPacketTagBytes + 1) {
        ++s.counters.badTags;
        return;
    }
    std::uint32_t payload = length - 1 - kUdpPacketTagBytes;
    // The flag names the sender's role. gt2Send passes its own initiator value, so the receiver
    // must pass the opposite of its own.
    if (UdpPacketTag(c->secret, !c->initiator, bytes + 1, payload) != GetUdpPacketTag(bytes + 1 + payload)) {
        ++s.counters.badTags;
        return;
    }
    // The payload is handed over in place, so the application must copy what it wants to keep.
    if (c->callbacks.received) c->callbacks.received(c, bytes + 1, static_cast<int>(payload), GT2False);
}

void RunConnections(GTI2Socket& s) {
    std::uint32_t now = MmNowMs();
    for (GTI2Connection& c : s.connections) {
        // Checked again for each slot, since a callback on an earlier one may have closed the
        // socket.
        if (s.closing) return;
        // An unanswered attempt is dropped without a callback or a reject, which frees its place
        // under the pending limits.
        if (c.state == State::Pending && now - c.started >= kGt2PendingMs) {
            Release(c);
        } else if (c.state == State::Connecting) {
            // The time-out is tested before the retry, so an expired attempt sends no further
            // connect.
            if (now - c.started >= c.timeout) {
                GT2ConnectionCallbacks callbacks = c.callbacks;
                if (callbacks.connected) callbacks.connected(&c, GT2TimedOut, nullptr, 0);
                if (c.state != State::Free && !s.closing) Release(c);
            } else if (now - c.lastTry >= kGt2RetryMs) {
                c.lastTry = now;
                SendConnect(c);
            }
        }
    }
}

// The socket was built by placement new in a block from MmAlloc, so it needs the explicit
// destructor call and MmFree rather than delete.
void Destroy(GTI2Socket* s) {
    s->~GTI2Socket();
    MmFree(s);
}

}  // namespace

// Puts the first address byte lowest: bytes 1, 2, 3, 4 give 0x04030201. Gt2AddressOf undoes this.
unsigned int Gt2IpOf(const sUdpAddress& a) {
    return static_cast<unsigned int>(a.address[0]) | static_cast<unsigned int>(a.address[1]) << 8 |
           static_cast<unsigned int>(a.address[2]) << 16 | static_cast<unsigned int>(a.address[3]) << 24;
}

sUdpAddress Gt2AddressOf(unsigned int ip, unsigned short port) {
    sUdpAddress a;
    for (int i = 0; i < 4; ++i) a.address[i] = static_cast<std::uint8_t>(ip >> (8 * i));
    a.port = port;
    return a;
}

// On failure the caller's handle is left null. A null or empty local address skips parsing and
// opens the default one.
GT2Result gt2CreateSocket(GT2Socket* socket, const char* localAddress, int, int, gt2SocketErrorCallback socketError) {
    if (!socket) return GT2AddressError;
    *socket = nullptr;
    sUdpAddress local;
    if (localAddress && *localAddress && !MmParseAddress(localAddress, local)) return GT2AddressError;
    void* block = MmAlloc(sizeof(GTI2Socket));
    if (!block) return GT2OutOfMemory;
    auto* s = new (block) GTI2Socket;
    for (GTI2Connection& c : s->connections) c.socket = s;
    if (!s->udp.open(local)) {
        Destroy(s);
        return GT2NetworkError;
    }
    auto shim = std::make_unique<cLossyShim>();
    shim->configure(NetLinkSpoiling());
    // Kept only if it would spoil something; otherwise Emit sends straight to the socket.
    if (shim->spoils()) s->shim = std::move(shim);
    s->socketError = socketError;
    *socket = s;
    return GT2Success;
}

// Says goodbye to connected peers and releases every slot, without running any closed callback.
void gt2CloseSocket(GT2Socket s) {
    if (!s) return;
    for (GTI2Connection& c : s->connections) {
        if (c.state == State::Connected) SendOwn(c, eSetupBye);
        Release(c);
    }
    if (s->shim) {
        // Must come before the close, so that what the shim still holds, such as the byes just
        // sent, can go out.
        s->shim->drain(s->udp);
        s->shim->logCounters();
    }
    s->udp.close();
    if (s->thinking) {
        // Inside a callback of this socket's think: the think frees it.
        s->closing = true;
        return;
    }
    Destroy(s);
}

void gt2Think(GT2Socket s) {
    if (!s || s->closing) return;
    ++s->thinking;
    std::uint8_t buffer[2048];
    sUdpAddress from;
    // Reads until receiveFrom returns a negative value, and looks at closing first because a
    // callback may have closed the socket.
    for (int n; !s->closing && (n = s->udp.receiveFrom(from, buffer, sizeof buffer)) >= 0;) {
        ++s->counters.datagrams;
        auto length = static_cast<std::uint32_t>(n);
        // An empty datagram would leave buffer[0] with an old value, and an oversized length would
        // run past the buffer.
        if (length == 0 || length > sizeof buffer) {
            ++s->counters.strangers;
            continue;
        }
        if (IsUdpSetup(buffer, length)) {
            ReceiveSetup(*s, from, buffer, length);
        } else if (buffer[0] == kGt2DataTag) {
            ReceiveData(*s, from, buffer, length);
        } else if (!s->unrecognized || !s->unrecognized(s, Gt2IpOf(from), from.port, buffer, n)) {
            ++s->counters.unrecognized;
        }
    }
    if (!s->closing) RunConnections(*s);
    if (!s->closing && s->shim) s->shim->flush(s->udp, static_cast<std::int32_t>(MmNowMs()));
    --s->thinking;
    // Only the outermost think frees a socket closed in a callback, since the outer calls still
    // use it.
    if (s->closing && !s->thinking) Destroy(s);
}

void gt2Listen(GT2Socket s, gt2ConnectAttemptCallback callback) {
    if (!s) return;
    s->attempt = callback;
    // A null callback stops new connects from being taken; existing connections go on.
    s->listening = callback != nullptr;
}

// Only starts the attempt; the outcome comes later from gt2Think through the connected callback.
GT2Result gt2Connect(GT2Socket s, GT2Connection* connection, const char* remoteAddress, const std::uint8_t* message,
                     int len, int timeout, GT2ConnectionCallbacks* callbacks, GT2Bool) {
    if (connection) *connection = nullptr;
    if (!s || s->closing) return GT2NetworkError;
    sUdpAddress remote;
    if (!MmParseAddress(remoteAddress, remote) || remote.port == 0) return GT2AddressError;
    if (len < 0 || len > kGt2MaxMessage || (len > 0 && !message)) return GT2AddressError;
    if (FindByAddress(*s, remote)) return GT2AddressError;
    GTI2Connection* c = FreeSlot(*s);
    if (!c) return GT2OutOfMemory;
    // Drawn before the slot is claimed, so a failure leaves the slot free.
    std::uint64_t secret = NewNetSecret64();
    if (!secret) return GT2NetworkError;
    c->state = State::Connecting;
    c->initiator = true;
    c->remote = remote;
    c->secret = secret;
    c->started = c->lastTry = MmNowMs();
    // Without a positive timeout the limit is about 49 days, in practice none.
    c->timeout = timeout > 0 ? static_cast<std::uint32_t>(timeout) : 0xFFFFFFFFu;
    if (len) std::memcpy(c->message, message, static_cast<std::size_t>(len));
    c->messageLength = len;
    if (callbacks) c->callbacks = *callbacks;
    if (connection) *connection = c;
    SendConnect(*c);
    return GT2Success;
}

GT2Bool gt2Accept(GT2Connection c, GT2ConnectionCallbacks* callbacks) {
    if (!c || c->state != State::Pending) return GT2False;
    c->state = State::Connected;
    if (callbacks) c->callbacks = *callbacks;
    // If this accept is lost, the peer's next connect makes ReceiveConnect send it again.
    SendOwn(*c, eSetupAccept);
    return GT2True;
}

void gt2Reject(GT2Connection c, const std::uint8_t* message, int len) {
    if (!c || c->state != State::Pending) return;
    // Only the first byte of the message travels, as the reason; without a message it is 0.
    SendOwn(*c, eSetupReject, message && len > 0 ? message[0] : 0);
    Release(*c);
}

// Sends one datagram once: tag byte, payload, packet tag. Success means it was passed on, not that
// it arrived.
GT2Result gt2Send(GT2Connection c, const std::uint8_t* message, int len, GT2Bool) {
    if (!c || c->state != State::Connected || c->socket->closing) return GT2NetworkError;
    if (!message || len <= 0 || len > kGt2MaxData) return GT2NetworkError;
    std::uint8_t datagram[1 + kGt2MaxData + kUdpPacketTagBytes];
    datagram[0] = kGt2DataTag;
    std::memcpy(datagram + 1, message, static_cast<std::size_t>(len));
    auto length = static_cast<std::uint32_t>(len);
    PutUdpPacketTag(UdpPacketTag(c->secret, c->initiator, message, length), datagram + 1 + length);
    return Emit(*c->socket, c->remote, datagram, 1 + length + kUdpPacketTagBytes) ? GT2Success : GT2NetworkError;
}

void gt2CloseConnection(GT2Connection c) {
    if (!c || c->state == State::Free) return;
    // Only a connected peer is told; an attempt still connecting or pending ends silently.
    if (c->state == State::Connected) SendOwn(*c, eSetupBye);
    Release(*c);
}

void gt2SetSocketData(GT2Socket s, void* data) {
    if (s) s->data = data;
}
void* gt2GetSocketData(GT2Socket s) { return s ? s->data : nullptr; }
void gt2SetConnectionData(GT2Connection c, void* data) {
    // Lasts until the slot is released, which resets it to null.
    if (c) c->data = data;
}
void* gt2GetConnectionData(GT2Connection c) { return c ? c->data : nullptr; }
void gt2SetUnrecognizedMessageCallback(GT2Socket s, gt2UnrecognizedMessageCallback callback) {
    if (s) s->unrecognized = callback;
}
// Points into the socket itself, so it must not be used after the socket is freed.
SOCKET gt2GetSocketSOCKET(GT2Socket s) { return s ? &s->udp : nullptr; }
unsigned short gt2GetLocalPort(GT2Socket s) { return s ? s->udp.local().port : 0; }
unsigned int gt2GetLocalIP(GT2Socket s) { return s ? Gt2IpOf(s->udp.local()) : 0; }
unsigned int gt2GetRemoteIP(GT2Connection c) { return c ? Gt2IpOf(c->remote) : 0; }
unsigned short gt2GetRemotePort(GT2Connection c) { return c ? c->remote.port : 0; }
GT2Socket gt2GetConnectionSocket(GT2Connection c) {
    return c && c->state != State::Free && !c->socket->closing ? c->socket : nullptr;
}
GT2Bool gt2IsPending(GT2Connection c) { return c && c->state == State::Pending && !c->socket->closing; }

const GT2Counters& gt2GetCounters(GT2Socket s) {
    static const GT2Counters none;
    return s ? s->counters : none;
}
// Sends the bytes as they are, with no tag or connection, but still through the lossy link if
// there is one.
bool gt2SendRaw(GT2Socket s, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length) {
    return s && !s->closing && Emit(*s, to, bytes, length);
}
