#pragma once
// The matchmaking service: one UDP socket. It keeps the sessions hosts
// register (each forgotten after a time without a registration), answers
// lists through the strict filter grammar, passes a joiner's negotiation
// cookie to its host, pairs two consoles that negotiate with one cookie
// and opposite roles, and answers the availability check. Requests that
// need the secret key carry a proof tag; one without a valid tag is
// answered with a refusal no larger than it. The key is never logged.
//
// As the game's own set-up, it keeps nothing for and sends nothing larger
// than the request to an address it has not heard back from: a first
// registration, list or negotiation draws one answer with a token (a keyed
// hash of the address, the request's secret and a coarse time), and only
// one that echoes it is taken. A listing is owned by its host's secret:
// only that host refreshes or ends it, and another console replaces it
// only by answering at its address. Each source address holds a few
// listings and negotiations at most; a full negotiation table gives way
// from its oldest.

#include "platform/matchmaking/mm_filter.h"
#include "platform/matchmaking/mm_identity.h"
#include "platform/matchmaking/mm_wire.h"

#include <cstdint>

struct sMmServiceOptions {
    sUdpAddress local;                     // 127.0.0.1 and a port (0: the system chooses)
    std::uint32_t sessionTimeoutMs = 60000;
    std::uint32_t negotiationTimeoutMs = 15000;
    std::uint8_t availability = 1;         // the availability check's answer
    sMmIdentity identity;
};

using MmServiceLog = void (*)(const char* line, void* context);

class cMmService {
public:
    static constexpr int kMaxSessions = 64;
    static constexpr int kMaxNegotiations = 64;
    // What one source address holds: consoles behind one router share it.
    static constexpr int kMaxSessionsPerAddress = 4;
    static constexpr int kMaxNegotiationsPerAddress = 4;
    // A token is made for the current period and taken during it and the next.
    static constexpr std::uint32_t kTokenPeriodMs = 8000;

    struct Counters {
        std::uint32_t datagrams = 0;
        std::uint32_t malformed = 0;
        std::uint32_t badProof = 0;
        std::uint32_t badFilter = 0;
        std::uint32_t registrations = 0;
        std::uint32_t lists = 0;
        std::uint32_t pairings = 0;
        std::uint32_t cookiesPassed = 0;
        std::uint32_t challenges = 0;   // tokens sent to requests not yet heard back from
        std::uint32_t notOwner = 0;     // registrations and unregistrations with another host's address but not its secret
        std::uint32_t perAddress = 0;   // refused: the source address holds its most
        std::uint32_t evicted = 0;      // negotiations given way for a newer one
    };

    cMmService() = default;
    ~cMmService();
    cMmService(const cMmService&) = delete;
    cMmService& operator=(const cMmService&) = delete;

    bool open(const sMmServiceOptions& options);
    void close();
    // Reads every waiting datagram and forgets what timed out.
    void pump();
    const sUdpAddress& address() const { return m_socket.local(); }
    int sessionCount() const;
    const Counters& counters() const { return m_counters; }
    // The availability check's answer from now on (a service that comes back up).
    void setAvailability(std::uint8_t answer) { m_options.availability = answer; }
    void setLog(MmServiceLog sink, void* context) {
        m_log = sink;
        m_logContext = context;
    }
    // One datagram as if it came from an address (the fuzz harness).
    void receive(const sUdpAddress& from, const std::uint8_t* bytes, std::uint32_t length);
    // The token a register, list request or negotiation init from the
    // address must echo now (tests and the fuzz harness); 0 for other kinds.
    static std::uint64_t tokenFor(const sUdpAddress& from, const sMmMessage& m);

private:
    struct Session {
        bool used = false;
        sUdpAddress publicAddress;
        sMmMessage registration;  // its secret owns the listing
        std::uint32_t lastHeard = 0;
    };
    struct Negotiation {
        bool used = false;
        std::uint32_t cookie = 0;
        std::uint8_t role = 0;
        sUdpAddress from;
        std::uint32_t at = 0;
    };

    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void send(const sUdpAddress& to, const sMmMessage& m);
    bool proven(const sMmMessage& m, const std::uint8_t* bytes, std::uint32_t length);
    void onRegister(const sUdpAddress& from, const sMmMessage& m);
    void onUnregister(const sUdpAddress& from, const sMmMessage& m);
    void onList(const sUdpAddress& from, const sMmMessage& m);
    void onCookie(const sUdpAddress& from, const sMmMessage& m);
    void onNegotiate(const sUdpAddress& from, const sMmMessage& m);
    // True when the request echoes its token; otherwise it is answered
    // with one (in an answer of the kind given) and false.
    bool heardBack(const sUdpAddress& from, const sMmMessage& m, std::uint8_t challengeKind);
    int sessionsFrom(const sUdpAddress& from) const;
    Negotiation* negotiationSlot(const sUdpAddress& from);
    void expire();

    sMmServiceOptions m_options;
    sMmProofKey m_proof;
    cUdpSocket m_socket;
    Session m_sessions[kMaxSessions];
    Negotiation m_negotiations[kMaxNegotiations];
    Counters m_counters;
    MmServiceLog m_log = nullptr;
    void* m_logContext = nullptr;
};
