#pragma once
// How the session and the flow open the in-game menus' overlays and the
// error screen: through the menus' interface, which the game installs.
// The calls are recorded as well (net_game_calls.h).

struct NetMenuServices {
    void (*showScoreboard)() = nullptr;
    void (*showEndRound)() = nullptr;
    void (*showEndGame)() = nullptr;
    void (*showKicked)() = nullptr;
    void (*showWeaponSelect)() = nullptr;
    void (*showTeamSelect)() = nullptr;
    void (*hideOverlay)() = nullptr;
    // What the open overlay answers: the host's end of game asks it before
    // it disconnects, which lets the host's "continue" on.
    int (*queryOverlay)() = nullptr;
    // The error screen with a text of its own (shown once play has started).
    void (*showError)(const char* text) = nullptr;
};

NetMenuServices& GetNetMenuServices();
