/*
 * Lets the HUD read the match through one stateless view object. Each call goes straight to the
 * session, the game flow or the level parameters, so nothing is cached and the HUD sees the values
 * of that moment. InstallHudMatchWiring hands over the address of the view, which has static
 * storage and so stays valid while the HUD uses it.
 */
#include "game/hud_match_wiring.h"

#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/spawning/net_level_params.h"
#include "shell/hud_match_view.h"
#include "ui/online/net_settings.h"

#include <algorithm>
#include <cstring>

namespace {

class MatchView final : public HudMatchView {
public:
    bool isConnected() const override { return GetNetGameSession().isConnected(); }
    bool isHost() const override { return IsHost(); }
    int localPlayerIndex() const override { return GetNetGameSession().getLocalPlayerIndex(); }
    int playerStatus(int player) const override { return GetNetGameSession().status().get(player); }
    int gameType() const override { return GetNetGameFlow().settings().gameType; }
    // A round runs on a timer while a time limit is set, in play.
    bool isRoundTimerRunning() const override {
        // Both conditions matter: a limit of 0 means no timer, and outside the game state the
        // timer does not count as running even with a limit set.
        const cNetGameFlow& flow = GetNetGameFlow();
        return flow.settings().timeLimit > 0 && flow.getState() == NET_GAME_STATE_GAME;
    }
    float roundTimeLeft() const override { return GetNetGameFlow().getRoundTimeLeft(); }
    float elapsedTime() const override { return GetNetGameFlow().getElapsedTime(); }
    int roundNumber() const override { return GetNetGameFlow().roundNumber(); }
    int teamNationality(int team) const override {
        const cNetLevelParams* params = cNetLevelParams::Current();
        // Without current level parameters the nationality falls back to 0.
        return params ? params->getTeamNationality(team) : 0;
    }
    int playerScore(int player) const override { return GetNetGameSession().roundScore(player); }
    int teamScore(int team) const override { return GetNetGameSession().teamRoundScore(team); }
    bool isPlayerCarrying(int player) const override { return GetNetGameSession().flagTable().isPlayerCarrying(player); }
    bool isPlayerPlantingOrDefusing(int player) const override {
        return GetNetGameSession().bombTable().isPlayerPlantingOrDefusing(player);
    }
    // Seconds since the player's plant or defuse began.
    float actionTime(int player) const override {
        // Looks for a site in state 2 or 4 whose actor is this player, and measures on the table's
        // own clock: a clock of 95.0 and a change at 92.5 give 2.5. A player acting at no site
        // gets 0.
        const cNetBombStateTable& table = GetNetGameSession().bombTable();
        for (int i = 0; i < cNetBombStateTable::kSites; ++i) {
            const cNetBombStateTable::Record& r = table.record(i);
            if ((r.state == 2 || r.state == 4) && r.actor == player) return table.clock() - r.changeTime;
        }
        return 0.0f;
    }
    int siteDisplayState(int site) const override {
        cNetGameSession& session = GetNetGameSession();
        // The display state depends on the side looking at it. A local status of 2 is taken as
        // team 2, and whatever else it holds is treated as team 4.
        const int team = session.status().get(session.getLocalPlayerIndex()) == 2 ? 2 : 4;
        return session.bombTable().getSiteDisplayState(site, team, GetNetGameFlow().sidesSwapped());
    }
    int followedPlayer() const override { return GetNetGameSession().followedPlayer(); }
    const char* playerName(int player) const override { return GetNetGameSession().playerName(player); }
    // Team 2 attacks until the sides are swapped, then team 4.
    int attackingTeam() const override { return GetNetGameFlow().sidesSwapped() ? 4 : 2; }
    void mapHintText(char* out, std::size_t size) const override {
        if (!out || size == 0) return;
        const std::string hint = BuildMapHintText();
        // Leaves room for the terminator: a 10-character hint in a buffer of 8 is cut to 7
        // characters.
        const std::size_t n = std::min(hint.size(), size - 1);
        std::memcpy(out, hint.data(), n);
        out[n] = '\0';
    }
};

// File scope: the one view the HUD reads, alive for the program.
const MatchView g_view;

}  // namespace

void InstallHudMatchWiring() { SetHudMatchView(&g_view); }
