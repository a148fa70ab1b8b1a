#pragma once
// Endpoint messages: the session-control messages of the network library
// (join handshake, new players, kicks, the leave order, pings). Each starts
// with its kind in 4 bits; they travel in delivery class 2, guaranteed and
// in order. Every kind has a send operation (checks, then queues the
// message: 1 when the checks passed, the sequence number in seq, 0 when the
// packet engine could not queue it) and a read operation (1 when the
// message is of the kind and well formed; the fields go to the record).
//
// Readers refuse a player index of 16 or more (joinBegin also 0: that is
// the host), and every name read ends at its 24th byte with control bytes
// made '?'.

#include "core/bit_stream.h"
#include "tnet/net_game_records.h"

#include <cstdint>

class cNetGame;

enum eNetGameEpKind : int {
    eNetGameEp_joinBegin = 1,
    eNetGameEP_joinPlayerDetails = 2,
    eNetGameEP_joinPeerDetails = 3,
    eNetGameEp_joinDone = 4,
    eNetGameEP_addPlayer = 5,
    eNetGameEP_playerKickNotification = 6,
    eNetGameEP_ping = 7,
    eNetGameEP_other8 = 8,
    eNetGameEP_other9 = 9,
    eNetGameEP_playerName = 10,
    eNetGameEP_serverName = 11,
    eNetGameEP_leaveGame = 12,
    eNetGameEP_peerConnectionCompleted = 13,
    eNetGameEp_joinBeginPleaseWait = 14,
};

constexpr int kMaxPeerDetails = 16;

struct sNetGameEP {
    struct JoinBegin {
        int index = 0;
    };
    struct JoinBeginPleaseWait {};
    struct JoinPlayerDetails {
        std::uint8_t block[28] = {};  // name (24 bytes), cookie least significant byte first
        void set(const char* name, std::uint32_t cookie);
        void name(char (&out)[kNetNameBytes]) const;
        std::uint32_t cookie() const;
    };
    struct PeerConnectionCompleted {
        int peer = 0;
        bool success = false;
    };
    struct PeerEntry {
        int index = 0;
        char name[kNetNameBytes] = {};
        std::uint16_t port = 0;
        std::uint8_t address[4] = {};
        std::uint32_t cookie = 0;
    };
    struct JoinPeerDetails {
        int count = 0;
        PeerEntry entries[kMaxPeerDetails];
    };
    struct JoinDone {
        char name[kNetNameBytes] = {};
    };
    struct AddPlayer {
        int index = 0;
        std::uint8_t address[4] = {};
        std::uint16_t port = 0;
        char name[kNetNameBytes] = {};
        std::uint32_t cookie = 0;
    };
    struct PlayerKickNotification {
        int index = 0;
        char name[kNetNameBytes] = {};
        std::uint8_t address[4] = {};
    };
    struct Ping {
        std::int32_t time = 0;
        bool answer = false;
        std::int32_t delta = 0;
    };
    struct PlayerName {
        int index = 0;
        char name[kNetNameBytes] = {};
    };
    struct ServerName {
        char name[kNetNameBytes] = {};
    };
    struct LeaveGame {};

    static int send(const JoinBegin& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);
    static int send(const JoinBeginPleaseWait& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);
    static int send(const JoinPlayerDetails& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);
    static int send(const PeerConnectionCompleted& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);
    static int send(const JoinPeerDetails& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);
    static int send(const JoinDone& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);
    static int send(const AddPlayer& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);
    static int send(const PlayerKickNotification& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);
    static int send(const Ping& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);
    static int send(const LeaveGame& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq);

    // The stream is at the message's first bit (its kind); bits is its length.
    static int read(JoinBegin& m, cBitStream& stream, std::uint32_t bits);
    static int read(JoinBeginPleaseWait& m, cBitStream& stream, std::uint32_t bits);
    static int read(JoinPlayerDetails& m, cBitStream& stream, std::uint32_t bits);
    static int read(PeerConnectionCompleted& m, cBitStream& stream, std::uint32_t bits);
    static int read(JoinPeerDetails& m, cBitStream& stream, std::uint32_t bits);
    static int read(JoinDone& m, cBitStream& stream, std::uint32_t bits);
    static int read(AddPlayer& m, cBitStream& stream, std::uint32_t bits);
    static int read(PlayerKickNotification& m, cBitStream& stream, std::uint32_t bits);
    static int read(Ping& m, cBitStream& stream, std::uint32_t bits);
    static int read(PlayerName& m, cBitStream& stream, std::uint32_t bits);
    static int read(ServerName& m, cBitStream& stream, std::uint32_t bits);
    static int read(LeaveGame& m, cBitStream& stream, std::uint32_t bits);

    // Builds a message into a buffer without the send checks (tests, the
    // seed writer): the number of bits, 0 when it does not fit.
    template <typename M>
    static std::uint32_t build(const M& m, std::uint8_t* buffer, std::uint32_t bytes);
    static void write(const JoinBegin& m, cBitStream& out);
    static void write(const JoinBeginPleaseWait& m, cBitStream& out);
    static void write(const JoinPlayerDetails& m, cBitStream& out);
    static void write(const PeerConnectionCompleted& m, cBitStream& out);
    static void write(const JoinPeerDetails& m, cBitStream& out);
    static void write(const JoinDone& m, cBitStream& out);
    static void write(const AddPlayer& m, cBitStream& out);
    static void write(const PlayerKickNotification& m, cBitStream& out);
    static void write(const Ping& m, cBitStream& out);
    static void write(const PlayerName& m, cBitStream& out);
    static void write(const ServerName& m, cBitStream& out);
    static void write(const LeaveGame& m, cBitStream& out);
};

template <typename M>
std::uint32_t sNetGameEP::build(const M& m, std::uint8_t* buffer, std::uint32_t bytes) {
    cBitStream out(buffer, bytes);
    write(m, out);
    return out.Overflowed() ? 0 : out.Position();
}
