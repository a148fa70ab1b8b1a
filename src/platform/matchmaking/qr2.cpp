/*
 * Reports a hosted session to the matchmaking service and answers browsers on the local network.
 * After qr2_init_socket the program calls qr2_think regularly, which sends registrations, and
 * passes incoming query datagrams to qr2_parse_query, which handles the service's acks and cookies
 * and LAN queries. Key values are not stored: GatherKeys asks the program's callbacks for them
 * whenever a registration or LAN answer is built. A null handle means the default session, and the
 * table of key names is shared by all sessions.
 */
#include "platform/matchmaking/qr2.h"

#include "platform/matchmaking/mm_wire.h"
#include "platform/netstack/net_secret.h"
#include "platform/netstack/stack_log.h"
#include "platform/netstack/udp_setup_token.h"

#include <cstdio>
#include <cstring>
#include <new>

// The set flag rather than the text tells whether a value was given, so an empty value counts as
// one and a second add is ignored.
struct qr2_buffer_s {
    char text[kMmValueBytes] = {};
    bool set = false;
};

// Has as many places as a message has pairs, so the keys gathered for a fresh message fit into it.
struct qr2_keybuffer_s {
    int keys[kMmMaxPairs] = {};
    int count = 0;
};

struct qr2_implementation_s {
    SOCKET socket = nullptr;
    char gameName[kMmGameNameBytes] = {};
    sMmProofKey proof;
    bool isPublic = false;
    bool natNegotiate = false;
    qr2_serverkeycallback_t serverKey = nullptr;
    qr2_keylistcallback_t keyList = nullptr;
    qr2_adderrorcallback_t addError = nullptr;
    qr2_natnegcallback_t natneg = nullptr;
    void* userdata = nullptr;
    std::uint32_t instance = 0;
    // Owns the listing: only a registration with it refreshes or ends it.
    std::uint64_t secret = 0;
    // The service's last token (it lists a session only once the host
    // answered at its address with one).
    std::uint64_t token = 0;
    bool registered = false;
    // Final for the session: nothing clears it, and qr2_think and qr2_send_statechanged send
    // nothing once it is set.
    bool refused = false;
    // Starts true so that the first qr2_think registers at once instead of waiting out a retry
    // interval.
    bool due = true;
    std::uint32_t lastSent = 0;
    qr2_counters counters;
};

namespace {

constexpr std::uint32_t kLanTokenPeriodMs = 8000;

qr2_t g_default = nullptr;
char g_keyNames[kQr2MaxKeyId + 1][kMmKeyBytes] = {};
bool g_standardKeys = false;

void EnsureStandardKeys() {
    if (g_standardKeys) return;
    g_standardKeys = true;
    MmCopyText(g_keyNames[kQr2KeyHostname], kMmKeyBytes, "hostname");
    MmCopyText(g_keyNames[kQr2KeyGamever], kMmKeyBytes, "gamever");
    MmCopyText(g_keyNames[kQr2KeyGametype], kMmKeyBytes, "gametype");
    MmCopyText(g_keyNames[kQr2KeyGamevariant], kMmKeyBytes, "gamevariant");
    MmCopyText(g_keyNames[kQr2KeyNumplayers], kMmKeyBytes, "numplayers");
    MmCopyText(g_keyNames[kQr2KeyMaxplayers], kMmKeyBytes, "maxplayers");
}

qr2_t Resolve(qr2_t q) { return q ? q : g_default; }

// The session's keys as pairs, asked of the program now.
void GatherKeys(qr2_t q, sMmMessage& m) {
    if (!q->keyList || !q->serverKey) return;
    qr2_keybuffer_s keys;
    q->keyList(key_server, &keys, q->userdata);
    for (int i = 0; i < keys.count; ++i) {
        const char* name = qr2_key_name(keys.keys[i]);
        // Ids without a registered name are left out, since a pair cannot travel without its key.
        if (!name) continue;
        qr2_buffer_s value;
        q->serverKey(keys.keys[i], &value, q->userdata);
        // A value the callback left unset goes out as an empty text.
        MmAddPair(m, name, value.text);
    }
}

void SendRegistration(qr2_t q) {
    sMmMessage m;
    m.kind = eMmRegister;
    MmCopyText(m.gameName, sizeof m.gameName, q->gameName);
    m.id = q->instance;
    // Bit 1 marks the session public, bit 2 says it can negotiate: 1 | 2 = 3 for both. Only public
    // sessions get here, so bit 1 is fixed.
    m.flags = static_cast<std::uint8_t>(1 | (q->natNegotiate ? 2 : 0));
    m.privateAddress = q->socket->local();
    m.secret = q->secret;
    m.token = q->token;
    GatherKeys(q, m);
    std::uint8_t bytes[kMmMaxDatagram];
    std::uint32_t n = MmWrite(m, &q->proof, bytes, sizeof bytes);
    if (n && q->socket->sendTo(MmServiceAddress(), bytes, n)) ++q->counters.registrations;
    // Both are updated even when the send failed, so the next try comes after the interval and not
    // on every qr2_think.
    q->lastSent = MmNowMs();
    q->due = false;
}

// The flags are set before the callback runs, and a repeated refusal returns at the top, so the
// program hears of it once. The message text lives on the stack and is gone when the callback
// returns.
void Refuse(qr2_t q) {
    if (q->refused) return;
    q->refused = true;
    q->registered = false;
    StackLog("matchmaking: the service refused the session's registration");
    if (q->addError) {
        char message[] = "registration refused";
        q->addError(e_qrrefused, message, q->userdata);
    }
}

// A browser gets the session's keys in two steps: its first query earns a token, and the same
// nonce sent back with that token from the same address earns the info.
void AnswerLan(qr2_t q, const sMmMessage& query, const sUdpAddress& sender) {
    // The token is tied to a slice of time: 20000 / 8000 and 23999 / 8000 both give 2, and at
    // 24000 the period becomes 3.
    std::uint32_t period = MmNowMs() / kLanTokenPeriodMs;
    std::uint8_t bytes[kMmMaxDatagram];
    sMmMessage answer;
    answer.nonce = query.nonce;
    if (!IsUdpSetupTokenValid(sender, query.nonce, query.token, period)) {
        // Not heard back from: one answer no larger than the query.
        answer.kind = eMmLanChallenge;
        answer.token = MakeUdpSetupToken(sender, query.nonce, period);
        // 0 stands for no token in a LAN query, so a browser could not echo it to any use; no
        // answer is sent.
        if (!answer.token) return;
        ++q->counters.lanChallenges;
    } else {
        answer.kind = eMmLanInfo;
        answer.privateAddress = q->socket->local();
        GatherKeys(q, answer);
        ++q->counters.lanAnswers;
    }
    // Neither answer kind is signed, so no key is needed and private sessions can answer too.
    std::uint32_t n = MmWrite(answer, nullptr, bytes, sizeof bytes);
    if (n) q->socket->sendTo(sender, bytes, n);
}

}  // namespace

void qr2_register_key(int keyid, const char* key) {
    // The standard names go in first; filled in later, they would overwrite a name the program had
    // given to one of those ids.
    EnsureStandardKeys();
    if (keyid < 0 || keyid > kQr2MaxKeyId || !key) return;
    MmCopyText(g_keyNames[keyid], kMmKeyBytes, key);
}

const char* qr2_key_name(int keyid) {
    EnsureStandardKeys();
    if (keyid < 0 || keyid > kQr2MaxKeyId || !g_keyNames[keyid][0]) return nullptr;
    return g_keyNames[keyid];
}

// The socket, key and service checks come before the old session is shut down, so failing one of
// them leaves that session running. A handle passed in must be null or a live session, because
// anything else in it would be shut down as one.
qr2_error_t qr2_init_socket(qr2_t* qrec, SOCKET s, int, const char* gamename, const char* secret_key, int ispublic,
                            int natnegotiate, qr2_serverkeycallback_t server_key_callback,
                            qr2_playerteamkeycallback_t, qr2_playerteamkeycallback_t,
                            qr2_keylistcallback_t key_list_callback, qr2_countcallback_t,
                            qr2_adderrorcallback_t adderror_callback, void* userdata) {
    EnsureStandardKeys();
    if (!s || !s->isOpen()) return e_qrsocketerror;
    sMmProofKey proof;
    if (ispublic) {
        proof = MmMakeProofKey(gamename, secret_key);
        if (!proof.valid) return e_qrnokey;
        if (!MmHasService()) return e_qrnoservice;
    }
    qr2_t* slot = qrec ? qrec : &g_default;
    if (*slot) qr2_shutdown(*slot);
    void* block = MmAlloc(sizeof(qr2_implementation_s));
    if (!block) return e_qrnomemory;
    qr2_t q = new (block) qr2_implementation_s;
    q->socket = s;
    MmCopyText(q->gameName, sizeof q->gameName, gamename);
    q->proof = proof;
    q->isPublic = ispublic != 0;
    q->natNegotiate = natnegotiate != 0;
    q->serverKey = server_key_callback;
    q->keyList = key_list_callback;
    q->addError = adderror_callback;
    q->userdata = userdata;
    FillNetSecret(&q->instance, sizeof q->instance);
    q->secret = NewNetSecret64();
    // ReadBody refuses a registration whose secret is 0, so a public session cannot do without
    // one. A private session never sends it and goes on.
    if (ispublic && !q->secret) {
        // The object was built with placement new in a block from MmAlloc, so it is destroyed by
        // hand and then given back to MmFree.
        q->~qr2_implementation_s();
        MmFree(q);
        return e_qrnokey;
    }
    *slot = q;
    return e_qrnoerror;
}

void qr2_think(qr2_t qrec) {
    qr2_t q = Resolve(qrec);
    if (!q || !q->isPublic || q->refused) return;
    std::uint32_t now = MmNowMs();
    std::uint32_t every = q->registered ? kQr2HeartbeatMs : kQr2RetryMs;
    // The unsigned difference stays right when the millisecond count wraps: from 0xFFFFFF00 to
    // 0x100 is 0x200, or 512 ms.
    if (q->due || now - q->lastSent >= every) SendRegistration(q);
}

void qr2_parse_query(qr2_t qrec, const std::uint8_t* query, int len, const sUdpAddress& sender) {
    qr2_t q = Resolve(qrec);
    if (!q || !query || len <= 0) return;
    sMmMessage m;
    if (!MmRead(query, static_cast<std::uint32_t>(len), m)) {
        ++q->counters.refusedQueries;
        return;
    }
    if (MmIsServiceAddress(sender)) {
        if (!q->isPublic) return;
        // The instance id ties the ack to this session, so a late one meant for an earlier session
        // on the same socket is passed over.
        if (m.kind == eMmRegisterAck && m.id == q->instance) {
            // An ok ack with a token is not yet a listing. Starting from token 0, an ack with 77
            // sends the registration again with 77, a second ack with 77 sends nothing, and an ack
            // with token 0 marks the session registered, which moves qr2_think from the retry to
            // the heartbeat interval.
            if (m.status == eMmStatusOk && m.token) {
                // The service has not heard back from this address yet: the
                // registration again with its token, at once for a new one.
                const bool fresh = m.token != q->token;
                q->token = m.token;
                if (fresh) SendRegistration(q);
            } else if (m.status == eMmStatusOk) {
                if (!q->registered) StackLog("matchmaking: the session is registered with the service");
                q->registered = true;
                ++q->counters.acknowledged;
            } else {
                Refuse(q);
            }
        } else if (m.kind == eMmNatCookie && q->natneg && q->natNegotiate) {
            q->natneg(static_cast<int>(m.cookie), q->userdata);
        }
        return;
    }
    if (m.kind == eMmLanQuery) {
        AnswerLan(q, m, sender);
        return;
    }
    ++q->counters.refusedQueries;
}

// Sends at once, whatever the interval, and the next heartbeat is counted from this send.
void qr2_send_statechanged(qr2_t qrec) {
    qr2_t q = Resolve(qrec);
    if (q && q->isPublic && !q->refused) SendRegistration(q);
}

void qr2_shutdown(qr2_t qrec) {
    qr2_t q = Resolve(qrec);
    if (!q) return;
    // Only a session the service has acknowledged is taken off its list; the request is sent once
    // and no answer is awaited.
    if (q->isPublic && q->registered && q->socket && q->socket->isOpen()) {
        sMmMessage m;
        m.kind = eMmUnregister;
        MmCopyText(m.gameName, sizeof m.gameName, q->gameName);
        m.id = q->instance;
        m.secret = q->secret;
        std::uint8_t bytes[128];
        std::uint32_t n = MmWrite(m, &q->proof, bytes, sizeof bytes);
        if (n) q->socket->sendTo(MmServiceAddress(), bytes, n);
    }
    // Only the default handle is cleared. A caller with its own handle must drop it, since the
    // block is freed below; the socket is left open.
    if (q == g_default) g_default = nullptr;
    std::memset(q->proof.bytes, 0, sizeof q->proof.bytes);
    q->secret = 0;
    q->~qr2_implementation_s();
    MmFree(q);
}

void qr2_register_natneg_callback(qr2_t qrec, qr2_natnegcallback_t callback) {
    if (qr2_t q = Resolve(qrec)) q->natneg = callback;
}

void qr2_buffer_add(qr2_buffer_t buffer, const char* value) {
    if (!buffer || buffer->set) return;
    MmCopyText(buffer->text, sizeof buffer->text, value ? value : "");
    buffer->set = true;
}

void qr2_buffer_add_int(qr2_buffer_t buffer, int value) {
    // The longest value, -2147483648, needs 11 characters and a terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    qr2_buffer_add(buffer, text);
}

// Ids beyond kMmMaxPairs are dropped silently, so a program with more keys should add the
// important ones first.
void qr2_keybuffer_add(qr2_keybuffer_t buffer, int keyid) {
    if (buffer && buffer->count < kMmMaxPairs) buffer->keys[buffer->count++] = keyid;
}

// True as soon as a session exists, whether or not the service has acknowledged it.
bool qr2_is_running(qr2_t qrec) { return Resolve(qrec) != nullptr; }

qr2_counters qr2_get_counters(qr2_t qrec) {
    qr2_t q = Resolve(qrec);
    return q ? q->counters : qr2_counters{};
}
