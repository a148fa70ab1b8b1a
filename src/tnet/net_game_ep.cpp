/*
 * Encodes, checks, queues and decodes the session-control messages. A send tests the sender's role
 * and the target mask, then Queue builds the bits through the matching write and passes them to
 * the game's endpoint channel. On the other side a read wraps the stream in a Reading, which
 * checks the kind and measures how much of the message was used, and returns 1 when the fields are
 * acceptable. Each write and its read must keep the same field order and widths, because nothing
 * in the bits names a field.
 */
#include "tnet/net_game_ep.h"

#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/player_mask.h"

#include <cstring>

namespace {

// Enough for the largest message a send lets through: joinPeerDetails with 15 entries. With 5 bits
// for an index or a length, an entry takes at most 5 + 5 + 192 + 16 + 32 + 32 = 282 bits, so 10 +
// 15 * 282 = 4240 bits, or 530 bytes.
constexpr std::uint32_t kBufferBytes = 1040;
constexpr std::uint32_t kKindBits = 4;
constexpr std::uint32_t kIndexBits = 5;
constexpr std::uint32_t kNameBits = kNetNameBytes * 8;

// The sends use this to tell host from client: the host is player 0. A game without a session also
// reads as 0.
int LocalIndex(cNetGame& game) { return game.session() ? game.session()->getLocalPlayerIndex() : 0; }
constexpr int kHost = 0;

// False for an empty mask as well as for several players: 0x0004 passes, 0x0005 does not.
bool OnePlayer(std::uint16_t mask) { return CountBits16(mask) == 1; }
bool Has(std::uint16_t mask, int player) { return (mask & PlayerBit(player)) != 0; }

// Stops at the field's width, so a name with no zero byte measures 24 and is not read past its
// end.
std::size_t NameLength(const char* name) { return strnlen(name, kNetNameBytes); }

// Queues the message: 1 (the sequence number in seq) once the checks passed.
template <typename M>
int Queue(const M& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    std::uint8_t buffer[kBufferBytes] = {};
    std::uint32_t bits = sNetGameEP::build(m, buffer, sizeof buffer);
    // Every message holds at least its kind, so 0 bits can only mean that it did not fit the
    // buffer.
    if (!bits) return 0;
    std::uint32_t s = game.sendEndpointMessage(players, buffer, bits);
    if (seq) *seq = s;
    return 1;
}

// The reader's start, and whether the message has the kind.
struct Reading {
    // A reference, so what a reader takes from its own stream also moves the position measured
    // here.
    cBitStream& in;
    // Members are initialised in the order they are declared, so the start is noted before
    // kindMatches reads the kind. Declared after it, start would leave the kind's 4 bits out of
    // used().
    std::uint32_t start;
    // The whole message's length, kind included.
    std::uint32_t bits;
    bool kindMatches;
    Reading(cBitStream& stream, std::uint32_t length, int kind)
        : in(stream), start(stream.Position()), bits(length),
          kindMatches(stream.ReadRanged(0, 15) == kind && !stream.Overflowed()) {}
    std::uint32_t used() const { return in.Position() - start; }
    // The fields read so far lie inside the message.
    bool inside() const { return !in.Overflowed() && used() <= bits; }
    // Stricter than inside: it also refuses bits left over after the last field. Readers that use
    // inside alone accept a longer message and ignore its tail.
    bool exact() const { return !in.Overflowed() && used() == bits; }
    // Gives 0 instead of wrapping to a huge unsigned count when the reader has already passed the
    // end.
    std::uint32_t rest() const { return bits > used() ? bits - used() : 0; }
};

// bits may be less than the full field, and the zeroed raw then ends the name early. It must not
// exceed 192, the size of raw, so callers cap or check it first.
void ReadName(cBitStream& in, char (&name)[kNetNameBytes], std::uint32_t bits) {
    char raw[kNetNameBytes] = {};
    in.ReadBytes(raw, bits);
    CopyNetName(name, raw, kNetNameBytes);
}

// The wire range for an index runs to 16, one more than the last valid player, so a value that
// decodes properly still needs this test.
bool ValidIndex(int index) { return index >= 0 && index < kNetMaxPlayers; }

}  // namespace

void sNetGameEP::JoinPlayerDetails::set(const char* n, std::uint32_t c) {
    // The whole block is sent, so clearing it keeps bytes of an earlier, longer name out of the
    // message.
    std::memset(block, 0, sizeof block);
    // A name of 24 characters or more is cut to 23, which leaves byte 23 as the zero that the send
    // operation insists on.
    if (n) std::memcpy(block, n, NameLength(n) < kNetNameBytes ? NameLength(n) : kNetNameBytes - 1);
    // The cookie follows the name: 0x11223344 is stored as 0x44, 0x33, 0x22, 0x11 in bytes 24 to
    // 27.
    for (int i = 0; i < 4; ++i) block[kNetNameBytes + i] = static_cast<std::uint8_t>(c >> (8 * i));
}

void sNetGameEP::JoinPlayerDetails::name(char (&out)[kNetNameBytes]) const {
    CopyNetName(out, reinterpret_cast<const char*>(block), kNetNameBytes);
}

std::uint32_t sNetGameEP::JoinPlayerDetails::cookie() const {
    std::uint32_t c = 0;
    // Widened to unsigned before the shift, so a top byte of 0x80 or more cannot run into the sign
    // bit of an int.
    for (int i = 0; i < 4; ++i) c |= static_cast<std::uint32_t>(block[kNetNameBytes + i]) << (8 * i);
    return c;
}

void sNetGameEP::write(const JoinBegin& m, cBitStream& out) {
    out.WriteRanged(eNetGameEp_joinBegin, 0, 15);
    out.WriteRanged(m.index, 0, 16);
}

void sNetGameEP::write(const JoinBeginPleaseWait&, cBitStream& out) { out.WriteRanged(eNetGameEp_joinBeginPleaseWait, 0, 15); }

void sNetGameEP::write(const JoinPlayerDetails& m, cBitStream& out) {
    out.WriteRanged(eNetGameEP_joinPlayerDetails, 0, 15);
    out.WriteBytes(m.block, sizeof m.block * 8);
}

void sNetGameEP::write(const PeerConnectionCompleted& m, cBitStream& out) {
    out.WriteRanged(eNetGameEP_peerConnectionCompleted, 0, 15);
    out.WriteRanged(m.peer, 0, 16);
    out.WriteBool(m.success);
}

void sNetGameEP::write(const JoinPeerDetails& m, cBitStream& out) {
    out.WriteRanged(eNetGameEP_joinPeerDetails, 0, 15);
    // build can be called without the send checks, so the count is held to the size of the array
    // here as well.
    int count = m.count < 0 ? 0 : m.count > kMaxPeerDetails ? kMaxPeerDetails : m.count;
    out.WriteRanged(count, 0, 16);
    // The reader steps over this bit without using it, but it must stay, or the fields after it
    // shift by one.
    out.WriteBool(false);
    for (int i = 0; i < count; ++i) {
        const PeerEntry& e = m.entries[i];
        auto length = static_cast<std::int32_t>(NameLength(e.name));
        out.WriteRanged(e.index, 0, 16);
        // Names here have their length in front instead of a fixed field, so a three-letter name
        // costs 5 + 24 bits and not 192.
        out.WriteRanged(length, 0, 24);
        out.WriteBytes(e.name, static_cast<std::uint32_t>(length) * 8);
        out.WriteBits(e.port, 16);
        for (std::uint8_t b : e.address) out.WriteBits(b, 8);
        out.WriteBits(e.cookie, 32);
    }
}

void sNetGameEP::write(const JoinDone& m, cBitStream& out) {
    out.WriteRanged(eNetGameEp_joinDone, 0, 15);
    out.WriteBytes(m.name, kNameBits);
}

void sNetGameEP::write(const AddPlayer& m, cBitStream& out) {
    out.WriteRanged(eNetGameEP_addPlayer, 0, 15);
    // The spare bit comes before the index here, while in joinPeerDetails it follows the count.
    out.WriteBool(false);
    out.WriteRanged(m.index, 0, 16);
    out.WriteBytes(m.address, 32);
    out.WriteBits(m.port, 16);
    out.WriteBytes(m.name, kNameBits);
    out.WriteBits(m.cookie, 32);
}

void sNetGameEP::write(const PlayerKickNotification& m, cBitStream& out) {
    out.WriteRanged(eNetGameEP_playerKickNotification, 0, 15);
    out.WriteRanged(m.index, 0, 16);
    // The name goes ahead of the address, the reverse of addPlayer.
    out.WriteBytes(m.name, kNameBits);
    out.WriteBytes(m.address, 32);
}

void sNetGameEP::write(const Ping& m, cBitStream& out) {
    out.WriteRanged(eNetGameEP_ping, 0, 15);
    out.WriteVarInt(m.time);
    out.WriteBool(m.answer);
    // delta is on the wire only in an answer; the reader decides by the answer bit whether to
    // expect it.
    if (m.answer) out.WriteVarInt(m.delta);
}

void sNetGameEP::write(const PlayerName& m, cBitStream& out) {
    out.WriteRanged(eNetGameEP_playerName, 0, 15);
    out.WriteRanged(m.index, 0, 16);
    out.WriteBytes(m.name, kNameBits);
}

void sNetGameEP::write(const ServerName& m, cBitStream& out) {
    out.WriteRanged(eNetGameEP_serverName, 0, 15);
    out.WriteBytes(m.name, kNameBits);
}

void sNetGameEP::write(const LeaveGame&, cBitStream& out) { out.WriteRanged(eNetGameEP_leaveGame, 0, 15); }

int sNetGameEP::send(const JoinBegin& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    int local = LocalIndex(game);
    // The host alone gives out an index, to one player at a time and not to itself.
    if (local != kHost || !OnePlayer(players) || Has(players, local) || m.index >= kNetMaxPlayers || m.index < 0)
        return 0;
    return Queue(m, game, players, seq);
}

int sNetGameEP::send(const JoinBeginPleaseWait& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    int local = LocalIndex(game);
    if (local != kHost || !OnePlayer(players) || Has(players, local)) return 0;
    return Queue(m, game, players, seq);
}

int sNetGameEP::send(const JoinPlayerDetails& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    int local = LocalIndex(game);
    // The reverse direction of joinBegin: a client sends it, so the host is refused.
    if (local == kHost || !OnePlayer(players) || Has(players, local)) return 0;
    // A length of 24 means that the block holds no zero within the name, and such a block is not
    // sent.
    if (NameLength(reinterpret_cast<const char*>(m.block)) >= kNetNameBytes) return 0;
    return Queue(m, game, players, seq);
}

int sNetGameEP::send(const PeerConnectionCompleted& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    int local = LocalIndex(game);
    if (local == kHost || !OnePlayer(players) || Has(players, local)) return 0;
    // The report is about a third player, neither the sender nor the one being told.
    if (m.peer == local || Has(players, m.peer) || m.peer < 0 || m.peer > kNetMaxPlayers) return 0;
    return Queue(m, game, players, seq);
}

int sNetGameEP::send(const JoinPeerDetails& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    int local = LocalIndex(game);
    if (local != kHost || !players || Has(players, local)) return 0;
    // 16 entries would fit the array, but the reader accepts 15 at most, so a full list stops here
    // and is not refused at the far end.
    if (m.count < 0 || m.count >= kMaxPeerDetails) return 0;
    for (int i = 0; i < m.count; ++i) {
        if (m.entries[i].index < 0 || m.entries[i].index > kNetMaxPlayers) return 0;
    }
    return Queue(m, game, players, seq);
}

int sNetGameEP::send(const JoinDone& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    int local = LocalIndex(game);
    if (local != kHost || !OnePlayer(players) || Has(players, local)) return 0;
    return Queue(m, game, players, seq);
}

int sNetGameEP::send(const AddPlayer& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    int local = LocalIndex(game);
    if (local != kHost || !players || Has(players, local) || m.index < 0 || m.index > kNetMaxPlayers) return 0;
    return Queue(m, game, players, seq);
}

int sNetGameEP::send(const PlayerKickNotification& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    int local = LocalIndex(game);
    if (local > kNetMaxPlayers || !players || Has(players, local)) return 0;
    // The host may tell several players in one call; a client may address just one.
    if (local != kHost && !OnePlayer(players)) return 0;
    if (m.index < 0 || m.index > kNetMaxPlayers) return 0;
    return Queue(m, game, players, seq);
}

int sNetGameEP::send(const Ping& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    // Either side may ping, so there is no role or mask check. An empty mask still returns 1, with
    // 0 as the sequence number.
    return Queue(m, game, players, seq);
}

int sNetGameEP::send(const LeaveGame& m, cNetGame& game, std::uint16_t players, std::uint32_t* seq) {
    int local = LocalIndex(game);
    if (local != kHost || !OnePlayer(players) || Has(players, local)) return 0;
    return Queue(m, game, players, seq);
}

int sNetGameEP::read(JoinBegin& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEp_joinBegin);
    if (!r.kindMatches) return 0;
    int index = stream.ReadRanged(0, 16);
    // Index 0 is the host's own.
    if (!r.exact() || index <= 0 || index >= kNetMaxPlayers) return 0;
    m.index = index;
    return 1;
}

int sNetGameEP::read(JoinBeginPleaseWait&, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEp_joinBeginPleaseWait);
    return r.kindMatches && r.exact();
}

int sNetGameEP::read(JoinPlayerDetails& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEP_joinPlayerDetails);
    if (!r.kindMatches || !r.inside()) return 0;
    std::memset(m.block, 0, sizeof m.block);
    // Accepts a block of another length. A message of 100 bits has 96 left after the kind, so 12
    // bytes of name arrive and the cookie stays 0; anything past 224 bits is left unread.
    std::uint32_t take = r.rest() < sizeof m.block * 8 ? r.rest() : sizeof m.block * 8;
    stream.ReadBytes(m.block, take);
    // The block has been overwritten by now, so the caller may use it only when this is 1.
    return r.inside();
}

int sNetGameEP::read(PeerConnectionCompleted& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEP_peerConnectionCompleted);
    if (!r.kindMatches) return 0;
    int peer = stream.ReadRanged(0, 16);
    bool success = stream.ReadBool();
    if (!r.inside() || !ValidIndex(peer)) return 0;
    m.peer = peer;
    m.success = success;
    return 1;
}

int sNetGameEP::read(JoinPeerDetails& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEP_joinPeerDetails);
    if (!r.kindMatches) return 0;
    int count = stream.ReadRanged(0, 16);
    stream.ReadBool();
    // Bounds the loop below to the entries array before anything is stored.
    if (!r.inside() || count >= kMaxPeerDetails) return 0;
    // Stays 0 until the whole message has passed, so a refusal halfway leaves an empty list even
    // though some entries were filled.
    m.count = 0;
    for (int i = 0; i < count; ++i) {
        PeerEntry& e = m.entries[i];
        // Clears what an earlier read into the same record left in this entry.
        e = PeerEntry{};
        e.index = stream.ReadRanged(0, 16);
        int length = stream.ReadRanged(0, 24);
        // Must come before ReadName, because the length decides how many bytes go into its 24-byte
        // buffer.
        if (!r.inside() || e.index >= kNetMaxPlayers || length > 24) return 0;
        ReadName(stream, e.name, static_cast<std::uint32_t>(length) * 8);
        e.port = static_cast<std::uint16_t>(stream.ReadBits(16));
        for (std::uint8_t& b : e.address) b = static_cast<std::uint8_t>(stream.ReadBits(8));
        e.cookie = stream.ReadBits(32);
        if (!r.inside()) return 0;
    }
    if (!r.exact()) return 0;
    m.count = count;
    return 1;
}

int sNetGameEP::read(JoinDone& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEp_joinDone);
    if (!r.kindMatches || !r.inside()) return 0;
    // A shorter name field is accepted and takes whatever bits remain; the rest of the name is
    // zero.
    ReadName(stream, m.name, r.rest() < kNameBits ? r.rest() : kNameBits);
    return r.inside();
}

int sNetGameEP::read(AddPlayer& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEP_addPlayer);
    if (!r.kindMatches) return 0;
    stream.ReadBool();
    int index = stream.ReadRanged(0, 16);
    // The fields go to locals first, so a refused message leaves the caller's record as it was.
    std::uint8_t address[4] = {};
    stream.ReadBytes(address, 32);
    auto port = static_cast<std::uint16_t>(stream.ReadBits(16));
    char name[kNetNameBytes];
    ReadName(stream, name, kNameBits);
    std::uint32_t cookie = stream.ReadBits(32);
    if (!r.inside() || !ValidIndex(index)) return 0;
    m.index = index;
    std::memcpy(m.address, address, 4);
    m.port = port;
    std::memcpy(m.name, name, kNetNameBytes);
    m.cookie = cookie;
    return 1;
}

int sNetGameEP::read(PlayerKickNotification& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEP_playerKickNotification);
    if (!r.kindMatches) return 0;
    int index = stream.ReadRanged(0, 16);
    char name[kNetNameBytes];
    ReadName(stream, name, kNameBits);
    std::uint8_t address[4] = {};
    stream.ReadBytes(address, 32);
    // One test after the last field covers all the reads above, the name included.
    if (!r.inside() || !ValidIndex(index)) return 0;
    m.index = index;
    std::memcpy(m.name, name, kNetNameBytes);
    std::memcpy(m.address, address, 4);
    return 1;
}

int sNetGameEP::read(Ping& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEP_ping);
    if (!r.kindMatches) return 0;
    std::int32_t time = stream.ReadVarInt();
    bool answer = stream.ReadBool();
    // A ping that is not an answer carries no delta; reading one would run past its end and fail
    // the exact test below.
    std::int32_t delta = answer ? stream.ReadVarInt() : 0;
    if (!r.exact()) return 0;
    m.time = time;
    m.answer = answer;
    m.delta = delta;
    return 1;
}

int sNetGameEP::read(PlayerName& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEP_playerName);
    if (!r.kindMatches) return 0;
    int index = stream.ReadRanged(0, 16);
    char name[kNetNameBytes];
    ReadName(stream, name, kNameBits);
    // Bits after the name are tolerated, but a message that ends inside the name is refused,
    // unlike in serverName.
    if (!r.inside() || !ValidIndex(index)) return 0;
    m.index = index;
    std::memcpy(m.name, name, kNetNameBytes);
    return 1;
}

int sNetGameEP::read(ServerName& m, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEP_serverName);
    if (!r.kindMatches || !r.inside()) return 0;
    // Cut to the bits that remain, as in joinDone, so a short server name still counts as well
    // formed.
    ReadName(stream, m.name, r.rest() < kNameBits ? r.rest() : kNameBits);
    return r.inside();
}

int sNetGameEP::read(LeaveGame&, cBitStream& stream, std::uint32_t bits) {
    Reading r(stream, bits, eNetGameEP_leaveGame);
    // The message is its kind and nothing else, so a single extra bit makes it invalid.
    return r.kindMatches && r.exact();
}
