/*
 * Runs the networked match on this console: it holds the net game, messenger, stream relay and
 * voice chat, the local avatar and an avatar slot for each remote player. start() builds and binds
 * these, update() drives a frame of them together with the flow state machine, and stop() takes
 * them down; leaveGame() and restartLevel() clear the state of a match but keep the net game
 * bound. Player index, player mask bit, avatar slot and player record share one numbering. The
 * flow keeps a plain pointer to the messenger, so it has to be told whenever the messenger is
 * replaced or destroyed.
 */
#include "multiplayer/net_game_session.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "core/loc_text.h"
#include "input/controller_input.h"
#include "levelobjects/level/level_shell.h"
#include "multiplayer/net_debug_console.h"
#include "multiplayer/net_game_calls.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_hooks.h"
#include "multiplayer/net_menu_script.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/net_spawn_grants.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "multiplayer/rules/net_local_objectives.h"
#include "multiplayer/spawning/net_spawn_points.h"
#include "platform/kernel/clock_source.h"
#include "platform/matchmaking/mm_identity.h"
#include "render/fade.h"
#include "tnet/game_message_table.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_connection.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_messenger.h"
#include "tnet/net_stream_relay.h"
#include "tnet/net_sleep.h"
#include "tnet/net_time.h"
#include "tnet/player_mask.h"
#include "voice/voice_chat.h"
#include "world/entity/game_entity.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kGameVersion = "TNET_RC10";
constexpr int kLogBytes = 1024;
constexpr int kPlayerLog = 1;

// A name from a peer as console texts take it: '$' would open a pad icon.
void PlainName(char (&out)[kNetNameBytes], const char* name) {
    // The loop leaves room for the terminator, so a long name is cut; a null name gives an empty
    // string.
    std::size_t n = 0;
    for (; name && name[n] && n + 1 < sizeof out; ++n) out[n] = name[n] == '$' ? '?' : name[n];
    out[n] = '\0';
}

// Left without the square root; the voice table holds these squared values and compares them with
// a squared range.
float DistanceSquared(const RwV3d& a, const RwV3d& b) {
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

// Stores the latest state and counts the calls, with no body in the world. respawnRemotePlayer
// uses such a puppet when no puppet maker is installed.
void cNetRecordingPuppet::applyState(const RwV3d& p, float h, const RwV3d& v, float pitchValue, int stance,
                                     int weaponType, int f, const std::uint16_t s[4]) {
    position = p;
    heading = h;
    velocity = v;
    pitch = pitchValue;
    stanceCode = stance;
    weapon = weaponType;
    flags = f;
    for (int i = 0; i < 4; ++i) sections[i] = s[i];
    ++applied;
}

// Before C++20 a default-constructed atomic_flag has an unspecified state, so it is cleared here;
// a flag left set would block every pump.
cNetGameSession::cNetGameSession() { m_pumping.clear(); }

cNetGameSession& GetNetGameSession() {
    // File scope: the one session that every area reaches through GetNetGameSession.
    static cNetGameSession session;
    return session;
}

void cNetGameSession::destroyVoiceChat() {
    if (m_voiceChat) {
        if (m_voiceChat->running()) m_voiceChat->stop();
        // The object was built by placement new in a MemAlloc block, so it needs an explicit
        // destructor call and MemFree, not delete.
        m_voiceChat->~cVoiceChat();
        MemFree(m_voiceChat);
        m_voiceChat = nullptr;
    }
    // Only the session's own game is surely still there to be told.
    if (m_relay && m_netGame && m_netGame == m_ownGame.get()) m_netGame->setStreamReceiver(nullptr);
    // The relay goes after the voice chat, which was constructed with a pointer to it.
    delete m_relay;
    m_relay = nullptr;
}

// Replaces the net game and everything built on it. The old parts go while m_netGame still names
// the old game, because destroyVoiceChat compares that pointer to decide whether to unhook the
// relay. A null game leaves the session with no messenger, relay or voice chat.
void cNetGameSession::bindNetGame(cNetGame* game) {
    // The flow must not keep sending through the messenger that goes now.
    GetNetGameFlow().setMessenger(nullptr);
    m_messenger.reset();
    destroyVoiceChat();
    m_netGame = game;
    if (!game) return;
    m_messenger = std::make_unique<cNetMessenger>(game);
    m_relay = new cNetStreamRelay(game);
    // If the allocation fails m_voiceChat stays null and the match runs without voice; the code
    // that uses it tests for that.
    if (void* block = MemAlloc(sizeof(cVoiceChat))) m_voiceChat = new (block) cVoiceChat(game, m_relay);
    game->setListener(this);
    game->setMessageReceiver(m_messenger.get());
    game->setStreamReceiver(m_relay);
    // Each bind makes a new messenger, so the player records have to be registered with it again.
    RegisterNetPlayerStates(*m_messenger);
    GetNetGameFlow().setMessenger(m_messenger.get());
}

// Prepares a fresh session. The avatar slots are set to null without destroying what they held, so
// earlier avatars must already have been released, as stop() does.
void cNetGameSession::start() {
    InstallNetGameHooks();
    GetNetGameFlow().reset();
    GetNetSpawnGrants().reset();
    m_scoreboardShown = false;
    for (int i = 0; i < kPlayers; ++i) {
        m_avatars[i] = nullptr;
        m_deadAvatars[i] = nullptr;
        GetNetPlayerState(i).setPlayerIndex(i);
    }
    // The own game is made when none is held; a second start() without stop() keeps the object and
    // just resets it below.
    if (!m_ownGame) {
        m_ownGame = std::make_unique<cGameSpyNetGame>();
        // The online game name and the key are settings of the deployment.
        sMmIdentity identity;
        char why[128] = {};
        // File scope: told once per program, not per start.
        static bool told = false;
        if (!MmReadIdentity(identity, why, sizeof why) && !told) {
            told = true;
            HostLog("net: no matchmaking identity (%s): LAN only\n", why);
        }
        m_ownGame->setGameName(identity.valid ? identity.gameName : "unknown");
        m_ownGame->setSecretKey(identity.valid ? identity.secretKey : "");
        // Comes after both setters, because they read the identity's fields.
        MmForgetIdentity(identity);
        m_ownGame->setGameVersion(kGameVersion);
    }
    m_ownGame->reset();
    bindNetGame(m_ownGame.get());
    m_sessionSize = 4;
    GetNetGameFlow().reset();
    // Set again because the flow has just been reset after the bind; sending depends on this
    // pointer.
    GetNetGameFlow().setMessenger(m_messenger.get());
    // 1 means no side yet, the same value the spawn messages carry on the wire.
    m_teamChoice = 1;
    m_spawnTeam = 1;
    m_weaponChoice = 0;
    m_spawnWeapon = 0;
    m_currentMode = 5;
    m_requestedMode = 3;
    m_respawnRequested = m_spawnPending = m_spawnGranted = false;
    m_grantedSpawnPoint = 0;
    m_lastKiller = -1;
    m_hostEnded = false;
    m_started = true;
}

// Switches to a game supplied by the caller. Null returns to the session's own game with both
// roles cleared, so the session is then neither host nor client.
void cNetGameSession::useNetGame(cNetGame* game, bool hosting) {
    m_hosting = game && hosting;
    m_client = game && !hosting;
    destroyRemoteAvatars();
    bindNetGame(game ? game : m_ownGame.get());
}

// The order matters: destroyVoiceChat needs m_netGame to unhook the relay, and the own game is
// closed before its object is released. A game supplied through useNetGame is not closed here.
void cNetGameSession::stop() {
    destroyVoiceChat();
    if (m_netGame && m_netGame == m_ownGame.get()) m_netGame->close();
    m_localAvatar = nullptr;
    destroyRemoteAvatars();
    m_messenger.reset();
    GetNetGameFlow().setMessenger(nullptr);
    m_netGame = nullptr;
    m_ownGame.reset();
    m_started = false;
}

int cNetGameSession::pumpNetwork(std::uint32_t now, bool sleep, bool resend) {
    // The keep-alive thread and the main thread never run the library at once.
    if (m_pumping.test_and_set(std::memory_order_acquire)) {
        // A pump already in progress is not waited for: the call is counted and returns 1 at once,
        // so a frame can pass without network work.
        ++m_blockedPumps;
        return 1;
    }
    // Cleared however the pump ends: the keep-alive thread may be
    // terminated inside it when the level has loaded.
    struct Release {
        std::atomic_flag& flag;
        ~Release() { flag.clear(std::memory_order_release); }
    } release{m_pumping};
    int result = 0;
    if (m_voiceChat) m_voiceChat->update();
    if (m_netGame) {
        if (sleep) NetSleepUs(40);
        result = m_netGame->update(static_cast<std::int32_t>(now));
        // With resend false the library still runs, but the messenger's own update is left out.
        if (resend && m_messenger) m_messenger->update(static_cast<std::int32_t>(now));
    }
    return result;
}

// One frame: a remembered leave order first, then the network, then either the error path or the
// work of a connected match, and last the flow and the scoreboard. While the connection check is
// on and the connection is not up, it returns before the pump, so the flow does not advance
// either.
void cNetGameSession::update(float frameTime) {
    ++m_updates;
    m_lastFrameTime = frameTime;
    cNetDebugConsole::get().update();
    cNetGameFlow& flow = GetNetGameFlow();
    // Remembered when the host's leave order came during a level load, where NetHostEndedGame does
    // not act at once. The flag is cleared first, so the end scores are entered once per order.
    if (m_hostEnded) {
        m_hostEnded = false;
        flow.enterEndScores();
    }
    if (m_connectionCheck && GetNetConnection().getStatus() != kNetConnectionUp) return;
    const std::uint32_t now = GetNetTimeMs();
    pumpNetwork(now, false, true);
    // An error found while a game over is already pending is left alone, so it does not cut into
    // an ending under way.
    if (m_netGame && m_netGame->error() && !flow.isGameOverPending()) {
        setLocalPlayerMode(2);
        flow.handleNetError(m_netGame->error());
        StartFade(0, 0.5f);
    } else if (isConnected() &&
               (flow.getState() == NET_GAME_STATE_GAME || flow.getState() == NET_GAME_STATE_END_SCORES)) {
        applyLocalPlayerMode();
        updateLocalSpawn();
        for (int i = 0; i < kPlayers; ++i) GetNetPlayerState(i).update(static_cast<std::int32_t>(GetNetTimeMs()));
        updateDeadInput();
        // inPlay() turns false as soon as a round or game over is pending, so objectives can no
        // longer progress after the deciding moment.
        if (m_localAvatar && flow.inPlay() && m_localAvatar->isAlive()) {
            const bool action = g_controllerInput.GetInput(0, ePE_ACTION) > 0.0f;
            const bool release = g_controllerInput.GetInput(0, ePE_ACTION_RELEASE) > 0.0f;
            GetNetLocalObjectives().update(frameTime, m_localAvatar->avatarPosition(), m_status.get(getLocalPlayerIndex()),
                                           action, release);
        }
        // The bomb and flag tables run during play alone, whereas player records, the vote and
        // voice go on through the end scores.
        if (flow.getState() == NET_GAME_STATE_GAME) {
            NetMenuScriptStep();
            if (gameType() == eGameSearchAndDestroy) m_bombTable.update(frameTime);
            if (gameType() == eGameCaptureTheFlag) {
                m_flagTable.update(frameTime);
                m_flagTable.present();
            }
        }
        m_vote.update(frameTime);
        selectVoiceTargets();
        logRemotePlayers();
    }
    flow.update();
    updateHeldScoreboard();
}

void cNetGameSession::updateHeldScoreboard() {
    // The scoreboard shows only while the first pad holds the key; only the
    // changes are recorded, so a held key does not fill the call record.
    const bool held = g_controllerInput.GetInputRaw(0, ePE_POPUP) > 0.0f;
    if (held == m_scoreboardShown) return;
    m_scoreboardShown = held;
    NetRecordCall(held ? eCallScoreboardShown : eCallOverlayHide, 0);
}

void cNetGameSession::logRemotePlayers() {
    // Once a second, where each remote player is shown.
    const std::uint32_t now = GetNetTimeMs();
    // Unsigned subtraction keeps this right when the millisecond clock wraps: a last time 500
    // before the wrap and a present time of 500 give 1000, and the log is due.
    if (now - m_remoteLogTime < 1000) return;
    m_remoteLogTime = now;
    const int self = getLocalPlayerIndex();
    for (int i = 0; i < kPlayers; ++i) {
        const cNetPlayerState& r = GetNetPlayerState(i);
        if (i == self || !(playerMask() & PlayerBit(i)) || !r.hasData) continue;
        // Where the soldier that shows the player stands, when one does.
        char shown[64] = "";
        if (GameEntity* e = m_avatars[i] ? m_avatars[i]->avatarEntity() : nullptr) {
            const RwV3d at = m_avatars[i]->avatarPosition();
            std::snprintf(shown, sizeof shown, ", soldier %u at %.1f,%.1f,%.1f", static_cast<unsigned>(e->GetHandle()),
                          static_cast<double>(at.x), static_cast<double>(at.y), static_cast<double>(at.z));
        }
        log("Player %d at %.1f,%.1f,%.1f heading %.1f%s", i, static_cast<double>(r.shownPosition.x),
            static_cast<double>(r.shownPosition.y), static_cast<double>(r.shownPosition.z),
            static_cast<double>(r.shownHeading), shown);
    }
}

// Chooses the players this console's voice is sent to. Each call filters the other players by mode
// and team and refreshes the distance table; the talk mask itself is chosen anew once more than
// kVoiceChoiceMs has passed, and until then the previous mask is sent along again.
void cNetGameSession::selectVoiceTargets() {
    const int self = getLocalPlayerIndex();
    const std::uint16_t players = playerMask();
    std::uint16_t candidates = otherPlayers();
    for (int i = 0; i < kPlayers; ++i) {
        if (!(candidates & PlayerBit(i))) continue;
        const bool hasAvatar = m_avatars[i] != nullptr;
        bool keep = true;
        // In mode 0 the partners are players who have an avatar; in any other mode they are those
        // without one, so the two groups are kept apart.
        if (m_currentMode != 0) {
            keep = !hasAvatar;
        } else if (gameType() == eGameDeathmatch) {
            keep = hasAvatar;
        } else {
            const int team = m_status.get(i);
            // With the local side 2, a player on 4 is dropped, while one still on 1 who has an
            // avatar stays. A local side of 1 drops everybody.
            const bool otherSide = (m_spawnTeam == 2 && team == 4) || (m_spawnTeam == 4 && team == 2);
            keep = hasAvatar && !otherSide && m_spawnTeam != 1;
        }
        if (!keep) candidates = static_cast<std::uint16_t>(candidates & ~PlayerBit(i));
    }
    if (!m_voiceChat) return;
    cVoiceChat& voice = *m_voiceChat;
    // leaveGame() stops the voice chat without destroying it, so it is started again here when the
    // next match is connected.
    if (!voice.running()) voice.start();
    voice.setSendState(voice.talkMask(), candidates);
    // Slots without an avatar stay at the origin. Two players who both lack one therefore come out
    // 0 apart, which ranks them as nearest to each other.
    RwV3d at[kPlayers] = {};
    for (int i = 0; i < kPlayers; ++i) {
        if (i == self && m_localAvatar)
            at[i] = m_localAvatar->avatarPosition();
        else if ((players & PlayerBit(i)) && m_avatars[i])
            at[i] = m_avatars[i]->avatarPosition();
    }
    float (&distance)[kPlayers][kPlayers] = voice.distances();
    // Fills both halves of the symmetric table, so it can be read in either index order; the
    // diagonal is left as it was.
    for (int a = 0; a < kPlayers; ++a)
        for (int b = 0; b < kPlayers; ++b)
            if (a != b) distance[a][b] = DistanceSquared(at[a], at[b]);
    const std::uint32_t now = GetNetTimeMs();
    if (now - m_voiceTargetTime <= static_cast<std::uint32_t>(kVoiceChoiceMs)) return;
    m_voiceTargetTime = now;
    std::uint16_t targets = 0;
    // Takes the nearest candidate in range, removes it from the set and repeats, stopping early
    // when none is left. The strict comparison gives a tie to the lower index. After the loop,
    // candidates holds those who were not chosen.
    for (int n = 0; n < kVoiceTargets; ++n) {
        int best = -1;
        for (int i = 0; i < kPlayers; ++i) {
            if (!(candidates & PlayerBit(i))) continue;
            const float d = distance[self][i];
            if (d < kVoiceRangeSquared && (best < 0 || d < distance[self][best])) best = i;
        }
        if (best < 0) break;
        candidates = static_cast<std::uint16_t>(candidates & ~PlayerBit(best));
        targets = static_cast<std::uint16_t>(targets | PlayerBit(best));
    }
    voice.setSendState(targets, candidates);
}

float cNetGameSession::voiceDistance(int a, int b) const {
    // The masks fold an index into 0..15, so 16 reads slot 0 and -1 reads slot 15. The result is
    // the squared distance, or 0 without voice chat.
    return m_voiceChat ? m_voiceChat->distances()[a & 15][b & 15] : 0.0f;
}

// Shuts the connection down but leaves the avatars and tables in place; leaveGame() clears those.
void cNetGameSession::disconnect() {
    if (!m_netGame) return;
    // Before the others' leaving touches the tables.
    GetNetGameFlow().logTablesOnce();
    cNetGameSessionManagement* sm = m_netGame->session();
    // Saved because the session may have no local index by the time leaveGame() has to find the
    // local player's record.
    if (sm && sm->hasLocalPlayerIndex()) m_indexAtDisconnect = sm->getLocalPlayerIndex();
    if (m_netGame->state() != eNetStateIdle && m_netGame->state() != eNetStateClosed) m_netGame->shutdown();
    m_hosting = false;
}

// A client needs both the join stage and the net game's state to say joined. Without the client
// role, the answer is whether the net game is hosting.
bool cNetGameSession::isConnected() const {
    if (!m_netGame) return false;
    if (!m_client) return m_netGame->state() == eNetStateHosting;
    const cNetGameSessionManagement* sm = m_netGame->session();
    return sm && sm->clientStage() == cNetGameSessionManagement::eJoined && m_netGame->state() == eNetStateJoined;
}

bool cNetGameSession::isHosting() const { return m_hosting; }

void cNetGameSession::quitGame() { GetNetGameFlow().endGame(); }

void cNetGameSession::destroyRemoteAvatars() {
    for (int i = 0; i < kPlayers; ++i) {
        if (m_avatars[i]) GetNetPlayerState(i).detachSoldier();
        cNetAvatar* live = m_avatars[i];
        cNetAvatar* dead = m_deadAvatars[i];
        // Both slots are emptied before destruction begins, so code reached from it cannot find
        // the avatar through them.
        m_avatars[i] = nullptr;
        m_deadAvatars[i] = nullptr;
        destroyAvatar(live);
        // Both slots can hold the same avatar, which must be destroyed once.
        if (dead != live) destroyAvatar(dead);
    }
}

void cNetGameSession::destroyAvatar(cNetAvatar* avatar) {
    // The mark stops a second destruction of an avatar that is already on its way out.
    if (!avatar || avatar->beingDestroyed) return;
    // The recording puppets are members of the session and did not come from the puppet maker, so
    // they must not be handed to it.
    for (const cNetRecordingPuppet& p : m_puppets)
        if (&p == avatar) return;
    avatar->beingDestroyed = true;
    if (m_puppetMaker) m_puppetMaker->destroyPuppet(avatar);
}

// Drops the references to an avatar that is going away, without destroying it: the local pointer,
// the live and dead slots and the records' spectators. A pointer missed here would dangle.
void cNetGameSession::forgetAvatar(cNetAvatar* avatar) {
    if (!avatar) return;
    if (avatar == m_localAvatar) setLocalAvatar(nullptr);
    for (int i = 0; i < kPlayers; ++i) {
        cNetPlayerState& record = GetNetPlayerState(i);
        if (m_avatars[i] == avatar) {
            if (record.spectator) record.detachSpectator();
            record.detachSoldier();
            m_avatars[i] = nullptr;
        }
        if (m_deadAvatars[i] == avatar) m_deadAvatars[i] = nullptr;
        // The spectator is held as another type, so dynamic_cast finds its cNetAvatar part before
        // the addresses are compared.
        if (record.spectator && dynamic_cast<cNetAvatar*>(record.spectator) == avatar) record.spectator = nullptr;
    }
}

// Returns the session to its state outside a match, clearing avatars, spawn sets, pickups, flags
// and spawn requests. The net game stays bound.
void cNetGameSession::leaveGame() {
    m_currentMode = 5;
    m_requestedMode = 3;
    m_followedPlayer = -1;
    cNetGameFlow& flow = GetNetGameFlow();
    flow.setState(NET_GAME_STATE_GUI);
    flow.setWaitingForHost(true);
    if (m_localAvatar) {
        const cNetGameSessionManagement* sm = m_netGame ? m_netGame->session() : nullptr;
        // After a disconnect the session may no longer know the local index, so the one saved by
        // disconnect() picks the record to detach.
        const int index = sm && sm->hasLocalPlayerIndex() ? sm->getLocalPlayerIndex() : m_indexAtDisconnect;
        GetNetPlayerState(index).detachAvatar();
        m_localAvatar = nullptr;
    }
    destroyRemoteAvatars();
    GetNetSpawnPoints().resetSets();
    GetNetPickupManager().clearAll();
    m_flagTable.reset();
    m_respawnRequested = m_spawnPending = m_spawnGranted = false;
    m_grantedSpawnPoint = 0;
    if (m_voiceChat && m_voiceChat->running()) m_voiceChat->stop();
}

// Takes the players out of the level and puts the flow back to loading, with the connection kept.
// Unlike leaveGame() it does not clear spawn sets, pickups or flags, and it leaves the voice chat
// running.
void cNetGameSession::restartLevel() {
    m_currentMode = 5;
    m_requestedMode = 3;
    m_followedPlayer = -1;
    cNetGameFlow& flow = GetNetGameFlow();
    flow.setState(NET_GAME_STATE_GUI);
    flow.clearGameStarted();
    if (m_localAvatar) {
        GetNetPlayerState(getLocalPlayerIndex()).detachAvatar();
        m_localAvatar = nullptr;
    }
    destroyRemoteAvatars();
    // Set after the avatars are gone. From here on a leave order from the host is remembered for
    // update() instead of acted on at once.
    flow.setState(NET_GAME_STATE_LOADING_LEVEL);
    flow.setWaitingForHost(true);
    // The host sends its settings, round number and side swap along, so that clients load the same
    // level with the same rules.
    if (m_hosting && m_messenger) {
        sNetFlowLoadLevel m;
        m.settings = flow.settings();
        m.roundNumber = flow.roundNumber();
        m.settingsChanged = flow.settingsChanged();
        m.sidesSwapped = flow.sidesSwapped();
        m_messenger->sendGuaranteedInOrder(&m, otherPlayers());
    }
    m_respawnRequested = m_spawnPending = m_spawnGranted = false;
    m_grantedSpawnPoint = 0;
}

void cNetGameSession::resetForPlay() {
    m_status.reset();
    NetRecordCall(eCallVoteUpdate, 0);
    const int self = getLocalPlayerIndex();
    for (int i = 0; i < kPlayers; ++i)
        if (i != self && (playerMask() & PlayerBit(i))) GetNetPlayerState(i).outOfRound = 0;
    m_spawnedThisRound = false;
    m_respawnRequested = m_spawnPending = m_spawnGranted = false;
    m_grantedSpawnPoint = 0;
    clearGameScores();
    m_vote.reset();
    m_bombTable.reset();
    m_flagTable.reset();
    GetNetLocalObjectives().reset();
    // Comes after the flag table's reset, so the flags are made in a cleared table.
    if (gameType() == eGameCaptureTheFlag) m_flagTable.createFlags();
}

// Player indices are reused, so the record, state sequence and spawn grants of the slot's previous
// player are dropped before the flow hears of the newcomer, who would otherwise inherit them.
void cNetGameSession::onPlayerJoined(int player) {
    if (!IsPlayerIndex(player)) return;
    GetNetPlayerState(player).reset();
    ClearPlayerStateSequence(player);
    GetNetSpawnGrants().forget(player);
    if (player != getLocalPlayerIndex()) GetNetGameFlow().notePlayedWithOthers();
    GetNetGameFlow().onPlayerJoined(player);
    char line[cNetDebugConsole::kLineChars + 1];
    std::snprintf(line, sizeof line, "Player Joined: #%d, %s", player, playerName(player));
    cNetDebugConsole::get().addLine(line, kPlayerLog);
    log("%s", line);
    if (m_messenger) {
        // The newcomer has missed what was announced earlier, so this console's spectating state
        // is sent to that player alone.
        sNetSpectate spectate;
        spectate.spectating = m_currentMode == 1 || m_currentMode == 3;
        m_messenger->sendGuaranteedInOrder(&spectate, PlayerBit(player));
        // The flow's waiting flag starts as true, so a host already past that point has to release
        // the late joiner itself.
        if (m_hosting && !GetNetGameFlow().isWaitingForHost()) {
            sNetFlowWaitForHost wait;
            wait.waiting = false;
            m_messenger->sendGuaranteedInOrder(&wait, PlayerBit(player));
        }
    }
}

// Order matters: flags are dropped while the avatar can still give its position, and the kill is
// recorded before removePlayerAvatar, which ends by clearing the player's scoring. The status is
// forgotten last.
void cNetGameSession::onPlayerRemoved(int player) {
    if (!IsPlayerIndex(player)) return;
    if (m_hosting && gameType() == eGameCaptureTheFlag) {
        cNetAvatar* avatar = m_avatars[player];
        m_flagTable.dropFlagsOf(player, avatar ? avatar->avatarPosition() : RwV3d{});
    }
    NetScoring::recordKill(player, player, false);
    removePlayerAvatar(player);
    char line[cNetDebugConsole::kLineChars + 1];
    std::snprintf(line, sizeof line, "Player Removed: #%d, %s", player, playerName(player));
    cNetDebugConsole::get().addLine(line, kPlayerLog);
    log("%s", line);
    consoleText("MW_GEN_LEAVE", playerName(player));
    m_status.forget(player);
}

void cNetGameSession::resetMessageTimes() { ClearPlayerStateSequences(); }

void cNetGameSession::removePlayerAvatar(int player) {
    if (!IsPlayerIndex(player)) return;
    if (m_avatars[player]) {
        cNetPlayerState& record = GetNetPlayerState(player);
        if (record.spectator) record.detachSpectator();
        record.detachSoldier();
        cNetAvatar* avatar = m_avatars[player];
        m_avatars[player] = nullptr;
        m_deadAvatars[player] = nullptr;
        destroyAvatar(avatar);
    }
    // Outside the block above, so the scoring is cleared even when the player had no avatar.
    NetScoring::clearPlayer(player);
}

int cNetGameSession::getLocalPlayerIndex() const {
    const cNetGameSessionManagement* sm = m_netGame ? m_netGame->session() : nullptr;
    // 0 is also a real player's index, so code that must tell the two apart asks
    // hasLocalPlayerIndex() first, as disconnect() does.
    return sm ? sm->getLocalPlayerIndex() : 0;
}

std::uint16_t cNetGameSession::playerMask() const {
    const cNetGameSessionManagement* sm = m_netGame ? m_netGame->session() : nullptr;
    return sm ? sm->players() : 0;
}

std::uint16_t cNetGameSession::otherPlayers() const {
    return static_cast<std::uint16_t>(playerMask() & ~PlayerBit(getLocalPlayerIndex()));
}

int cNetGameSession::getPlayerCount() const {
    int n = 0;
    // m & (m - 1) clears the lowest set bit, so the loop runs once per player: mask 11 goes to 10,
    // 8 and 0, which counts three.
    for (std::uint16_t m = playerMask(); m; m = static_cast<std::uint16_t>(m & (m - 1))) ++n;
    return n;
}

// For the local player allowDead has no effect. For a remote one the dead body is returned when no
// live avatar exists and its destruction has not begun.
cNetAvatar* cNetGameSession::getPlayerAvatar(int player, bool allowDead) const {
    if (player < 0 || player >= kPlayers) return nullptr;
    if (player == getLocalPlayerIndex()) return m_localAvatar;
    cNetAvatar* avatar = m_avatars[player];
    if (!avatar && allowDead && m_deadAvatars[player] && !m_deadAvatars[player]->beingDestroyed)
        return m_deadAvatars[player];
    return avatar;
}

int cNetGameSession::getPlayerIndexOfAvatar(const cNetAvatar* avatar) const {
    // Empty slots are null too, so without this test a null avatar would match the first of them.
    if (!avatar) return -1;
    if (avatar == m_localAvatar) return getLocalPlayerIndex();
    for (int i = 0; i < kPlayers; ++i)
        if (m_avatars[i] == avatar || m_deadAvatars[i] == avatar) return i;
    return -1;
}

void cNetGameSession::setLocalAvatar(cNetLocalAvatar* avatar) {
    cNetPlayerState& record = GetNetPlayerState(getLocalPlayerIndex());
    const cNetGameSessionManagement* sm = m_netGame ? m_netGame->session() : nullptr;
    const bool joining = m_client && !(sm && sm->clientStage() == cNetGameSessionManagement::eJoined);
    // A client that has not finished joining may not have its index yet, so just the pointer is
    // stored and no player record is touched.
    if (joining) {
        m_localAvatar = avatar;
        return;
    }
    // The old avatar is detached before the new one is attached, since both use the same record.
    if (m_localAvatar) record.detachAvatar();
    m_localAvatar = avatar;
    if (avatar) record.attachAvatar(avatar);
}

int cNetGameSession::gameType() const { return GetNetGameFlow().settings().gameType; }

void cNetGameSession::setGameType(int type) { GetNetGameFlow().setGameType(type); }

// Deathmatch has no sides, so every local player counts as team 4 there.
bool cNetGameSession::isLocalSideTeam4() const { return gameType() == eGameDeathmatch || m_spawnTeam == 4; }

// Text beyond the 1024-byte buffer is cut. Trailing newlines are stripped because the output
// formats add their own, so callers may pass a line with or without one.
void cNetGameSession::log(const char* format, ...) {
    char text[kLogBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '\n') text[--n] = '\0';
    if (m_netGame)
        HostLog("GAME EVENT: Time(%d): %s\n", static_cast<int>(GetNetTimeMs()), text);
    else
        HostLog("GAME EVENT: No Time: %s\n", text);
}

void cNetGameSession::requestPuppet(int player, int team) {
    if (!IsPlayerIndex(player) || player == getLocalPlayerIndex()) return;
    NetRecordCall(eCallPuppetRequest, player, team);
    respawnRemotePlayer(player, team, -1);
}

// Gives a remote player a new avatar: the live one is detached and moved to the dead slot, the
// body in that slot is released, and then a puppet is made and attached. The local player is
// refused, as that avatar comes through setLocalAvatar().
void cNetGameSession::respawnRemotePlayer(int player, int team, int weapon) {
    if (!IsPlayerIndex(player) || player == getLocalPlayerIndex()) return;
    cNetPlayerState& record = GetNetPlayerState(player);
    if (m_avatars[player]) {
        // A spectator on this body is detached and the view reset before the body it follows is
        // released.
        if (record.spectator) {
            record.detachSpectator();
            resetSpectatorView();
        }
        record.detachSoldier();
        m_deadAvatars[player] = m_avatars[player];
        m_avatars[player] = nullptr;
    }
    // The old body goes before the new one is made, unless another slot
    // still shows it.
    if (cNetAvatar* old = m_deadAvatars[player]) {
        bool shared = false;
        for (int i = 0; i < kPlayers; ++i) shared = shared || m_avatars[i] == old;
        m_deadAvatars[player] = nullptr;
        if (!shared) destroyAvatar(old);
    }
    if (m_puppetMaker) {
        cNetAvatar* made = m_puppetMaker->makePuppet(player, team, weapon);
        m_avatars[player] = made;
        // The cast also covers a null result from the maker. Then the slot stays empty and no
        // soldier is attached to the record.
        if (cNetStateSink* sink = dynamic_cast<cNetStateSink*>(made)) {
            record.attachSoldier(sink);
            sink->setMessenger(m_messenger.get());
        }
        return;
    }
    cNetRecordingPuppet& puppet = m_puppets[player];
    // Each slot's recording puppet is reused, so it is overwritten to clear the state and counts
    // of the previous life.
    puppet = cNetRecordingPuppet{};
    puppet.team = team;
    m_deadAvatars[player] = nullptr;
    m_avatars[player] = &puppet;
    record.attachSoldier(&puppet);
}

void cNetGameSession::consoleText(const char* key, const char* name) {
    char plain[kNetNameBytes];
    PlainName(plain, name);
    const std::string text = LocTextFormat1(key, plain);
    GetLevelShell().AddMessage(text.c_str(), 0, 0);
    log("%s\n", text.c_str());
}

void cNetGameSession::consoleText2(const char* key, const char* first, const char* second) {
    char a[kNetNameBytes];
    char b[kNetNameBytes];
    PlainName(a, first);
    PlainName(b, second);
    const std::string text = LocTextFormat2(key, a, b);
    GetLevelShell().AddMessage(text.c_str(), 0, 0);
    log("%s\n", text.c_str());
}

// Returns a buffer belonging to the player's slot, so names of two players can be used in one
// call; the next call for the same player rewrites it. An invalid index or a missing session gives
// an empty string.
const char* cNetGameSession::playerName(int player) const {
    if (!IsPlayerIndex(player) || !m_netGame || !m_netGame->session()) return "";
    char* out = m_playerNames[player];
    std::memcpy(out, m_netGame->session()->record(player).name, kNetNameBytes);
    // The name is copied as raw bytes and may lack a terminator, so the last byte is forced to
    // zero.
    out[kNetNameBytes - 1] = '\0';
    return out;
}

void cNetGameSession::setPlayerProfileName(const char* name) {
    std::snprintf(m_profileName, sizeof m_profileName, "%s", name ? name : "");
}

void cNetGameSession::addRoundScoresToGameScores() {
    NetScoring::addRoundIntoGame(GetNetGameFlow().sdObjectivesComplete());
}

void cNetGameSession::clearScores() {
    clearRoundScores();
    clearGameScores();
}

int cNetGameSession::rankInTeam(int player) const { return NetScoring::rankInTeam(player, m_status.get(player)); }

// Tells the other players about a grenade thrown here, by a guaranteed, ordered message because it
// is sent once. Without a messenger the throw is just logged.
void SendGrenadeThrown(const RwV3d& position, const RwV3d& velocity, bool throwMode, int weaponType) {
    cNetGameSession& session = GetNetGameSession();
    sNetGrenadeThrown m;
    m.px = position.x;
    m.py = position.y;
    m.pz = position.z;
    m.vx = velocity.x;
    m.vy = velocity.y;
    m.vz = velocity.z;
    m.throwMode = throwMode;
    m.weaponType = weaponType;
    if (session.messenger()) session.messenger()->sendGuaranteedInOrder(&m, session.otherPlayers());
    session.log("Local player threw a grenade\n");
}
