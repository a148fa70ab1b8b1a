#pragma once
// Consoles for the tests that really talk: each a UDP network game on
// 127.0.0.1 with a port the system chooses, all driven in one thread on
// the virtual clock, each step draining every socket.

#include "tnet/net_game_listener.h"
#include "tnet/net_game_session_management.h"
#include "tnet/udp_net_game.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RecordingListener : public cNetGameListener {
public:
    void onPlayerJoined(int player) override { joined.push_back(player); }
    void onPlayerRemoved(int player) override { removed.push_back(player); }
    void onSessionClosed() override { ++closed; }
    std::vector<int> joined;
    std::vector<int> removed;
    int closed = 0;
};

struct Console {
    explicit Console(std::string n);
    ~Console();
    cNetGameSessionManagement& session() { return *game.session(); }
    std::uint16_t players() { return game.session()->players(); }
    int stage() { return game.session()->clientStage(); }

    std::string name;
    cUdpNetGame game;
    RecordingListener listener;
    bool frozen = false;  // not updated: a console that has stopped
};

class Consoles {
public:
    Console& add(const std::string& name);
    void host(Console& c, std::uint8_t maxPlayers = 16);
    void join(Console& c, const Console& host);
    // Advances the clock by ms and updates every console that runs, in order.
    void step(std::int32_t ms = 10);
    void run(std::int32_t ms, std::int32_t stepMs = 10);
    // Steps until the condition holds; false when it did not within ms.
    bool runUntil(const std::function<bool()>& done, std::int32_t ms, std::int32_t stepMs = 10);

    std::vector<std::unique_ptr<Console>> all;
};
