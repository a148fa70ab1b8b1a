#pragma once
// What the HUD reads of a networked match each frame: the session, its
// scores, the game flow and the objective tables. The match lies above the
// HUD; the game installs its view at start-up. Without one (and outside a
// connected session) the match displays keep their last state.

#include <cstddef>

class HudMatchView {
public:
    virtual ~HudMatchView() = default;

    virtual bool isConnected() const = 0;
    virtual bool isHost() const = 0;
    virtual int localPlayerIndex() const = 0;
    // The status word of a player: 2 means team 2.
    virtual int playerStatus(int player) const = 0;
    // 1 deathmatch, 2 team deathmatch, 4 capture the flag, 8 search and destroy.
    virtual int gameType() const = 0;
    virtual bool isRoundTimerRunning() const = 0;
    // Seconds.
    virtual float roundTimeLeft() const = 0;
    virtual float elapsedTime() const = 0;
    virtual int roundNumber() const = 0;
    // Team 2 or 4 -> 0 British, 1 American, 2 Soviet, 3 German.
    virtual int teamNationality(int team) const = 0;
    virtual int playerScore(int player) const = 0;
    virtual int teamScore(int team) const = 0;
    // The player carries a flag.
    virtual bool isPlayerCarrying(int player) const = 0;
    // The player plants or defuses a bomb, and for how many seconds so far.
    virtual bool isPlayerPlantingOrDefusing(int player) const = 0;
    virtual float actionTime(int player) const = 0;
    // Display state 0..6 of site 0 or 1 for the local player's team.
    virtual int siteDisplayState(int site) const = 0;
    // The followed player, -1 for the free camera.
    virtual int followedPlayer() const = 0;
    virtual const char* playerName(int player) const = 0;
    // The attacking team of search and destroy (2 or 4).
    virtual int attackingTeam() const = 0;
    // The map's hint text for the spectator's follow line (cut to size).
    virtual void mapHintText(char* out, std::size_t size) const = 0;
};

// None until the game installs one.
const HudMatchView* GetHudMatchView();
void SetHudMatchView(const HudMatchView* view);
