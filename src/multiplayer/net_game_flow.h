#pragma once
// The host-driven state machine of a networked game: which level loads with
// which settings, when play starts, when a round or the game ends, how a
// late joiner catches up, and what a failed connection does. The host
// decides; clients follow its messages.

#include "multiplayer/net_flow_messages.h"

#include <cstdint>

class cBitStream;
class cNetMessenger;

enum eNetFlowState : int {
    NET_GAME_STATE_GUI = 0,
    NET_GAME_STATE_GAME = 1,
    NET_GAME_STATE_LOADING_LEVEL = 2,
    NET_GAME_STATE_END_SCORES = 3,
};

class cNetGameFlow {
public:
    // The old names the game main reads.
    enum State { eIdle = 0, ePlaying = 1, eLoadingLevel = 2, eEndScores = 3 };

    // Level life cycle.
    void enterLoadingLevel();
    void onLevelLoaded();
    void enterGame();
    // Client, before it loads a level: pumps the network until the host's
    // load directive came or the connection ended.
    static void waitForLoadDirective();

    void reset();
    void setMessenger(cNetMessenger* messenger) { m_messenger = messenger; }
    int getState() const { return m_state; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    void update();
    void handleNetError(int error);
    void enterEndScores();
    void endGame();
    void onPlayerJoined(int player);
    void setWaitingForHost(bool waiting);
    bool isWaitingForHost() const { return m_waitingForHost; }
    void showSpawnChoice();
    void advanceSpawnChoice(bool confirmed);
    void setMap(int mapIndex);
    void applySettings(const sNetSessionSettings& settings, bool announce);
    void setNextMap(int mapIndex);
    // The end screens were seen (a host's countdown ran out, or continue).
    void setEndScoresAcknowledged() { m_endScoresAcknowledged = true; }
    bool endScoresAcknowledged() const { return m_endScoresAcknowledged; }
    void setSdObjectivesComplete() { m_sdObjectivesComplete = true; }
    bool sdObjectivesComplete() const { return m_sdObjectivesComplete; }
    float getRoundTimeLeft() const;
    float getElapsedTime() const { return m_elapsed; }
    // The menus' debug shortcut (the round's clock set past its limit).
    void setElapsedTime(float seconds) { m_elapsed = seconds; }
    float getRespawnCountdown() const { return m_respawnCountdown; }
    bool isRespawnCountdownRunning() const { return m_respawnCountdown > 0; }
    void setRespawnCountdown(float seconds) { m_respawnCountdown = seconds; }

    // Messages from the table.
    void onLoadLevel(const sNetFlowLoadLevel& m);
    void onJoinGame(int player);
    void onSyncRequest(int player);
    // Reads and applies message 15 (in GAME only); false drops it.
    bool readSynchronise(cBitStream& s);
    void writeSynchronise(cBitStream& s) const;
    void onRoundOver();
    void onGameOver();

    // Host, at game start: the settings in force.
    void installSettings(const sNetSessionSettings& settings);
    void chooseNextMap();
    // A level restart: play has to be entered again.
    void clearGameStarted() {
        m_gameStarted = false;
        m_endHandled = false;
    }
    void setWaitingForLoadDirective(bool waiting) { m_waitingForLoadDirective = waiting; }

    const sNetSessionSettings& settings() const { return m_settings; }
    void setGameType(int type) { m_settings.gameType = type; }
    const sNetSessionSettings& nextSettings() const { return m_next; }
    int roundNumber() const { return m_roundNumber; }
    void setRoundNumber(int n) { m_roundNumber = n; }
    bool isRoundOverPending() const { return m_roundOverPending; }
    bool isGameOverPending() const { return m_gameOverPending; }
    bool inPlay() const { return m_state == NET_GAME_STATE_GAME && !m_roundOverPending && !m_gameOverPending; }
    bool isGameStarted() const { return m_gameStarted; }
    bool isEndHandled() const { return m_endHandled; }
    // Another console took part in this game.
    void notePlayedWithOthers() { m_playedWithOthers = true; }
    // A game played with others ends with both score tables in the log,
    // once, however it ends (game over, a quit, a lost session).
    void logTablesOnce();
    bool isWaitingForLoadDirective() const { return m_waitingForLoadDirective; }
    bool isLevelChangePending() const { return m_levelChangePending; }
    bool isSyncPending(int player) const;
    bool sidesSwapped() const { return m_sidesSwapped; }
    void setSidesSwapped(bool swapped) { m_sidesSwapped = swapped; }
    bool settingsChanged() const { return m_settingsChanged; }
    // The end-of-game error text the error screen shows.
    const char* errorText() const { return m_errorText; }
    int levelToLoad() const { return m_levelToLoad; }

    // The fade callbacks' steps (public so the fades can reach them).
    void hostRoundOverStep();
    void clientRoundOverStep();
    void hostGameOverStep();
    void clientGameOverStep();
    static void RestartCallback();
    static void NewLevelCallback();
    void teamBalance();
    // The line a log reader (and a pad script) sees a round's settings by.
    void logSettings() const;

    // Set when the game main is to return to the front end.
    bool m_returnToFrontEnd = false;
    int m_companion = 0;

private:
    void roundEndCheck();
    void endStep();
    void applyNextSettings();
    void sendSyncTo(std::uint16_t players);
    void sendLoadLevel(std::uint16_t players);
    void levelChange();
    void startPlay(bool restart);

    cNetMessenger* m_messenger = nullptr;
    int m_state = NET_GAME_STATE_GUI;
    sNetSessionSettings m_settings;
    bool m_settingsChanged = false;
    sNetSessionSettings m_next;
    bool m_syncPending[16] = {};
    int m_roundNumber = 0;
    bool m_waitingForLoadDirective = false;
    bool m_levelChangePending = false;
    float m_elapsed = 0;
    bool m_roundOverPending = false;
    bool m_gameOverPending = false;
    float m_endWait = 0;
    std::uint32_t m_endWaitClock = 0;
    bool m_endWaitStarted = false;
    std::uint32_t m_roundClock = 0;
    bool m_gameStarted = false;
    bool m_endHandled = false;
    bool m_tablesLogged = false;
    bool m_playedWithOthers = false;
    bool m_spawnChoiceConfirmed = false;
    bool m_endScoresAcknowledged = false;
    bool m_sdObjectivesComplete = false;
    bool m_mapChanged = false;
    int m_chosenNextMap = 0;
    bool m_nextMapDiffers = false;
    bool m_disconnectDone = false;
    bool m_weaponChoiceShown = false;
    bool m_teamChoiceShown = false;
    bool m_sidesSwapped = false;
    float m_respawnCountdown = 0;
    bool m_waitingForHost = true;
    int m_levelToLoad = 1;
    const char* m_errorText = "";
};

cNetGameFlow& GetNetGameFlow();

// Starts the end of the game (as the menus' leave does) and the return to
// the front end: 1 when it started it, otherwise the flag's earlier value.
int GetFlowRoundScoreState();
// True when this console hosts the session.
bool IsHost();
