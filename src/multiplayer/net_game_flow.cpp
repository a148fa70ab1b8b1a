/*
 * Drives a networked match through loading, play and end scores, on the host and on the clients.
 * The host decides when a round or the game ends and tells the others; clients follow its messages
 * and take their next settings from load level or synchronise. An ending sets a pending flag and
 * usually fades into a step that enters the end scores, where update calls endStep until the
 * players may go on. Settings wait in m_next until applyNextSettings moves them into m_settings.
 * Messages that arrive in the wrong state are dropped, or remembered in flags that the next level
 * start reads.
 */
#include "multiplayer/net_game_flow.h"

#include "core/bit_stream.h"
#include "core/host_log.h"
#include "framework/run_state.h"
#include "multiplayer/net_game_calls.h"
#include "multiplayer/net_menu_services.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_load_keep_alive.h"
#include "multiplayer/pickups/net_pickup_manager.h"
#include "multiplayer/rules/net_scores.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_random.h"
#include "render/fade.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_messenger.h"
#include "tnet/net_time.h"
#include "tnet/player_mask.h"

namespace {

constexpr float kFadeSeconds = 0.5f;
constexpr float kEndWaitSeconds = 5.0f;
constexpr int kMapCycle = 8;  // the rotation cycles over maps 0..7

cNetGameSession& Session() { return GetNetGameSession(); }

// The fade takes a plain function pointer, which is why the steps below are free functions that
// find the flow again through GetNetGameFlow.
void FadeThen(void (*step)()) {
    SetFadeCallback(step, 1);
    StartFade(1, kFadeSeconds);
}

void FadeIn() { StartFade(0, kFadeSeconds); }

void HostRoundOver() { GetNetGameFlow().hostRoundOverStep(); }
void ClientRoundOver() { GetNetGameFlow().clientRoundOverStep(); }
void HostGameOver() { GetNetGameFlow().hostGameOverStep(); }
void ClientGameOver() { GetNetGameFlow().clientGameOverStep(); }

}  // namespace

cNetGameFlow& GetNetGameFlow() {
    // File scope: the one game flow that every area reaches through GetNetGameFlow.
    static cNetGameFlow flow;
    return flow;
}

bool IsHost() { return Session().isHosting(); }

// The answer is 1 either way; m_returnToFrontEnd makes a repeated call skip the ending that the
// first one started.
int GetFlowRoundScoreState() {
    cNetGameFlow& flow = GetNetGameFlow();
    if (flow.m_returnToFrontEnd) return 1;
    // The end of the game itself, as the menus' leave starts it: the flag
    // alone is read only between levels and would keep the player in a
    // match that has gone.
    flow.endGame();
    flow.m_returnToFrontEnd = true;
    return 1;
}

// Every member goes back to its default except the messenger, which is carried across the
// assignment so that sending still works afterwards.
void cNetGameFlow::reset() {
    cNetMessenger* messenger = m_messenger;
    *this = cNetGameFlow{};
    m_messenger = messenger;
    Session().clearScores();
    // Starting as true makes the host's first setWaitingForHost(false) a change, and a change is
    // what gets sent to the others.
    m_waitingForHost = true;
}

void cNetGameFlow::logSettings() const {
    HostLog("net: the round's settings: map %d, game type %d, time limit %d s, score limit %d\n",
            m_settings.mapIndex, m_settings.gameType, static_cast<int>(m_settings.timeLimit), m_settings.scoreLimit);
}

// Keeps the flow's map, the level number and the menus' copy in step. Level numbers run one above
// map indexes, so map 0 loads level 1.
void cNetGameFlow::setMap(int mapIndex) {
    m_settings.mapIndex = mapIndex;
    m_levelToLoad = mapIndex + 1;
    Session().menuSettings().mapIndex = mapIndex;
}

// Filling both copies means a later applySettings compares against the settings really in play.
void cNetGameFlow::installSettings(const sNetSessionSettings& settings) {
    m_settings = settings;
    m_next = settings;
}

// Queues settings for the next round; the current round keeps m_settings until applyNextSettings.
// With announce set, the running round is also ended through the host's round-over step.
void cNetGameFlow::applySettings(const sNetSessionSettings& settings, bool announce) {
    // Compared before m_next is overwritten. A new game type or map counts as a change, which
    // later clears the scores; a new time limit alone does not.
    m_settingsChanged = settings.gameType != m_next.gameType || settings.mapIndex != m_next.mapIndex;
    m_next = settings;
    // A nonzero word1 switches both limits off, because roundEndCheck reads 0 as no limit.
    if (m_next.word1) {
        m_next.timeLimit = 0;
        m_next.scoreLimit = 0;
    }
    if (announce) {
        m_roundOverPending = true;
        FadeThen(HostRoundOver);
    }
    m_chosenNextMap = settings.mapIndex;
}

// m_mapChanged is measured against the map in play, not the queued one. endStep later merges the
// choice into m_next.
void cNetGameFlow::setNextMap(int mapIndex) {
    m_chosenNextMap = mapIndex;
    m_mapChanged = mapIndex != m_settings.mapIndex;
}

void cNetGameFlow::applyNextSettings() {
    cNetGameSession& session = Session();
    // Needs the old settings, so it stands before the copy: the teams are set to 1 just when
    // balancing goes from off to on.
    if (m_next.teamBalancing && !m_settings.teamBalancing) {
        session.setRespawnTeam(1);
        session.setSpawnTeam(1);
    }
    m_settings = m_next;
    session.menuSettings() = m_settings;
    logSettings();
    setMap(m_settings.mapIndex);
    m_waitingForLoadDirective = false;
}

// Queues the settings in play again with the map that the rotation picks, replacing whatever
// m_next held. Next goes from 7 to 0 and previous from 0 to 7; map 8 lies outside the cycle and
// moves to 0 or 7 respectively.
void cNetGameFlow::chooseNextMap() {
    m_next = m_settings;
    const int map = m_settings.mapIndex;
    switch (m_settings.mapRotation) {
        case 1:
            m_next.mapIndex = map >= kMapCycle - 1 ? 0 : map + 1;
            break;
        case 2:
            m_next.mapIndex = map <= 0 ? kMapCycle - 1 : map - 1;
            break;
        case 3: {
            // Starting from the current map forces at least one draw, and the loop repeats until
            // the draw differs.
            int drawn = map;
            while (drawn == map) drawn = static_cast<int>(RpRandom() % kMapCycle);
            m_next.mapIndex = drawn;
            break;
        }
        default:
            break;
    }
}

// Sends the settings in play, not the queued ones, so applyNextSettings must have run before a new
// round is announced. An empty player mask sends nothing.
void cNetGameFlow::sendLoadLevel(std::uint16_t players) {
    if (!m_messenger || !players) return;
    sNetFlowLoadLevel m;
    m.settings = m_settings;
    m.roundNumber = m_roundNumber;
    m.settingsChanged = m_settingsChanged;
    m.sidesSwapped = m_sidesSwapped;
    m_messenger->sendGuaranteedInOrder(&m, players);
}

void cNetGameFlow::sendSyncTo(std::uint16_t players) {
    if (!m_messenger || !players) return;
    sNetFlowSynchronise m;
    m_messenger->sendGuaranteedInOrder(&m, players);
}

// Clearing m_gameStarted lets onLevelLoaded or enterGame run once more, and clearing m_endHandled
// lets update work again.
void cNetGameFlow::enterLoadingLevel() {
    m_state = NET_GAME_STATE_LOADING_LEVEL;
    m_gameStarted = false;
    m_endHandled = false;
    if (IsHost()) {
        sendLoadLevel(Session().otherPlayers());
        // Cleared after the send, since sendLoadLevel copies the flag and clients use it to decide
        // whether to clear their scores.
        m_settingsChanged = false;
    }
    cNetLoadKeepAlive::start();
}

// Common start of a round for a fresh level and a restart; the restart also has to put the level's
// pickups back.
void cNetGameFlow::startPlay(bool restart) {
    m_state = NET_GAME_STATE_GAME;
    m_elapsed = 0;
    Session().resetForPlay();
    if (restart) {
        NetRecordCall(eCallPickupsReset);
        GetNetPickupManager().restoreLevelPickups();
    }
    // Read after the resets, so the time they take is not counted as play by the first update.
    m_roundClock = GetNetTimeMs();
}

// Runs once per load. startPlay comes first because the client steps below show the end scores
// only when they find the state at GAME.
void cNetGameFlow::onLevelLoaded() {
    if (m_gameStarted) return;
    startPlay(false);
    cNetGameSession& session = Session();
    if (!IsHost()) {
        const cNetGame* game = session.netGame();
        // The game ended or failed while this client was loading, so it goes straight to the end
        // scores without a fade.
        if ((game && game->error()) || m_gameOverPending) {
            m_gameOverPending = true;
            clientGameOverStep();
            session.applyLocalPlayerMode();
        } else if (m_roundOverPending) {
            // The round ended during loading. This call moves GAME to END_SCORES and starts the
            // wait for a load directive; the second call, after the join message, finds END_SCORES
            // and just sets the waiting flags again.
            clientRoundOverStep();
            sNetFlowJoinGame join;
            if (m_messenger) m_messenger->sendGuaranteedInOrder(&join, PlayerBit(0));
            clientRoundOverStep();
        } else {
            // A client that starts normally asks for the state of the running round and gets its
            // spawn choice once the answer has been read.
            sNetFlowSyncRequest request;
            if (m_messenger) m_messenger->sendGuaranteedInOrder(&request, PlayerBit(0));
        }
    } else {
        // Collects the requests that onSyncRequest parked while the host was loading, so one
        // message answers them all. Each flag is cleared as it is taken to avoid a second answer.
        std::uint16_t pending = 0;
        for (int i = 0; i < 16; ++i) {
            if (m_syncPending[i]) pending = static_cast<std::uint16_t>(pending | PlayerBit(i));
            m_syncPending[i] = false;
        }
        sendSyncTo(pending);
        chooseNextMap();
        showSpawnChoice();
    }
    cNetLoadKeepAlive::stop();
    m_gameStarted = true;
}

// The counterpart of onLevelLoaded for a restart in place. It restores the pickups, and an ending
// that is already pending goes through a fade instead of running its step at once.
void cNetGameFlow::enterGame() {
    if (m_gameStarted) return;
    startPlay(true);
    if (IsHost()) {
        std::uint16_t pending = 0;
        for (int i = 0; i < 16; ++i) {
            if (m_syncPending[i]) pending = static_cast<std::uint16_t>(pending | PlayerBit(i));
            m_syncPending[i] = false;
        }
        sendSyncTo(pending);
        chooseNextMap();
        showSpawnChoice();
    } else if (m_gameOverPending) {
        FadeThen(ClientGameOver);
    } else if (m_roundOverPending) {
        FadeThen(ClientRoundOver);
    } else {
        sNetFlowSyncRequest request;
        if (m_messenger) m_messenger->sendGuaranteedInOrder(&request, PlayerBit(0));
    }
    m_gameStarted = true;
}

// Blocks a client until load level or synchronise clears the waiting flag. The loop pumps the
// network itself because the directive has to arrive while this call is running.
void cNetGameFlow::waitForLoadDirective() {
    cNetGameFlow& flow = GetNetGameFlow();
    cNetGameSession& session = Session();
    if (IsHost()) return;
    for (;;) {
        const cNetGame* game = session.netGame();
        // Losing the joined state also ends the wait, and then the flag is still set and the
        // queued settings are not applied.
        if (!flow.m_waitingForLoadDirective || !game || game->state() != eNetStateJoined) break;
        session.pumpNetwork(GetNetTimeMs(), true, true);
        // One vertical blank a pass, so time moves and the library's
        // time-outs can end the wait.
        ClockSourceWaitVBlank();
    }
    if (!flow.m_waitingForLoadDirective) flow.applyNextSettings();
}

// During the end scores nothing is sent; the player gets the next load level message with everyone
// else in enterLoadingLevel.
void cNetGameFlow::onPlayerJoined(int player) {
    if (!IsPlayerIndex(player)) return;
    if (m_state == NET_GAME_STATE_GAME || m_state == NET_GAME_STATE_LOADING_LEVEL) sendLoadLevel(PlayerBit(player));
}

// Refused while an ending is pending, since the settings in play are then about to be replaced.
void cNetGameFlow::onJoinGame(int player) {
    if (!IsPlayerIndex(player) || m_roundOverPending || m_gameOverPending) return;
    if (m_state != NET_GAME_STATE_GAME && m_state != NET_GAME_STATE_LOADING_LEVEL) return;
    sendLoadLevel(PlayerBit(player));
}

// Outside GAME there is no running round to describe, so the request is parked until the host's
// next level start.
void cNetGameFlow::onSyncRequest(int player) {
    if (!IsPlayerIndex(player)) return;
    if (m_state == NET_GAME_STATE_GAME)
        sendSyncTo(PlayerBit(player));
    else
        m_syncPending[player] = true;
}

bool cNetGameFlow::isSyncPending(int player) const { return IsPlayerIndex(player) && m_syncPending[player]; }

// Puts nothing into play yet: the settings wait in m_next. Clearing the flag releases
// waitForLoadDirective and the client's part of endStep.
void cNetGameFlow::onLoadLevel(const sNetFlowLoadLevel& m) {
    m_next = m.settings;
    m_roundNumber = m.roundNumber;
    m_settingsChanged = m.settingsChanged;
    m_sidesSwapped = m.sidesSwapped;
    m_waitingForLoadDirective = false;
}

// The order here is the message's layout. readSynchronise takes the parts in the same order, so a
// field added here must be added there at the same place.
void cNetGameFlow::writeSynchronise(cBitStream& s) const {
    cNetGameSession& session = Session();
    PackNetSettings(s, m_settings);
    s.WriteBits(static_cast<std::uint32_t>(m_roundNumber), BitWidth(kNetRoundNumberMax));
    s.WriteFloat(m_elapsed);
    s.WriteBool(m_sidesSwapped);
    s.WriteBool(m_waitingForHost);
    GetNetPickupManager().packAll(s);
    session.bombTable().packAll(s);
    session.status().packAll(s);
    session.flagTable().packAll(s);
    session.roundScores().packTable(s);
    session.gameScores().packTable(s);
}

// Works in two passes: everything is read and checked first, and the flow and its tables change
// only after the last check. A refused message therefore leaves the round as it was.
bool cNetGameFlow::readSynchronise(cBitStream& s) {
    if (m_state != NET_GAME_STATE_GAME) return false;
    sNetSessionSettings incoming;
    if (!UnpackNetSettings(s, incoming)) return false;
    const int round = static_cast<int>(s.ReadBits(BitWidth(kNetRoundNumberMax)));
    float elapsed = s.ReadFloat();
    const bool swapped = s.ReadBool();
    const bool waiting = s.ReadBool();
    if (s.Overflowed() || !ClampNetTime(elapsed)) return false;
    cNetGameSession& session = Session();
    // Everything after is read aside first, so a bad entry drops it all.
    // File scope: the reader's scratch tables, one synchronise at a time.
    static cNetPickupManager::Slot pickups[kNetPickupSlots];
    static cNetBombStateTable::Record sites[cNetBombStateTable::kSites];
    static cNetFlagStateTable::Record flags[cNetFlagStateTable::kFlags];
    static cNetScores round0, game0;
    if (!cNetPickupManager::unpackAll(s, pickups) || !cNetBombStateTable::unpackAll(s, sites)) return false;
    // The status table is checked by walking its 16 entries of three team bits and one more bit.
    // Its position is kept so the real read can come back to it.
    const std::uint32_t statusAt = s.Position();
    for (int i = 0; i < 16; ++i) {
        const int team = static_cast<int>(s.ReadBits(3));
        s.ReadBits(1);
        if (!IsNetTeam(team)) return false;
    }
    if (!cNetFlagStateTable::unpackAll(s, flags)) return false;
    round0.unpackTable(s);
    game0.unpackTable(s);
    if (s.Overflowed()) return false;
    // The end of the message, to which the position returns after the status table has been read
    // again.
    const std::uint32_t endAt = s.Position();
    m_roundNumber = round;
    m_elapsed = elapsed;
    // Only the end of the wait is taken over; a true value leaves the receiver's own flag as it
    // is.
    if (!waiting) setWaitingForHost(false);
    bool change = false;
    // Compared before m_settings is overwritten. A new game type clears the old scores, and the
    // tables from the message are filled in further down.
    if (incoming.gameType != m_settings.gameType) {
        session.clearScores();
        change = true;
    }
    if (incoming.mapIndex != m_settings.mapIndex || swapped != m_sidesSwapped) change = true;
    m_settings = incoming;
    logSettings();
    m_sidesSwapped = swapped;
    setMap(m_settings.mapIndex);
    m_waitingForLoadDirective = false;
    GetNetPickupManager().applyUnpacked(pickups);
    session.bombTable().applyUnpacked(sites);
    // Goes back for the status entries now that the whole message has passed, then jumps past the
    // flags and scores already read aside.
    s.SetPosition(statusAt);
    session.status().unpackAll(s);
    s.SetPosition(endAt);
    session.flagTable().applyUnpacked(flags);
    // The cast assigns through the cNetScores base, so only that part of each table is replaced.
    static_cast<cNetScores&>(session.roundScores()) = round0;
    static_cast<cNetScores&>(session.gameScores()) = game0;
    // Another game type, map or side means the loaded level no longer fits and must be left;
    // otherwise the player can choose a spawn at once.
    if (change)
        levelChange();
    else
        showSpawnChoice();
    return true;
}

// Leaves the level without a round or game ending. With neither pending, endStep does nothing
// while the run winds down.
void cNetGameFlow::levelChange() {
    m_levelChangePending = true;
    m_state = NET_GAME_STATE_END_SCORES;
    RunState |= eRunQuit;
}

void cNetGameFlow::setWaitingForHost(bool waiting) {
    // Only the change from waiting to not waiting is announced, and only by the host, so repeated
    // calls send nothing.
    if (m_waitingForHost && !waiting && IsHost() && m_messenger) {
        sNetFlowWaitForHost m;
        m.waiting = false;
        m_messenger->sendGuaranteedInOrder(&m, Session().otherPlayers());
    }
    m_waitingForHost = waiting;
}

// Without a time limit the result is 0 as well, so 0 alone does not mean that the time has run
// out.
float cNetGameFlow::getRoundTimeLeft() const {
    const float left = m_settings.timeLimit - m_elapsed;
    return left > 0 ? left : 0;
}

// Called over and over; m_endHandled stops it once the way out has been chosen, until the next
// level load.
void cNetGameFlow::update() {
    if (m_endHandled) return;
    if (m_state == NET_GAME_STATE_END_SCORES) {
        endStep();
        return;
    }
    if (m_state != NET_GAME_STATE_GAME) return;
    const std::uint32_t now = GetNetTimeMs();
    // Unsigned subtraction gives the right step even when the millisecond clock wraps. A step of
    // 20 ms adds 0.02 s.
    const float seconds = static_cast<float>(now - m_roundClock) * 0.001f;
    m_roundClock = now;
    // Without a time limit the elapsed time stands still, though the respawn countdown further
    // down keeps running.
    if (m_settings.timeLimit > 0) m_elapsed += seconds;
    if (IsHost()) roundEndCheck();
    m_respawnCountdown -= seconds;
    if (m_respawnCountdown < 0) m_respawnCountdown = 0;
}

void cNetGameFlow::roundEndCheck() {
    // The pending flags stay set while the fade runs, so one ending cannot add the round's scores
    // to the game's twice.
    if (m_roundOverPending || m_gameOverPending || m_levelChangePending) return;
    cNetGameSession& session = Session();
    // Time must pass the limit while a score need only reach it: with 300 s the round goes on at
    // exactly 300, but with a limit of 20 a score of 20 ends it.
    bool ends = m_settings.timeLimit > 0 && m_elapsed > m_settings.timeLimit;
    const int limit = m_settings.scoreLimit;
    switch (m_settings.gameType) {
        case eGameDeathmatch:
            if (limit > 0) {
                int best = 0;
                for (int i = 0; i < 16; ++i)
                    if (session.roundScore(i) > best) best = session.roundScore(i);
                ends = ends || best >= limit;
            }
            break;
        case eGameTeamDeathmatch:
        case eGameCaptureTheFlag:
            if (limit > 0) ends = ends || session.teamRoundScore(2) >= limit || session.teamRoundScore(4) >= limit;
            break;
        // Completed objectives end this type; the score limit plays no part in it. Supremacy falls
        // to the default and ends on time alone.
        case eGameSearchAndDestroy:
            ends = ends || m_sdObjectivesComplete;
            break;
        default:
            break;
    }
    if (!ends) return;
    session.addRoundScoresToGameScores();
    ++m_roundNumber;
    // The round number's field is checked against 999, so the round after 999 is 0.
    if (m_roundNumber > kNetRoundNumberMax) m_roundNumber = 0;
    m_roundOverPending = true;
    FadeThen(HostRoundOver);
}

// Runs as the fade's callback. It shows the end scores here, tells the other players and clears
// both confirmations, so that endStep waits for fresh ones.
void cNetGameFlow::hostRoundOverStep() {
    cNetGameSession& session = Session();
    m_state = NET_GAME_STATE_END_SCORES;
    session.setLocalPlayerMode(2);
    sNetFlowRoundOver m;
    if (m_messenger) m_messenger->sendGuaranteedInOrder(&m, session.otherPlayers());
    m_spawnChoiceConfirmed = false;
    m_endScoresAcknowledged = false;
    NetRecordCall(eCallOverlayRoundEnd);
    // Records whether the queued map already differs; m_mapChanged starts out equal but follows
    // later picks through setNextMap.
    m_nextMapDiffers = m_next.mapIndex != m_settings.mapIndex;
    m_chosenNextMap = m_next.mapIndex;
    m_mapChanged = m_nextMapDiffers;
    FadeIn();
}

// While a level is loading the message is just remembered, and the level start acts on the flag.
void cNetGameFlow::onRoundOver() {
    if (m_roundOverPending) return;
    if (m_state == NET_GAME_STATE_GAME) FadeThen(ClientRoundOver);
    m_roundOverPending = true;
}

void cNetGameFlow::clientRoundOverStep() {
    m_waitingForLoadDirective = true;
    m_spawnChoiceConfirmed = false;
    m_endScoresAcknowledged = false;
    // The overlay and the mode change happen once, on leaving GAME; the flags above are set on
    // every call.
    if (m_state == NET_GAME_STATE_GAME) {
        m_state = NET_GAME_STATE_END_SCORES;
        Session().setLocalPlayerMode(2);
        NetRecordCall(eCallOverlayRoundEnd);
        FadeIn();
    }
}

// The host fades into the step that tells the others. A client ends the game for itself and sends
// no message from here.
void cNetGameFlow::endGame() {
    if (IsHost()) {
        if (m_gameOverPending) return;
        m_gameOverPending = true;
        FadeThen(HostGameOver);
        return;
    }
    onGameOver();
}

void cNetGameFlow::onGameOver() {
    if (m_gameOverPending) return;
    m_gameOverPending = true;
    // From GAME the end scores still need a fade; when they are already up the step runs directly.
    // In another state the flag waits for the next level start.
    if (m_state == NET_GAME_STATE_GAME)
        FadeThen(ClientGameOver);
    else if (m_state == NET_GAME_STATE_END_SCORES)
        clientGameOverStep();
}

// The session is left open here so the game-over message can still go out; endStep disconnects
// later.
void cNetGameFlow::hostGameOverStep() {
    cNetGameSession& session = Session();
    logTablesOnce();
    m_state = NET_GAME_STATE_END_SCORES;
    session.setLocalPlayerMode(2);
    sNetFlowGameOver m;
    if (m_messenger) m_messenger->sendGuaranteedInOrder(&m, session.otherPlayers());
    m_spawnChoiceConfirmed = false;
    m_endScoresAcknowledged = false;
    NetRecordCall(eCallOverlayGameEnd);
    FadeIn();
}

void cNetGameFlow::clientGameOverStep() {
    logTablesOnce();
    // The end scores are already showing, so no second overlay opens and the confirmation is set
    // for the player, letting endStep go on.
    if (m_state == NET_GAME_STATE_END_SCORES) {
        m_spawnChoiceConfirmed = true;
        return;
    }
    m_state = NET_GAME_STATE_END_SCORES;
    Session().setLocalPlayerMode(2);
    NetRecordCall(eCallOverlayGameEnd);
    FadeIn();
}

// Restarts the same level. The round scores are cleared here, behind the fade, so they remain
// readable while the end scores are up.
void cNetGameFlow::RestartCallback() {
    cNetGameFlow& flow = GetNetGameFlow();
    NetRecordCall(eCallOverlayHide);
    Session().clearRoundScores();
    flow.m_sdObjectivesComplete = false;
    RunState |= eRunLevelRestart;
}

// Does the same clean-up but quits the level's run instead of restarting it.
void cNetGameFlow::NewLevelCallback() {
    cNetGameFlow& flow = GetNetGameFlow();
    NetRecordCall(eCallOverlayHide);
    Session().clearRoundScores();
    flow.m_sdObjectivesComplete = false;
    RunState |= eRunQuit;
}

// The wait behind the end scores, entered from update. A pending game over outranks a pending
// round over; with neither there is nothing to do.
void cNetGameFlow::endStep() {
    cNetGameSession& session = Session();
    const bool host = IsHost();
    if (m_roundOverPending && !m_gameOverPending) {
        void (*callback)() = NewLevelCallback;
        if (host) {
            if (!m_spawnChoiceConfirmed && !m_endScoresAcknowledged) return;
            // A map picked during the end scores goes through applySettings and so counts as
            // changed settings, which clears the scores below.
            if (m_chosenNextMap != m_next.mapIndex) {
                sNetSessionSettings next = m_next;
                next.mapIndex = m_chosenNextMap;
                applySettings(next, false);
            }
            m_roundOverPending = false;
            m_elapsed = 0;
            // Must come before clearScores and the fade's callback, because it weighs the teams by
            // the scores of the round just played.
            teamBalance();
            if (m_settingsChanged) {
                session.clearScores();
                applyNextSettings();
                if (m_mapChanged && (!m_endScoresAcknowledged || m_nextMapDiffers)) setMap(m_chosenNextMap);
            } else if (!m_mapChanged || (m_endScoresAcknowledged && !m_nextMapDiffers)) {
                applyNextSettings();
                // The map stays, so a restart in place is enough.
                callback = RestartCallback;
            } else {
                applyNextSettings();
            }
            if (cNetGame* game = session.netGame())
                game->setGameParameters(static_cast<std::uint8_t>(m_settings.mapIndex),
                                        static_cast<std::uint8_t>(m_settings.gameType),
                                        static_cast<std::uint8_t>(m_settings.word1),
                                        static_cast<std::uint8_t>(m_settings.teamBalancing),
                                        static_cast<std::uint8_t>(m_settings.friendlyFire));
            NetRecordCall(eCallServerReport, m_settings.mapIndex, m_settings.gameType);
            // Set before the fade starts, so update does not enter this step again while the
            // screen is fading.
            m_endHandled = true;
            FadeThen(callback);
            // Flips after every round, so with swapping on the sides are exchanged in one round
            // and back in the one after.
            if (m_settings.swapSides) m_sidesSwapped = !m_sidesSwapped;
        } else {
            // The host's load level message has to arrive first, since m_next is not filled until
            // then.
            if (m_waitingForLoadDirective) return;
            m_roundOverPending = false;
            m_elapsed = 0;
            teamBalance();
            // Worked out before applyNextSettings, after which the two map indexes would be equal.
            const bool same = !m_settingsChanged && m_next.mapIndex == m_settings.mapIndex;
            if (m_settingsChanged) session.clearScores();
            applyNextSettings();
            m_settingsChanged = false;
            m_endHandled = true;
            FadeThen(same ? RestartCallback : NewLevelCallback);
        }
        return;
    }
    if (!m_gameOverPending) return;
    if (host) {
        const std::uint32_t now = GetNetTimeMs();
        // The wait starts on the first pass after the game is over, so time spent before it does
        // not count.
        if (!m_endWaitStarted) {
            m_endWaitStarted = true;
            m_endWait = 0;
            m_endWaitClock = now;
        }
        m_endWait += static_cast<float>(now - m_endWaitClock) * 0.001f;
        m_endWaitClock = now;
        const cNetGame* game = session.netGame();
        const bool hosting = game && game->state() == eNetStateHosting;
        const bool alone = session.otherPlayers() == 0;
        // Closes the session once, after five seconds, or sooner when it is no longer hosting or
        // nobody else is left.
        if (!m_disconnectDone && (m_endWait >= kEndWaitSeconds || !hosting || alone)) {
            m_disconnectDone = true;
            NetQueryOverlay();
            session.disconnect();
        }
        // Both are needed: the session must be closed and the player must have confirmed the end
        // scores.
        if (m_disconnectDone && m_spawnChoiceConfirmed) {
            m_endHandled = true;
            FadeThen(NewLevelCallback);
        }
    } else {
        // A client drops the session without a wait but keeps the end scores up until they are
        // confirmed.
        if (!m_spawnChoiceConfirmed) {
            session.disconnect();
            return;
        }
        m_endHandled = true;
        FadeThen(NewLevelCallback);
    }
}

// Without other players it returns before setting the flag, so a later call can still log the
// tables.
void cNetGameFlow::logTablesOnce() {
    if (m_tablesLogged || !m_playedWithOthers) return;
    m_tablesLogged = true;
    NetScoring::logTables();
}

// Decides for the local player alone and moves nobody else. Deathmatch has no teams to even out.
void cNetGameFlow::teamBalance() {
    cNetGameSession& session = Session();
    if (m_settings.gameType == eGameDeathmatch) return;
    cNetPlayerStatus& status = session.status();
    const int count2 = status.countTeam(2);
    const int count4 = status.countTeam(4);
    const int score2 = session.teamRoundScore(2);
    const int score4 = session.teamRoundScore(4);
    const int self = session.getLocalPlayerIndex();
    const int rank = session.rankInTeam(self);
    const int team = status.get(self);
    // Positive when team 4 is larger. Three against four gives 1 and changes nothing; a move needs
    // a difference of at least two.
    const int diff = count4 - count2;
    int moveTo = 0;
    if (diff >= 2 && team == 4) {
        if ((score2 < score4 && rank < diff) || (score2 >= score4 && count4 < rank + diff)) moveTo = 2;
    } else if (diff <= -2 && team == 2) {
        if ((score4 < score2 && rank < -diff) || (score4 >= score2 && count4 < rank - diff)) moveTo = 4;
    }
    // Stored as the team for the coming spawns; the status table is not changed here.
    if (moveTo) {
        session.setRespawnTeam(moveTo);
        session.setSpawnTeam(moveTo);
    }
}

// Ends the game at once, without a fade. An ending already pending wins, so a further error does
// not replace the first one's text.
void cNetGameFlow::handleNetError(int error) {
    if (m_gameOverPending) return;
    logTablesOnce();
    m_endScoresAcknowledged = false;
    m_gameOverPending = true;
    // Marks the session as closed, so the host's part of endStep skips its five-second wait and
    // just needs the confirmation.
    m_disconnectDone = true;
    m_state = NET_GAME_STATE_END_SCORES;
    Session().disconnect();
    m_spawnChoiceConfirmed = false;
    m_errorText = error == 6   ? "Ran out of memory in packet engine"
                  : error == 7 ? "Session over or network disconnected"
                               : "Network error";
    NetRecordCall(eCallErrorScreen, error);
    HostLog("net: error %d: %s\n", error, m_errorText);
    if (const auto show = GetNetMenuServices().showError) show(m_errorText);
}

// Shows the kicked scoreboard and marks the game as over, which leaves the rest to endStep. No
// message is sent to the others.
void cNetGameFlow::enterEndScores() {
    m_state = NET_GAME_STATE_END_SCORES;
    Session().setLocalPlayerMode(2);
    m_spawnChoiceConfirmed = false;
    m_endScoresAcknowledged = false;
    NetRecordCall(eCallOverlayKicked);
    m_gameOverPending = true;
}

// Opens the first of up to two choices. The team choice is skipped when balancing picks the team
// or in deathmatch, where everyone is given team 2.
void cNetGameFlow::showSpawnChoice() {
    cNetGameSession& session = Session();
    m_weaponChoiceShown = false;
    m_teamChoiceShown = false;
    if (m_settings.gameType == eGameDeathmatch) {
        session.setRespawnTeam(2);
        session.setSpawnTeam(2);
    }
    if (m_settings.teamBalancing || m_settings.gameType == eGameDeathmatch) {
        m_weaponChoiceShown = true;
        NetRecordCall(eCallOverlayWeaponChoice);
    } else {
        m_teamChoiceShown = true;
        NetRecordCall(eCallOverlayTeamChoice);
    }
}

// One call moves one step: from team to weapon, then from weapon to play with the overlay hidden.
// The confirmation is stored even when no choice is open, and that is how it reaches the waits in
// endStep.
void cNetGameFlow::advanceSpawnChoice(bool confirmed) {
    m_spawnChoiceConfirmed = confirmed;
    if (m_teamChoiceShown) {
        m_teamChoiceShown = false;
        m_weaponChoiceShown = true;
        NetRecordCall(eCallOverlayWeaponChoice);
    } else if (m_weaponChoiceShown) {
        m_weaponChoiceShown = false;
        NetRecordCall(eCallOverlayHide);
        Session().setLocalPlayerMode(1);
    }
}
