/*
 * Forwards each menu request to the session, the game flow or the in-game page stack and keeps no
 * state of its own. Requests that depend on a local soldier, a network game or a page stack check
 * for it first and otherwise do nothing or answer 0. Several calls that change the match also
 * leave a line in the host log.
 */
#include "ui/online/net_menu_calls.h"

#include "actors/player/player_entity.h"
#include "core/host_log.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "tnet/net_game.h"
#include "ui/ingame_page_stack.h"

namespace {

cNetLocalAvatar* LocalSoldier() { return GetNetGameSession().localAvatar(); }

}  // namespace

bool IsGameStarted() { return GetNetGameFlow().isGameStarted(); }

void ConfirmSpawnChoice() {
    HostLog("menus: ConfirmSpawnChoice\n");
    GetNetGameFlow().advanceSpawnChoice(true);
}

void SetRespawnTeam(int team) {
    HostLog("menus: SetRespawnTeam %d\n", team);
    GetNetGameSession().setRespawnTeam(team);
}

int GetRespawnTeam() { return GetNetGameSession().teamChoice(); }

void SetRespawnWeapon(int weapon) {
    HostLog("menus: SetRespawnWeapon %d\n", weapon);
    GetNetGameSession().setRespawnWeapon(weapon);
}

int GetRespawnWeapon() { return GetNetGameSession().weaponChoice(); }

void KillLocalPlayer() {
    if (cNetLocalAvatar* soldier = LocalSoldier()) {
        HostLog("menus: KillLocalPlayer\n");
        soldier->killSelf();
    }
}

void CallLocalSoldierAction() {
    cNetLocalAvatar* soldier = LocalSoldier();
    GameEntity* entity = soldier ? soldier->avatarEntity() : nullptr;
    // The soldier, its entity and the player form may each be missing; any gap in the chain leaves
    // the health untouched.
    if (PlayerEntity* player = entity ? entity->AsPlayerEntity() : nullptr) player->SetHealthFraction(1.0f);
}

void LeaveNetGame() {
    HostLog("menus: LeaveNetGame\n");
    GetNetGameFlow().endGame();
}

float AdjustFlowTimeValue(float seconds) {
    cNetGameFlow& flow = GetNetGameFlow();
    const float limit = static_cast<float>(flow.settings().timeLimit);
    // Negative seconds land before the limit: with a limit of 600 and seconds of -10, the elapsed
    // time becomes 590.
    flow.setElapsedTime(limit + seconds);
    return limit;
}

void SetNextMap(int map) { GetNetGameFlow().setNextMap(map); }

int GetFlowMapIndex() { return GetNetGameFlow().settings().mapIndex; }

int QueryNetOverlay() {
    cIngamePageStack* stack = cIngamePageStack::get();
    return stack ? stack->queryOverlay() : 0;
}

void TakeRespawnTeamFromStatus() {
    cNetGameSession& session = GetNetGameSession();
    session.setRespawnTeam(session.status().get(session.getLocalPlayerIndex()));
}

void SetEndScoresAcknowledged() {
    cNetGameFlow& flow = GetNetGameFlow();
    // The countdown asks again in every frame after it has run out.
    if (!flow.endScoresAcknowledged()) HostLog("menus: SetEndScoresAcknowledged\n");
    flow.setEndScoresAcknowledged();
}

int GetTeamScore(int team) { return GetNetGameSession().teamGameScore(team); }

void KickPlayer(int player) {
    cNetGame* game = GetNetGameSession().netGame();
    // Index 0 is refused, as are negative ones and those from kPlayers up.
    if (!game || player <= 0 || player >= cNetGameSession::kPlayers) return;
    HostLog("menus: KickPlayer %d\n", player);
    game->kick(player);
}
