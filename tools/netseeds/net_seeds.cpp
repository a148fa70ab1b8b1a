/*
 * Makes the seed corpora of the network fuzz harnesses and writes them to disk. Each builder
 * returns named byte strings: one or more leading bytes that tell the harness how to play the
 * input, then data packed by the game's own code, so the seeds follow the real wire format.
 * Packets come from two games driven by hand on a made-up clock, messages from their own pack or
 * build functions. WriteNetSeeds calls every builder and stores one file per seed in a folder per
 * harness. The builders share no state, but the setup seeds borrow the first packet of the packet
 * seeds.
 */
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_messages.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "multiplayer/rules/net_bomb_state_table.h"
#include "multiplayer/rules/net_flag_state_table.h"
#include "multiplayer/rules/net_scores.h"
#include "multiplayer/rules/net_vote_state.h"
#include "netseeds/net_seeds.h"

#include "netseeds/mm_seeds.h"

#include "core/bit_stream.h"
#include "tnet/net_game.h"
#include "tnet/net_game_ep.h"
#include "tnet/net_game_session_management.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"
#include "tnet/udp_setup.h"
#include "voice/voice_packet_scheduler.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A network game whose transport keeps what it is asked to send.
class CaptureGame final : public cNetGame {
public:
    // The overrides give fixed answers and touch no socket, so what the engine builds depends only
    // on the calls made here.
    const char* getLocalAddressText() override { return "7F0000010FA00000"; }
    bool canStartJoin(int) override { return true; }
    bool isPeerReady(int) override { return true; }
    int receiveOtherEndpointMessage(int, std::uint32_t, int, cBitStream&, std::uint32_t) override { return 1; }
    int onPacketBuilt(const std::uint8_t*, std::uint32_t) override { return 1; }
    int onPacketReceived(int, const std::uint8_t*, std::uint32_t) override { return 1; }
    int getPeerCheckState(int) override { return 0; }
    void setPeerCheckState(int, int) override {}
    void onPeerRemoved(int) override {}
    void onPeerDetails(int, const std::uint8_t*, std::uint32_t) override {}
    // Zeros the block so that no leftover memory can get into a packet and change the seed between
    // runs.
    void fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) override { std::memset(block, 0, length); }
    bool usesCheckField(int, int) override { return true; }
    bool monitorsPackets(int) override { return true; }
    void sendPacket(int, const std::uint8_t* bytes, std::uint32_t length, int, int) override {
        // Copies the bytes, as the engine's buffer is only lent for the call. The order in the
        // list is the order of sending.
        packets.emplace_back(bytes, bytes + length);
    }
    bool connectToNewPlayer(int, const sNetPlayerRecord&) override { return true; }
    void disconnectPlayers(std::uint16_t) override {}
    bool isLinkUp() const override { return true; }
    void pollNetworkLink(bool) override {}

    // Packets due by the time given (the engine is driven by hand).
    void flush(std::int32_t at) { packetEngine()->update(at); }
    // The outgoing packets in order; PacketDecodeSeeds both stores them as seeds and feeds them to
    // a second game.
    std::vector<Bytes> packets;
};

template <typename M>
Bytes Endpoint(const M& m) {
    // Zeroed first, so the unused bits of the last byte are 0. The size is rounded up to whole
    // bytes: 13 bits take 2.
    std::uint8_t buffer[1040] = {};
    std::uint32_t bits = sNetGameEP::build(m, buffer, sizeof buffer);
    return Bytes(buffer, buffer + (bits + 7) / 8);
}

template <typename M>
std::uint32_t EndpointBits(const M& m) {
    // Builds the message again just for its exact length in bits, which the rounded byte string no
    // longer tells. It must be given a message equal to the one given to Endpoint.
    std::uint8_t buffer[1040] = {};
    return sNetGameEP::build(m, buffer, sizeof buffer);
}

// Appends byte by byte: g++ 12 misreads the range insert into a short vector.
void Append(Bytes& out, const std::uint8_t* from, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out.push_back(from[i]);
}

// Puts the harness's leading byte in front of the data; UdpSetupSeeds has to skip it again when it
// reuses a packet.
Bytes Prefixed(std::uint8_t first, const Bytes& rest) {
    Bytes out{first};
    Append(out, rest.data(), rest.size());
    return out;
}

// A folder that is already there counts as made, so the tool can run again over its own output.
// mkdir makes one level only, so the parent must exist.
bool MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) return true;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::vector<NetSeed> PacketDecodeSeeds() {
    CaptureGame g;
    g.reset();
    g.session()->becomeHost();
    // The clock is a plain number moved on by each flush: 100060, 100120, 100121 and 100421. No
    // real time is read, so resends fall at the same point in each run.
    std::int32_t t = 100000;
    std::uint8_t data[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 1, 2, 3, 4, 5, 6, 7, 8};
    sNetGameEP::send(sNetGameEP::JoinBegin{3}, g, PlayerBit(1), nullptr);
    g.flush(t += 60);
    // Several kinds of sending are queued before one flush, so that guaranteed and unguaranteed
    // data can share a packet.
    g.sendGuaranteedInOrder(PlayerBit(1), data, 40);
    g.sendGuaranteedUnordered(PlayerBit(1), data, 17);
    g.sendUnguaranteed(PlayerBit(1), data, 9);
    g.sendUnguaranteed(PlayerBit(1), data, 64);
    g.flush(t += 60);
    g.sendStream(PlayerBit(1), data, 100);
    g.sendUnguaranteed(PlayerBit(1), data, 6);
    g.flush(t += 1);
    // Nothing has acknowledged the host's packets yet, since the client below is fed only
    // afterwards; the jump of 300 makes the guaranteed data due again.
    g.flush(t += 300);  // resends

    // One that acknowledges: what a client answers the host.
    CaptureGame c;
    c.reset();
    c.session()->setLocalIndex(1);
    // The client takes in all the host sent, as coming from player 0, before it sends anything.
    // Its own packet then has something to acknowledge.
    for (const Bytes& p : g.packets) c.packetEngine()->receivePacket(0, p.data(), static_cast<std::uint32_t>(p.size()), 0, 0);
    // Gives the client data of its own to send, so its packet carries more than the answer.
    c.sendGuaranteedInOrder(PlayerBit(0), data, 8);
    c.flush(t += 60);

    std::vector<NetSeed> seeds;
    // The number in a name is the packet's place in the sending order. The leading byte is 0x00
    // for the host's packets and 0x11 for those of client 1.
    for (std::size_t i = 0; i < g.packets.size(); ++i)
        seeds.push_back({"host_to_client_" + std::to_string(i), Prefixed(0x00, g.packets[i])});
    for (std::size_t i = 0; i < c.packets.size(); ++i)
        seeds.push_back({"client_to_host_" + std::to_string(i), Prefixed(0x11, c.packets[i])});
    return seeds;
}

std::vector<NetSeed> EndpointMessageSeeds() {
    std::vector<NetSeed> seeds;
    auto add = [&seeds](const std::string& name, std::uint8_t sender, const Bytes& message, std::uint32_t bits) {
        // The second byte is how many bits of the last byte are unused, so the harness can recover
        // the exact length: 13 bits give 3. The outer remainder turns 8 into 0 when the message
        // ends on a byte border.
        Bytes out{sender, static_cast<std::uint8_t>((8 - bits % 8) % 8)};
        Append(out, message.data(), message.size());
        seeds.push_back({name, out});
    };
    sNetGameEP::JoinPlayerDetails details;
    details.set("Ann", 0x12345678);
    sNetGameEP::JoinPeerDetails peers;
    // Must match the number of entries filled in below.
    peers.count = 2;
    peers.entries[0] = sNetGameEP::PeerEntry{1, "Ann", 2001, {127, 0, 0, 1}, 0xAABBCCDD};
    peers.entries[1] = sNetGameEP::PeerEntry{2, "Bob", 2002, {127, 0, 0, 1}, 0x11223344};
    sNetGameEP::JoinDone done;
    std::strcpy(done.name, "Host");
    sNetGameEP::AddPlayer add3;
    add3.index = 3;
    std::strcpy(add3.name, "Cy");
    add3.port = 2003;
    sNetGameEP::PlayerKickNotification kick;
    kick.index = 2;
    std::strcpy(kick.name, "Bob");
    sNetGameEP::PlayerName name;
    name.index = 1;
    std::strcpy(name.name, "Anna");
    sNetGameEP::ServerName server;
    std::strcpy(server.name, "Server");
    // Each message is passed twice, once for its bytes and once for its bit count. Where it is
    // written as a temporary, both copies need the same values.
    add("join_begin", 0x00, Endpoint(sNetGameEP::JoinBegin{3}), EndpointBits(sNetGameEP::JoinBegin{3}));
    add("please_wait", 0x00, Endpoint(sNetGameEP::JoinBeginPleaseWait{}), EndpointBits(sNetGameEP::JoinBeginPleaseWait{}));
    add("player_details", 0x11, Endpoint(details), EndpointBits(details));
    add("peer_details", 0x00, Endpoint(peers), EndpointBits(peers));
    add("join_done", 0x00, Endpoint(done), EndpointBits(done));
    add("add_player", 0x00, Endpoint(add3), EndpointBits(add3));
    add("kick", 0x12, Endpoint(kick), EndpointBits(kick));
    add("ping", 0x01, Endpoint(sNetGameEP::Ping{1234, false, 0}), EndpointBits(sNetGameEP::Ping{1234, false, 0}));
    // The answering form of the ping, with a negative last field so that a signed value is
    // covered.
    add("ping_answer", 0x01, Endpoint(sNetGameEP::Ping{1234, true, -20}), EndpointBits(sNetGameEP::Ping{1234, true, -20}));
    add("player_name", 0x01, Endpoint(name), EndpointBits(name));
    add("server_name", 0x00, Endpoint(server), EndpointBits(server));
    add("leave_game", 0x00, Endpoint(sNetGameEP::LeaveGame{}), EndpointBits(sNetGameEP::LeaveGame{}));
    add("peer_completed", 0x11, Endpoint(sNetGameEP::PeerConnectionCompleted{2, true}),
        EndpointBits(sNetGameEP::PeerConnectionCompleted{2, true}));
    return seeds;
}

std::vector<NetSeed> UdpSetupSeeds() {
    // Source byte flags of the harness: take the secret and token from what
    // the game last sent that source; append the connection's packet tag.
    constexpr std::uint8_t kSplice = 0x04;
    constexpr std::uint8_t kTag = 0x08;
    constexpr std::uint64_t kStandIn = 0x1111111111111111ULL;  // replaced by the splice
    // One record is the source byte with its flags, one length byte and the setup message. It
    // appends to the script it is given, so the order of calls is the order of play.
    auto record = [](std::uint8_t source, const sUdpSetup& m, Bytes& out) {
        std::uint8_t bytes[kUdpSetupMaxBytes];
        std::uint32_t n = WriteUdpSetup(m, bytes);
        out.push_back(source);
        out.push_back(static_cast<std::uint8_t>(n));
        Append(out, bytes, n);
    };
    auto connect = [](std::uint64_t secret, std::uint64_t token) {
        sUdpSetup m;
        m.kind = eSetupConnect;
        m.secret = secret;
        m.token = token;
        return m;
    };
    // byte3 is set as both index and reason, since a message needs at most one of them here: the
    // accept and the peer hello pass an index, the reject a reason.
    auto of = [](std::uint8_t kind, std::uint8_t byte3 = 0, std::uint32_t cookie = 0) {
        sUdpSetup m;
        m.kind = kind;
        m.index = byte3;
        m.reason = byte3;
        m.secret = kStandIn;
        m.cookie = cookie;
        return m;
    };
    std::vector<NetSeed> seeds;
    // Two consoles verify and take slots, one again (a lost accept), one
    // leaves; a leave and a connect that prove nothing.
    Bytes host{0x01};
    // The token of 0 proves nothing yet; this connect is there to draw a challenge. The spliced
    // one after it copies the secret and token from that answer, so the two cannot change places.
    record(1, connect(0x0102030405060708ULL, 0), host);
    record(1 | kSplice, connect(kStandIn, kStandIn), host);
    record(2, connect(0x05060708090A0B0CULL, 0), host);
    record(2 | kSplice, connect(kStandIn, kStandIn), host);
    // Console 1 again with its secret: challenged anew, then accepted anew.
    record(1 | kSplice, connect(kStandIn, kStandIn), host);
    record(1 | kSplice, connect(kStandIn, kStandIn), host);
    record(3, of(eSetupBye), host);
    // Source 3 has been sent no challenge that holds this token, so the connect arrives with an
    // invented one.
    record(3, connect(0x0D0E0F1011121314ULL, 0x5555555555555555ULL), host);
    // Spliced, so unlike the leave of source 3 it carries the secret that its connection was made
    // with.
    record(2 | kSplice, of(eSetupBye), host);
    seeds.push_back({"host_connects", host});
    // The host challenges, accepts and leaves; a peer no one announced says hello.
    Bytes client{0x00};
    // Source 0 plays the host. The splice copies the secret the client sent out with its own
    // connect, without which the client would have no reason to believe the answer.
    record(0 | kSplice, of(eSetupChallenge), client);
    record(0 | kSplice, of(eSetupAccept, 1), client);
    record(3, of(eSetupPeerHello, 2, 99), client);
    // The leave without the secret comes before the one with it: in the other order it would meet
    // a connection that has already ended.
    record(0, of(eSetupBye), client);
    record(0 | kSplice, of(eSetupBye), client);
    seeds.push_back({"client_accepted", client});
    Bytes refused{0x00};
    // The refusal follows the challenge, so the client is turned away midway and not at its first
    // connect.
    record(0 | kSplice, of(eSetupChallenge), refused);
    record(0 | kSplice, of(eSetupReject, eRejectBlocked), refused);
    seeds.push_back({"client_refused", refused});
    // A packet from the host once connected, with its tag and without.
    std::vector<NetSeed> packets = PacketDecodeSeeds();
    if (!packets.empty()) {
        Bytes withPacket{0x00};
        record(0 | kSplice, of(eSetupChallenge), withPacket);
        record(0 | kSplice, of(eSetupAccept, 1), withPacket);
        // The first byte is the packet harness's own prefix, so data() + 1 and size() - 1 below
        // leave it out.
        const Bytes& p = packets.front().bytes;
        // The length goes into one byte. A longer packet is left out, and the seed then ends after
        // the accept.
        if (p.size() - 1 < 256) {
            // The same packet twice from source 0: first with the connection's tag appended by the
            // harness, then bare.
            for (std::uint8_t flags : {kTag, std::uint8_t{0}}) {
                withPacket.push_back(flags);
                withPacket.push_back(static_cast<std::uint8_t>(p.size() - 1));
                Append(withPacket, p.data() + 1, p.size() - 1);
            }
        }
        seeds.push_back({"client_packet", withPacket});
    }
    return seeds;
}

std::vector<NetSeed> GameMessageSeeds() {
    std::vector<NetSeed> seeds;
    // A spread of ids that includes both ends of the range, 0 and 35, each with the same short
    // body whether or not it suits the message.
    for (int id : {0, 9, 15, 26, 31, 35}) {
        std::uint8_t bytes[4] = {};
        cBitStream w(bytes, sizeof bytes);
        // The 36 possible ids need 6 bits. With the 8 bits of body that makes 14, which is why two
        // bytes are kept below.
        w.WriteRanged(id, 0, 35);
        w.WriteBits(0xA5, 8);
        for (std::uint8_t sender : {0x00, 0x13}) {
            Bytes out{sender};
            Append(out, bytes, 2);
            seeds.push_back({"id_" + std::to_string(id) + (sender ? "_from_client" : "_from_host"), out});
        }
    }
    // Every message with fields, as the game packs it, from the host and
    // from player 3, with the flow in GAME.
    sNetBulletHitLocal hitLocal;
    // The messages are set up as locals because the array below holds pointers to them. Only some
    // fields get a value; the others keep what their constructors give them.
    hitLocal.setDamage(40);
    hitLocal.hitLocation = 2;
    sNetBulletHitRemote hitRemote;
    hitRemote.victimIndex = 2;
    sNetGrenadeHitRemote grenadeHit;
    grenadeHit.x = 10;
    sNetSpawnRequest spawnRequest;
    sNetSpawnGrant spawnGrant;
    sNetDeathByBullet deathBullet;
    deathBullet.dropType = 110;
    sNetDeathByGrenade deathGrenade;
    sNetRespawned respawned;
    sNetGrenadeThrown thrown;
    thrown.vy = 5;
    sNetSpectate spectate;
    spectate.spectating = true;
    sNetVoiceStatus voice;
    sNetFlowLoadLevel load;
    load.settings.gameType = 4;
    load.settings.mapIndex = 3;
    load.settings.timeLimit = 600;
    sNetFlowWaitForHost wait;
    sNetFlowSynchronise sync;
    cNetPlayerState state;
    state.position = {100, 20, -30};
    state.heading = 170;
    cNetRoundScores round;
    round.addPlayer(3, 130, 2, 1);
    cNetGameScores gameScores;
    // A negative score, so that the sign has to survive packing.
    gameScores.addTeamScore(4, -3);
    sNetPickupTaken taken;
    taken.slot = 5;
    sNetPickupDropped dropped;
    dropped.slot = 6;
    dropped.type = 75;
    dropped.ammo = 50;
    sNetPickupAmmo ammo;
    ammo.slot = 6;
    ammo.type = 16;
    ammo.ammo = 9;
    sNetBombState bomb;
    bomb.slot = 2;
    bomb.state = 3;
    bomb.x = 100;
    bomb.z = -50;
    bomb.player = 1;
    bomb.sequence = 1;
    sNetFlagState flag;
    flag.flag = 1;
    flag.state = 2;
    flag.player = 3;
    flag.sequence = 4;
    sNetVoteCall call;
    call.kind = 2;
    call.target = 3;
    sNetVoteResponse answer;
    answer.yes = true;
    sNetVoteEnd end;
    end.votesFor = 2;
    end.votesAgainst = 1;
    sNetSoldierState soldier;
    sNetChat chat;
    // The percent signs are plain text to the packer. They would act as conversions only where the
    // text is used as a format string.
    chat.text = "Hello %s %n from Bob";
    // The player state is no message itself but hands out one by message(1), which is why it
    // stands here as a call. A new message type has to be added to this list to get a seed.
    cNetMessage* all[] = {&hitLocal, &hitRemote,    &grenadeHit, &spawnRequest, &spawnGrant, &deathBullet,
                          &deathGrenade, &respawned, &thrown,    &spectate,     &voice,      &load,
                          &wait,     &sync,         state.message(1), &round, &gameScores, &taken, &dropped,
                          &ammo, &bomb, &flag, &call, &answer, &end, &soldier, &chat};
    for (cNetMessage* m : all) {
        std::uint8_t bytes[1024] = {};
        cBitStream w(bytes, sizeof bytes);
        const int id = m->getId(0);
        // The id goes in front of the fields, and pack continues in the same stream from that bit
        // on, so the body does not begin on a byte border. The id must lie within 0 to 35.
        w.WriteRanged(id, 0, 35);
        m->pack(w);
        for (std::uint8_t first : {0x10, 0x53}) {
            Bytes out{first};
            // Position counts bits, so it is rounded up to whole bytes. The buffer was zeroed,
            // which leaves the spare bits 0.
            Append(out, bytes, (w.Position() + 7) / 8);
            seeds.push_back({"message_" + std::to_string(id) + (first & 0x40 ? "_to_client" : "_to_host"), out});
        }
    }
    // Player 3's death by a grenade of a player the session does not hold.
    sNetDeathByGrenade absentKiller;
    // Index 9 belongs to no player in the session, so the handler has to cope with a killer it
    // cannot look up.
    absentKiller.killerIndex = 9;
    std::uint8_t bytes[64] = {};
    cBitStream w(bytes, sizeof bytes);
    w.WriteRanged(absentKiller.getId(0), 0, 35);
    absentKiller.pack(w);
    Bytes out{0x13};
    Append(out, bytes, (w.Position() + 7) / 8);
    // The 11 is fixed text while the id packed above comes from getId, so the two have to be kept
    // in step by hand.
    seeds.push_back({"message_11_absent_killer_to_host", out});
    return seeds;
}

std::vector<NetSeed> VoiceMessageSeeds() {
    // Each row is one message. In every row the route has the bit of self set: "routed" has self 1
    // and route 0x0012, which is bits 1 and 4, so it also names another player.
    struct Plan {
        const char* name;
        int talker;
        int self;
        std::uint16_t route;
        std::int32_t sequence;
        int voiceBytes;
    } plans[] = {
        {"chunk", 2, 1, 0x0002, 7, 80},
        {"tail", 2, 1, 0x0002, 8, 8},
        {"routed", 0, 1, 0x0012, 3, 80},
        {"first", 5, 0, 0x0001, 0, 40},
        {"full", 3, 4, 0x0010, 1000, 256},
        {"empty", 1, 0, 0x0001, 12, 0},
    };
    std::vector<NetSeed> seeds;
    for (const Plan& p : plans) {
        std::int32_t prev[cVoicePacketScheduler::kTalkers];
        // Every talker's previous number is one behind the one sent, as in an unbroken sequence.
        // "first" has sequence 0 and keeps 0 here instead of going to -1.
        for (int i = 0; i < cVoicePacketScheduler::kTalkers; ++i) prev[i] = p.sequence > 0 ? p.sequence - 1 : 0;
        std::vector<std::uint8_t> voice(static_cast<std::size_t>(p.voiceBytes));
        // A fixed pattern in place of recorded voice: 11, 48, 85 and so on, wrapping at 256. As 37
        // is odd, even the 256 bytes of "full" are all different, so a shifted or lost byte shows.
        for (std::size_t i = 0; i < voice.size(); ++i) voice[i] = static_cast<std::uint8_t>(i * 37 + 11);
        std::uint8_t buffer[cVoicePacketScheduler::kMessageBits / 8];
        // The third argument is a mask with the talker's own bit, so talker 5 gives 0x0020. The
        // size returned is in bits.
        const std::uint32_t bits = cVoicePacketScheduler::WriteMessage(
            static_cast<std::uint8_t>(p.talker), p.route, static_cast<std::uint16_t>(1u << p.talker), p.sequence, prev,
            voice.data(), p.voiceBytes, buffer);
        // Three leading bytes: the talker, the player who receives, and the unused bits of the
        // last byte, worked out as for the endpoint messages.
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(p.talker), static_cast<std::uint8_t>(p.self),
                                           static_cast<std::uint8_t>((8 - bits % 8) % 8)};
        bytes.insert(bytes.end(), buffer, buffer + (bits + 7) / 8);
        seeds.push_back({p.name, bytes});
    }
    return seeds;
}

// Stops at the first failure, says in error which path it was and returns false; files written
// before that stay. On success error is left as it was.
bool WriteNetSeeds(const std::string& root, std::string& error) {
    struct Harness {
        const char* name;
        std::vector<NetSeed> seeds;
    };
    // The names become folder names below the root. All seeds are built in memory here, before
    // anything is written.
    Harness all[] = {{"packet_decode", PacketDecodeSeeds()},
                     {"endpoint_messages", EndpointMessageSeeds()},
                     {"udp_setup", UdpSetupSeeds()},
                     {"game_message_dispatch", GameMessageSeeds()},
                     {"mm_transport", MmTransportSeeds()}, {"mm_service", MmServiceSeeds()}, {"net_config", NetConfigSeeds()},
                     {"voice_message", VoiceMessageSeeds()}};
    // The root has to come before the harness folders, as MakeFolder does not create missing
    // parents.
    if (!MakeFolder(root)) {
        error = "cannot make the folder " + root;
        return false;
    }
    for (const Harness& h : all) {
        std::string folder = root + "/" + h.name;
        if (!MakeFolder(folder)) {
            error = "cannot make the folder " + folder;
            return false;
        }
        for (const NetSeed& s : h.seeds) {
            std::string path = folder + "/" + s.name;
            // An existing file is emptied and written anew. Two seeds of one harness with the same
            // name would therefore leave only the later one, so names must differ within a
            // harness.
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f || std::fwrite(s.bytes.data(), 1, s.bytes.size(), f) != s.bytes.size()) {
                // f is null when the open itself failed, and then there is nothing to close; after
                // a short write the file still has to be closed.
                if (f) std::fclose(f);
                error = "cannot write " + path;
                return false;
            }
            std::fclose(f);
        }
    }
    return true;
}
