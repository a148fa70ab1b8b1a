/*
 * Drives a set of loopback UDP games on one virtual clock, so a test decides how much time passes
 * and which consoles take part. Both run and runUntil repeat step, which moves the clock once and
 * then updates the consoles in the order they were added. A console has to host before another
 * joins it, because join aims at the port the host was given.
 */
#include "udp_console.h"

#include "net_test_game.h"

Console::Console(std::string n) : name(std::move(n)) {
    game.setListener(&listener);
    game.reset();
}

Console::~Console() { game.close(); }

Console& Consoles::add(const std::string& name) {
    all.push_back(std::make_unique<Console>(name));
    // The vector holds pointers, so this reference stays good when later consoles make it grow.
    return *all.back();
}

void Consoles::host(Console& c, std::uint8_t maxPlayers) {
    sNetGameSettings s;
    s.playerName = c.name.c_str();
    s.sessionName = "Test session";
    s.address[0] = 127;
    s.address[3] = 1;
    s.port = 0;
    s.maxPlayers = maxPlayers;
    c.game.host(s);
    step(1);
}

void Consoles::join(Console& c, const Console& host) {
    sNetGameSettings s;
    s.playerName = c.name.c_str();
    s.address[0] = 127;
    s.address[3] = 1;
    ServerRecord server;
    server.publicAddress[0] = 127;
    server.publicAddress[3] = 1;
    server.publicQueryPort = host.game.boundPort();
    server.maxPlayers = 16;
    c.game.join(s, server);
}

void Consoles::step(std::int32_t ms) {
    AdvanceMs(ms);
    for (auto& c : all) {
        if (!c->frozen) c->game.update(NowMs());
    }
}

void Consoles::run(std::int32_t ms, std::int32_t stepMs) {
    // Time is rounded up to whole steps: run(25, 10) steps at t = 0, 10 and 20 and so advances 30
    // ms.
    for (std::int32_t t = 0; t < ms; t += stepMs) step(stepMs);
}

bool Consoles::runUntil(const std::function<bool()>& done, std::int32_t ms, std::int32_t stepMs) {
    for (std::int32_t t = 0; t < ms; t += stepMs) {
        if (done()) return true;
        step(stepMs);
    }
    // The last step may have met the condition, so it is asked once more after the time is up.
    return done();
}
