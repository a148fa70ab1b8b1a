#pragma once
// What the game's session object hears from the network game's session.

class cNetGameListener {
public:
    virtual ~cNetGameListener() = default;
    virtual void onPlayerJoined(int player) = 0;
    virtual void onPlayerRemoved(int player) = 0;
    // The session closed or the join failed.
    virtual void onSessionClosed() = 0;
};
