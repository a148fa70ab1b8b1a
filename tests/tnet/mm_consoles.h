#pragma once
// Consoles for the matchmaking tests: each a matchmaking network game on
// 127.0.0.1, with the matchmaking service in the same process on a port
// the system chooses, all driven in one thread on the virtual clock. The
// game name and key are values of the tests' own.

#include "mmservice/mm_service.h"
#include "tnet/game_spy_net_game.h"
#include "udp_console.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

constexpr const char* kTestGameName = "testgame";
constexpr const char* kTestSecretKey = "k3yT3st";
constexpr const char* kTestVersion = "TNET_RC10";

struct MmConsole {
    explicit MmConsole(std::string n, const char* key = kTestSecretKey);
    cNetGameSessionManagement& session() { return *game.session(); }
    std::uint16_t players() { return game.session()->players(); }
    int stage() { return game.session()->clientStage(); }

    std::string name;
    cGameSpyNetGame game;
    RecordingListener listener;
    bool frozen = false;
};

class MmConsoles {
public:
    // withService: the service runs and the kit knows its address.
    explicit MmConsoles(bool withService = true, std::uint8_t availability = 1);
    ~MmConsoles();
    MmConsoles(const MmConsoles&) = delete;
    MmConsoles& operator=(const MmConsoles&) = delete;

    MmConsole& add(const std::string& name, const char* key = kTestSecretKey);
    void host(MmConsole& c, std::uint16_t port, bool internet, std::uint8_t maxPlayers = 16);
    void join(MmConsole& c, const ServerRecord& server, bool internet);
    // A record naming the host directly (LAN, class 0).
    ServerRecord directRecord(const MmConsole& host);
    void browse(MmConsole& c, std::uint16_t port, bool internet, const BrowseFilter* filter = nullptr);
    void step(std::int32_t ms = 10);
    void run(std::int32_t ms, std::int32_t stepMs = 10);
    bool runUntil(const std::function<bool()>& done, std::int32_t ms, std::int32_t stepMs = 10);

    cMmService service;
    std::vector<std::string> serviceLog;
    std::vector<std::unique_ptr<MmConsole>> all;
    ServerRecord records[546];
};

// Two adjacent UDP ports on 127.0.0.1 free now: the first of them.
std::uint16_t FreePortPair();
