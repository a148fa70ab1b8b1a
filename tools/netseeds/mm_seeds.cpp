/*
 * Makes the starting inputs for three matchmaking fuzz harnesses: transport, service and
 * configuration text. The first two are scripts of datagrams: each record holds a source byte with
 * flags, a length byte and the message, and the records are meant to be played in order, since
 * later ones rely on the state earlier ones set up. Messages come from the kit's own writers, with
 * one exception built by hand. Proofs and tokens are left to the harness, which the flags tell to
 * add them. The configuration seeds are plain text behind one selecting byte.
 */
#include "netseeds/mm_seeds.h"

#include "platform/matchmaking/mm_wire.h"
#include "platform/netstack/udp_setup.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The length takes one byte, so a record can describe at most 255 bytes of message.
void Record(Bytes& out, std::uint8_t flags, const Bytes& bytes) {
    out.push_back(flags);
    out.push_back(static_cast<std::uint8_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

Bytes Setup(std::uint8_t kind, std::uint64_t secret) {
    sUdpSetup m;
    m.kind = kind;
    m.secret = secret;
    std::uint8_t bytes[kUdpSetupMaxBytes];
    std::uint32_t n = WriteUdpSetup(m, bytes);
    return Bytes(bytes, bytes + n);
}

// A message without its proof (the service harness appends it).
Bytes Unsigned(const sMmMessage& m) {
    // MmWrite is given a key here, but the proof made with it is cut off again below.
    const sMmProofKey key = MmMakeProofKey("fuzzgame", "fuzzkey");
    std::uint8_t bytes[kMmMaxDatagram];
    std::uint32_t n = MmWrite(m, &key, bytes, sizeof bytes);
    // The proof is the last 8 bytes of a signed kind. The test on n keeps the unsigned subtraction
    // from wrapping if the writer gave back less.
    if (MmKindIsSigned(m.kind) && n >= 8) n -= 8;
    return Bytes(bytes, bytes + n);
}

// The first byte picks what the text is tried as: the seeds below use 0 for the configuration
// list, 1 for the identity and 2 for the filter.
Bytes Text(std::uint8_t which, const std::string& text) {
    // Sized at once: growing a one-byte vector here trips a false g++ 12 warning.
    Bytes b(1 + text.size());
    b[0] = which;
    std::copy(text.begin(), text.end(), b.begin() + 1);
    return b;
}

}  // namespace

std::vector<NetSeed> MmTransportSeeds() {
    std::vector<NetSeed> seeds;
    Bytes connect = Setup(eSetupConnect, 0x1122334455667788ull);
    {
        // Connect, answer the challenge, send data, close.
        Bytes in{0};
        Record(in, 0, connect);
        // The same connect a second time, now with flag 0x04; the bare one has to come before it,
        // as it draws the challenge that this one answers.
        Record(in, 0x04, connect);
        Bytes data{0xE6, 0, 1, 2, 3, 4, 5, 6, 7, 8};
        Record(in, 0x08, data);
        Record(in, 0x04, Setup(eSetupBye, 1));
        seeds.push_back({"joins_and_leaves", in});
    }
    {
        // A peer's connect with its one-byte index, and a spoofed close.
        Bytes in{0};
        Bytes withIndex = connect;
        // The index is one more byte after the setup message, so it counts in the record's length.
        withIndex.push_back(3);
        Record(in, 1, withIndex);
        Record(in, 1 | 0x04, withIndex);
        // The secret 99 differs from the connect's and no flag is set, so this close has nothing
        // to show that it belongs to the connection.
        Record(in, 2, Setup(eSetupBye, 99));
        seeds.push_back({"peer_connect", in});
    }
    {
        Bytes in{1};
        sMmMessage q;
        q.kind = eMmLanQuery;
        q.nonce = 7;
        Record(in, 0, Unsigned(q));
        Bytes nn(kMmNegotiationMagic, kMmNegotiationMagic + 6);
        // Laid out by hand, 13 bytes after the 6 of the magic, so a change to the wire layout has
        // to be repeated here. The 0 0 0 1 is the same cookie value as the challenge's below.
        nn.insert(nn.end(), {kMmVersion, eMmNegotiatePeer, 0, 0, 0, 1, 0, 127, 0, 0, 1, 0, 9});
        Record(in, 3, nn);
        sMmMessage challenge;
        challenge.kind = eMmNegotiateChallenge;
        challenge.cookie = 1;
        challenge.token = 5;
        Record(in, 3, Unsigned(challenge));
        seeds.push_back({"queries_internet", in});
    }
    return seeds;
}

std::vector<NetSeed> MmServiceSeeds() {
    std::vector<NetSeed> seeds;
    // Bit 2 of a record's source: signed; bit 3: with the token the
    // service wants from that source.
    constexpr std::uint8_t kSigned = 0x04;
    constexpr std::uint8_t kEchoed = 0x08;
    // These requests are shared by the blocks below, and some blocks change them. Unsigned writes
    // a message out at once, so a change affects only the records after it.
    sMmMessage reg;
    reg.kind = eMmRegister;
    std::strcpy(reg.gameName, "fuzzgame");
    reg.id = 5;
    reg.flags = 3;
    reg.secret = 0x1122334455667788ull;
    MmAddPair(reg, "hostname", "Host");
    MmAddPair(reg, "gamever", "TNET_RC10");
    MmAddPair(reg, "numplayers", "1");
    MmAddPair(reg, "maxplayers", "8");
    sMmMessage list;
    list.kind = eMmListRequest;
    std::strcpy(list.gameName, "fuzzgame");
    list.id = 9;
    // Each term holds for the registration above: the version is equal, maxplayers is 8, "Host"
    // begins with "Ho", and numplayers 1 differs from 8. The list therefore has a session to find.
    std::strcpy(list.filter, "gamever='TNET_RC10' and maxplayers = '8' and hostname like 'Ho%' and numplayers != maxplayers");
    sMmMessage cookie;
    cookie.kind = eMmNatCookieRequest;
    std::strcpy(cookie.gameName, "fuzzgame");
    cookie.publicAddress.address[0] = 127;
    cookie.publicAddress.address[3] = 1;
    cookie.publicAddress.port = 9;
    cookie.cookie = 42;
    sMmMessage init;
    init.kind = eMmNegotiateInit;
    // The same cookie as in the cookie request, so that host and joiner meet in one negotiation.
    init.cookie = 42;
    sMmMessage avail;
    avail.kind = eMmAvailableRequest;
    std::strcpy(avail.gameName, "fuzzgame");
    {
        // Each request first without the token (answered with one), then with it.
        Bytes in;
        Record(in, kSigned, Unsigned(reg));
        Record(in, kSigned | kEchoed, Unsigned(reg));
        Record(in, 1 | kSigned, Unsigned(list));
        Record(in, 1 | kSigned | kEchoed, Unsigned(list));
        // Sent only once, without a token: the service asks for one on registrations, lists and
        // negotiations, not on this kind.
        Record(in, 1 | kSigned, Unsigned(cookie));
        Record(in, 1, Unsigned(init));
        Record(in, 1 | kEchoed, Unsigned(init));
        init.role = 1;
        // Source 0 takes the other role with the cookie source 1 has just used, which is what
        // makes a pair.
        Record(in, 0 | kEchoed, Unsigned(init));
        Record(in, 2, Unsigned(avail));
        sMmMessage end;
        end.kind = eMmUnregister;
        std::strcpy(end.gameName, "fuzzgame");
        end.id = reg.id;
        // The listing is owned by its secret, so ending it takes the one it was registered with.
        end.secret = reg.secret;
        Record(in, kSigned, Unsigned(end));
        seeds.push_back({"session_round", in});
    }
    {
        Bytes in;
        Record(in, 0, Unsigned(reg));  // no proof
        // The listing has to exist before the records below can contest it.
        Record(in, kSigned | kEchoed, Unsigned(reg));
        // Another secret from the listed address, with and without the token.
        sMmMessage other = reg;
        other.secret = 0x99;
        Record(in, kSigned, Unsigned(other));
        sMmMessage end;
        end.kind = eMmUnregister;
        std::strcpy(end.gameName, "fuzzgame");
        end.id = reg.id;
        end.secret = other.secret;
        // Tries to end the listing with the wrong secret. It comes before the record that echoes a
        // token, since that one may take the listing over and make 0x99 its rightful secret.
        Record(in, kSigned, Unsigned(end));
        Record(in, kSigned | kEchoed, Unsigned(other));
        // Overwrites the shared list request; the round above has already been written with the
        // good filter.
        std::strcpy(list.filter, "gamever='X' or 1=1");
        Record(in, 1 | kSigned | kEchoed, Unsigned(list));
        seeds.push_back({"refusals", in});
    }
    {
        // Negotiations from one source's ports past its share and the table's size.
        Bytes in;
        // 70 is more than the table's 64 and far more than the 4 one address may hold. Cookies run
        // from 100 to 169 without a repeat, so no two of these pair. For i = 4 the cookie is 104,
        // the role 0 and the source 1.
        for (std::uint32_t i = 0; i < 70; ++i) {
            init.cookie = 100 + i;
            init.role = static_cast<std::uint8_t>(i & 1);
            Record(in, static_cast<std::uint8_t>((i % 3) | kEchoed), Unsigned(init));
        }
        seeds.push_back({"negotiations", in});
    }
    return seeds;
}

// Next to well-formed text there is a wrong first line, an entry with a negative number, a comment
// and mixed line endings. The last seed uses selector 9, outside the three single ones, with lines
// of both formats.
std::vector<NetSeed> NetConfigSeeds() {
    return {{"configs", Text(0, "NETCNF 1\nHome;3;127.0.0.1\n# a comment\nModem;2;10.0.0.2\r\n")},
            {"configs_magic", Text(0, "NETCFG\nHome;3;127.0.0.1\n")},
            {"configs_invalid", Text(0, "NETCNF 1\nGone;-1;127.0.0.1\nHome;3;127.0.0.1\n")},
            {"identity", Text(1, "# made up\ngame fuzzgame\nkey abc123\n")},
            {"filter", Text(2, "gamever='TNET_RC10' and FRIENDLY_FIRE = '1' and numplayers >= '2' and hostname like "
                               "'a b%' and numplayers != maxplayers")},
            {"all", Text(9, "NETCNF 1\ngame x\nkey y\n")}};
}
