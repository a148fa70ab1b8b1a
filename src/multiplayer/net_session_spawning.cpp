// The session's local player modes, the spawn handshake with the host and
// the spectator view.

#include "multiplayer/net_game_session.h"

#include "input/controller_input.h"
#include "levelobjects/level/level_shell.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/spawning/net_spawn_points.h"
#include "multiplayer/spawning/net_level_params.h"
#include "platform/rw/rw_v3d.h"
#include "render/fade.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_messenger.h"
#include "tnet/net_time.h"
#include "tnet/player_mask.h"

namespace {

// Counted from the moment the spawn was requested, and includes the wait for the fade.
constexpr std::uint32_t kSpawnRequestTimeoutMs = 10000;
constexpr float kFadeSeconds = 0.5f;

// The matrix made upright: up (0, 1, 0), at = right x up, right = up x at.
RwMatrix Upright(const RwMatrix& m) {
    // The copy keeps the position; only the three axes are rebuilt. A right of (1, 0, 0) gives at
    // = (0, 0, 1) and the same right again. The matrix's right must not be vertical, as its cross
    // product with up would then be zero and leave no direction to normalise.
    RwMatrix out = m;
    out.up = RwV3d{0.0f, 1.0f, 0.0f};
    RwV3dCrossProduct(&out.at, &m.right, &out.up);
    RwV3dNormalize(&out.at, &out.at);
    RwV3dCrossProduct(&out.right, &out.up, &out.at);
    RwV3dNormalize(&out.right, &out.right);
    return out;
}

// The weapon index message 12 carries: the player weapon of the team's
// definition for the choice; one with none maps back to "the team's first".
int RespawnWeaponIndex(int team, int weapon) {
    constexpr int kNoWeaponIndex = 26;
    const cNetLevelParams* params = cNetLevelParams::Current();
    const int index = params ? NpcWeaponToWeaponIndex(params->getTeamWeaponDef(team, weapon)) : -1;
    // Missing level parameters, a weapon without an index and an index of 32 or more all end as
    // the same fallback.
    return index >= 0 && index < 32 ? index : kNoWeaponIndex;
}

}  // namespace

int GetWeaponSelectSlot(int weaponChoice) {
    if (weaponChoice == 0) return 2;
    if (weaponChoice == 1) return 3;
    return 0;
}

// Stops following a player. It may be called when nobody is followed, since -1 fails the index
// test.
void cNetGameSession::resetSpectatorView() {
    const int followed = m_followedPlayer;
    if (IsPlayerIndex(followed) && GetNetPlayerState(followed).spectator) GetNetPlayerState(followed).detachSpectator();
    m_followedPlayer = -1;
}

// Carries out a change of m_requestedMode once. Mode 0 asks for a spawn, which updateLocalSpawn
// completes; modes 1 and 3 watch, with and without a respawn countdown; mode 2 is a way into mode
// 1 that leaves the countdown alone. While a spawn is under way a new mode waits, because
// m_respawnRequested holds it back.
void cNetGameSession::applyLocalPlayerMode() {
    if (m_requestedMode == m_currentMode || m_respawnRequested) return;
    auto sendSpectate = [this](bool spectating) {
        if (!m_messenger) return;
        sNetSpectate m;
        m.spectating = spectating;
        m_messenger->sendGuaranteedInOrder(&m, otherPlayers());
    };
    // Without the networked player trigger the level's own player stays
    // the avatar: nothing is taken down and no view fades in.
    auto leaveAvatar = [this] {
        m_followedPlayer = -1;
        if (!m_avatarMaker) return;
        // The session lets go of the avatar before the maker destroys it, so m_localAvatar is not
        // left pointing at a dead object.
        if (m_localAvatar) setLocalAvatar(nullptr);
        m_avatarMaker->destroyLocalAvatar();
        m_avatarMaker->createSpectator();
    };
    auto fadeIn = [this] {
        if (m_avatarMaker) StartFade(0, kFadeSeconds);
    };
    auto watch = [&] {
        sendSpectate(true);
        leaveAvatar();
        resetSpectatorView();
        fadeIn();
        GetLevelShell().SetHudMode(1);
    };
    switch (m_requestedMode) {
        case 3:
            GetNetGameFlow().setRespawnCountdown(0);
            watch();
            break;
        case 0:
            if (m_avatarMaker) m_avatarMaker->destroySpectator();
            sendSpectate(false);
            // From here updateLocalSpawn takes over; it clears this flag when the avatar is placed
            // or the request times out.
            m_respawnRequested = true;
            break;
        case 1:
            // Coming from mode 3 the player is watching already, so only the mode number changes
            // and the countdown stays as mode 3 left it.
            if (m_currentMode == 3) break;
            GetNetGameFlow().setRespawnCountdown(GetNetGameFlow().settings().respawnTime);
            watch();
            break;
        case 2:
            // An avatar is taken down only if the player was not watching yet; otherwise letting
            // go of the followed player is enough.
            if (m_currentMode != 1 && m_currentMode != 3) {
                sendSpectate(true);
                leaveAvatar();
            } else {
                resetSpectatorView();
            }
            // Rewritten before the assignment at the end, so m_currentMode becomes 1 and
            // updateDeadInput accepts the button for a respawn.
            m_requestedMode = 1;
            fadeIn();
            GetLevelShell().SetHudMode(1);
            break;
        default:
            break;
    }
    m_currentMode = m_requestedMode;
}

// Reads the pad while the player waits in mode 1. Select asks for a respawn, granted only during
// the game, after the countdown and once the host is no longer awaited. Left or right stops
// following the current player.
void cNetGameSession::updateDeadInput() {
    if (m_currentMode != 1) return;
    cNetGameFlow& flow = GetNetGameFlow();
    if (g_controllerInput.GetInputRaw(0, ePE_MENUSELECT) > 0.0f && flow.getState() == NET_GAME_STATE_GAME) {
        // The host's own press ends the wait for the host, so the test below can pass in the same
        // frame.
        if (m_hosting) flow.setWaitingForHost(false);
        if (!flow.isRespawnCountdownRunning() && !flow.isWaitingForHost()) {
            // updateLocalSpawn holds the new avatar back until this fade has run its full length.
            StartFade(1, kFadeSeconds);
            m_requestedMode = 0;
            m_spawnedThisRound = true;
        }
    }
    if (g_controllerInput.GetInputRaw(0, ePE_LEFT) > 0.0f || g_controllerInput.GetInputRaw(0, ePE_RIGHT) > 0.0f)
        resetSpectatorView();
}

void cNetGameSession::onSpawnGrant(int point, int team) {
    // The grant is only noted here; updateLocalSpawn acts on it. The team matters when the player
    // left the choice open by asking for team 1.
    m_grantedSpawnPoint = point;
    m_spawnGranted = true;
    m_autoTeam = team;
}

int cNetGameSession::getSpawnSetOfTeam(int team) const {
    // With the sides swapped team 2 uses the set of team 4, and any other team that of team 2.
    if (GetNetGameFlow().sidesSwapped()) team = team == 2 ? 4 : 2;
    switch (gameType()) {
        case eGameTeamDeathmatch:
        case eGameCaptureTheFlag:
        case eGameSearchAndDestroy:
            return GetNetSpawnPoints().findSet(team, -1);
        default:
            return 0;
    }
}

// Picks a point in the set for the player, given where everybody else stands and on which team.
// Returns -1 when the game type has no strategy.
int cNetGameSession::chooseSpawnPoint(int set, int player) {
    sNetSpawnPlayer others[kPlayers];
    int count = 0;
    const int self = getLocalPlayerIndex();
    for (int i = 0; i < kPlayers && count < kPlayers; ++i) {
        if (i == player || i == self || !m_avatars[i]) continue;
        others[count++] = sNetSpawnPlayer{m_avatars[i]->avatarPosition(), m_status.get(i)};
    }
    // The local avatar is held apart from m_avatars, so it is added here, unless the point is for
    // the local player himself.
    if (player != self && m_localAvatar && count < kPlayers)
        others[count++] = sNetSpawnPlayer{m_localAvatar->avatarPosition(), m_status.get(self)};
    const int strategy = cNetSpawnPoints::StrategyOf(gameType());
    if (strategy < 0) return -1;
    return GetNetSpawnPoints().choose(set, others, count, strategy, m_status.get(player));
}

// Brings the local player into play over several frames: first it requests a point once, then it
// waits for both the grant and the end of the fade, and last it places the avatar and tells the
// others. The host grants its own request directly, while a client asks slot 0 and waits for
// onSpawnGrant.
void cNetGameSession::updateLocalSpawn() {
    cNetGameFlow& flow = GetNetGameFlow();
    if (!flow.inPlay() || !m_respawnRequested) return;
    const std::uint32_t now = GetNetTimeMs();
    const int self = getLocalPlayerIndex();
    if (!m_spawnPending) {
        // The choices are fixed when the request is made, so a later change in the menu does not
        // disagree with the point that was asked for.
        m_spawnTeam = m_teamChoice;
        m_spawnWeapon = m_weaponChoice;
        if (m_hosting) {
            // The host settles an open team choice before it looks for a point, because the spawn
            // set depends on the team.
            if (m_spawnTeam == 1) {
                m_teamChoice = m_status.autoTeam();
                m_autoTeam = m_spawnTeam = m_teamChoice;
            }
            m_status.setTeam(self, m_spawnTeam);
            const int point = chooseSpawnPoint(getSpawnSetOfTeam(m_spawnTeam), self);
            if (point < 0) {
                log("(SERVER) No spawn point in the set of team %d; none granted\n", m_spawnTeam);
            } else {
                m_grantedSpawnPoint = point;
                m_spawnGranted = true;
            }
        } else {
            sNetSpawnRequest request;
            request.team = m_spawnTeam;
            if (m_messenger) m_messenger->sendGuaranteedUnordered(&request, PlayerBit(0));
            log("(CLIENT) Requested spawn point from set %d from server\n", m_spawnTeam);
        }
        // Keeps later frames from sending the request again while the answer is on its way.
        m_spawnPending = true;
        m_requestTime = now;
    }
    // A request made at 5000 ms still waits at 15000 and is given up at 15001. Without this a lost
    // host would leave the player behind a faded screen for good.
    if (now - m_requestTime > kSpawnRequestTimeoutMs) {
        if (m_netGame) {
            if (m_netGame->session()) m_netGame->session()->closeGame();
            m_netGame->setError(eErrorUnexpectedTermination, 6);
        }
        StartFade(0, kFadeSeconds);
        m_spawnPending = false;
        m_respawnRequested = false;
        return;
    }
    const FadeState& fade = GetFadeState();
    // Both conditions are needed: a grant that comes early waits for the fade, so the change of
    // view is not seen.
    if (!m_spawnGranted || fade.elapsed < fade.duration) return;
    // A client that asked for team 1 learns here which team the host gave it.
    if (m_spawnTeam == 1) m_spawnTeam = m_teamChoice = m_autoTeam;
    const RwMatrix* point = GetNetSpawnPoints().getSpawnMatrix(m_grantedSpawnPoint);
    // Without a matrix for the granted point the avatar is placed at the origin, unrotated.
    RwMatrix at{};
    RwMatrixSetIdentity(&at);
    if (point) at = Upright(*point);
    if (m_avatarMaker) m_avatarMaker->spawnLocalAvatar(at, m_spawnTeam, m_spawnWeapon);
    m_respawnRequested = false;
    StartFade(0, kFadeSeconds);
    sNetRespawned m;
    m.team = m_spawnTeam;
    m.weaponIndex = RespawnWeaponIndex(m_spawnTeam, m_spawnWeapon);
    if (m_messenger) m_messenger->sendGuaranteedUnordered(&m, otherPlayers());
    log("Local player respawned\n");
    // Marking the player alive also stores his team, through setTeam.
    m_status.setDead(self, m_spawnTeam, 0);
    GetLevelShell().SetHudMode(0);
    // Both flags are cleared so that the next respawn makes a fresh request and cannot use this
    // grant again.
    m_spawnPending = false;
    m_spawnGranted = false;
}
