// mmdriver MODE [options]: one console running the matchmaking network
// game's calling order on the real clock, for the matchmaking demo.
//   host      hosts a session (--internet: reported to the service) for --seconds
//   lan       lists the LAN's sessions from --port
//   internet  lists the service's sessions and joins the first through negotiation
// Options: --port N, --net-address A, --mm-service HOST:PORT, --name NAME,
// --seconds N. The game name and key come from MM_GAME_NAME and
// MM_SECRET_KEY or MM_KEY_FILE (never printed).

#include "platform/kernel/clock_source.h"
#include "platform/matchmaking/mm_identity.h"
#include "platform/matchmaking/mm_kit.h"
#include "platform/netstack/net_stack.h"
#include "platform/netstack/stack_log.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_kit_memory.h"
#include "tnet/net_time.h"
#include "tnet/player_mask.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: mmdriver host|lan|internet [--port N] [--net-address A] [--mm-service HOST:PORT] [--name NAME]\n"
    "                [--seconds N] [--internet]\n";

struct Options {
    std::string mode;
    unsigned port = 2000;
    std::uint8_t address[4] = {127, 0, 0, 1};
    bool internet = false;
    std::string name = "Console";
    unsigned seconds = 20;
};

void Pause() {
    // 16,000,000 ns is 16 ms, so a pumping loop runs at most about 60 updates a second.
    timespec t{0, 16000000};
    nanosleep(&t, nullptr);
}

// The format must take the string before the number, as %s and then %ld, because both are passed
// on each call. A format that uses only the first is fine: printf ignores surplus arguments.
void Say(const char* format, const std::string& a = "", long b = 0) {
    std::printf(format, a.c_str(), b);
    std::fflush(stdout);
}

void PrintList(cGameSpyNetGame& game, const char* what) {
    int count = 0;
    ServerRecord* list = game.getServerList(&count);
    std::printf("mmdriver: %s list: %d session(s)\n", what, count);
    for (int i = 0; list && i < count; ++i) {
        const ServerRecord& r = list[i];
        // Names from the network are data: printed through %s only.
        std::printf("mmdriver:   \"%s\" at %u.%u.%u.%u:%u players %u/%u map %u version match %u NAT class %u\n",
                    r.hostName, r.publicAddress[0], r.publicAddress[1], r.publicAddress[2], r.publicAddress[3],
                    r.publicQueryPort, r.playerCount, r.maxPlayers, r.mapIndex, r.versionMatch, r.natClass);
    }
    std::fflush(stdout);
}

// One step of the game: update on the current network time, then sleep. It returns false as soon
// as the game holds an error, so each loop with Pump in its condition ends on failure as well as
// on its own test.
bool Pump(cGameSpyNetGame& game) {
    game.update(static_cast<std::int32_t>(GetNetTimeMs()));
    Pause();
    return game.error() == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    o.mode = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--internet") {
            o.internet = true;
            continue;
        }
        // Past this point each option needs a value, so one standing last on the command line is
        // refused here, before its name is even looked at.
        if (!v) {
            std::fprintf(stderr, "mmdriver: %s takes a value\n%s", a.c_str(), kUsage);
            return 2;
        }
        ++i;
        sUdpAddress parsed;
        if (a == "--port") {
            o.port = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        } else if (a == "--net-address" && MmParseAddress(v, parsed)) {
            std::memcpy(o.address, parsed.address, 4);
        } else if (a == "--mm-service" && MmParseHostPort(v, parsed)) {
            MmSetServiceAddress(parsed);
        } else if (a == "--name") {
            o.name = v;
        } else if (a == "--seconds") {
            o.seconds = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
        } else {
            // Also reached by --net-address or --mm-service with a value that does not parse: the
            // failed parse makes the branch's condition false and the chain falls through to here.
            std::fprintf(stderr, "mmdriver: bad option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // Checked after the options, so a bad option is reported before a bad mode.
    if (o.mode != "host" && o.mode != "lan" && o.mode != "internet") {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ClockSourceSetMode(ClockMode::Real);
    NetStackSetAddress(o.address);
    SetStackLogSink([](const char* line) {
        std::printf("%s", line);
        std::fflush(stdout);
    });
    MmSetMemoryHooks(NetKitAlloc, NetKitFree);
    sMmIdentity identity;
    char why[128] = {};
    // A missing identity does not end the run; the game is then set up under a placeholder name.
    if (!MmReadIdentity(identity, why, sizeof why)) std::printf("mmdriver: no identity (%s): LAN only\n", why);

    // The calling order of the session code.
    auto game = std::make_unique<cGameSpyNetGame>();
    game->setGameName(identity.valid ? identity.gameName : "unknown");
    game->setSecretKey(identity.valid ? identity.secretKey : "");
    // Has to follow the two setters above, which still read identity.valid and the values
    // themselves.
    MmForgetIdentity(identity);
    game->setGameVersion("TNET_RC10");
    game->reset();
    sNetGameSettings s;
    // o.name is not changed after this, so the characters handed over here stay valid until main
    // returns.
    s.playerName = o.name.c_str();
    s.sessionName = o.name.c_str();
    std::memcpy(s.address, o.address, 4);
    s.port = static_cast<std::uint16_t>(o.port);
    s.maxPlayers = 8;
    s.mapIndex = 2;
    s.gameType = 1;
    int status = 0;
    if (o.mode == "host") {
        s.isPublic = o.internet ? 1 : 0;
        game->host(s);
        // The body is empty because the condition does the work: it pumps while the request is
        // pending and stops at a change of state or an error.
        while (game->state() == eNetStateHostRequested && Pump(*game)) {
        }
        if (game->state() != eNetStateHosting) {
            std::printf("mmdriver: hosting failed: error %d reason %d\n", game->error(), game->reason());
            return 1;
        }
        Say("mmdriver: hosting \"%s\" on port %ld\n", o.name, game->gameInfo().port);
        // A bit mask of players, not a number. Comparing masks also notices one player replacing
        // another between two updates: 0b0011 and 0b0101 differ although both count 2.
        std::uint16_t seen = game->session()->players();
        std::uint32_t end = GetNetTimeMs() + o.seconds * 1000;
        // The time is tested before Pump, so no update runs once the period is over. With the
        // default 20 seconds, end lies 20000 ms ahead.
        while (GetNetTimeMs() < end && Pump(*game)) {
            if (game->session()->players() != seen) {
                seen = game->session()->players();
                // The empty string only fills the %s that Say's argument order requires ahead of
                // the number.
                Say("mmdriver: %splayers in the session: %ld\n", "", CountBits16(seen));
            }
        }
        // The loop above ends on time or on an error; only the second leaves a nonzero error to
        // print.
        if (game->error()) std::printf("mmdriver: error %d reason %d\n", game->error(), game->reason());
    } else {
        // Static, so that 546 records do not take up stack space. The call below is given the
        // array's size in bytes, not its number of records.
        static ServerRecord records[546];
        // When browsing, the mode alone decides this; --internet matters only to the host mode.
        s.isPublic = o.mode == "internet" ? 1 : 0;
        BrowseFilter filter;
        filter.includeFull = 0;
        game->setServerAddress(s, &filter, records, sizeof records);
        std::uint32_t end = GetNetTimeMs() + 8000;
        // Gives up after 8 seconds. Whatever has arrived by then is still printed, so a slow
        // browse shows a partial list rather than nothing.
        while (!game->isBrowseComplete() && GetNetTimeMs() < end && Pump(*game)) {
        }
        PrintList(*game, o.mode == "lan" ? "LAN" : "internet");
        int count = 0;
        ServerRecord* list = game->getServerList(&count);
        if (o.mode == "internet" && list && count > 0) {
            // Copied out before onClose, so that joining does not depend on the list's memory once
            // the browse has been closed.
            ServerRecord chosen = list[0];
            game->onClose();
            game->join(s, chosen);
            end = GetNetTimeMs() + o.seconds * 1000;
            // Pump comes before the stage test, so the stage is read fresh after each update and
            // the loop stops right after the one that completes the join.
            while (GetNetTimeMs() < end && Pump(*game) &&
                   game->session()->clientStage() != cNetGameSessionManagement::eJoined) {
            }
            // The loop may also have ended on time or an error, so the stage is asked again before
            // success is reported.
            if (game->session()->clientStage() == cNetGameSessionManagement::eJoined) {
                Say("mmdriver: joined \"%s\" as player %ld\n", chosen.hostName,
                    game->session()->getLocalPlayerIndex());
                // Stay a moment so the host sees the player in.
                end = GetNetTimeMs() + 1500;
                while (GetNetTimeMs() < end && Pump(*game)) {
                }
            } else {
                std::printf("mmdriver: join failed: error %d reason %d\n", game->error(), game->reason());
                status = 1;
            }
        } else if (o.mode == "internet") {
            // An internet run that finds nothing to join exits with 1, whereas a LAN run with an
            // empty list still exits with 0.
            status = 1;
        }
    }
    game->close();
    game.reset();
    return status;
}
