#pragma once
// The one network game session of the multiplayer program: it owns the
// network game and its game-message channel, the sixteen player slots with
// their avatars, the local player's mode and spawn words and the per-player
// status table; it hears the network library's session events, pumps the
// network (also from the load keep-alive thread) and runs the multiplayer
// game's per-frame update in its fixed order.

#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_player_status.h"
#include "multiplayer/net_state_source.h"
#include "platform/rw/rw_matrix.h"
#include "multiplayer/rules/net_bomb_state_table.h"
#include "multiplayer/rules/net_flag_state_table.h"
#include "multiplayer/rules/net_scores.h"
#include "multiplayer/rules/net_vote_state.h"
#include "tnet/net_game_listener.h"
#include "tnet/net_game_records.h"

#include <atomic>
#include <cstdint>
#include <memory>

class cGameSpyNetGame;
class cNetGame;
class cNetMessenger;
class cNetStreamRelay;
class cVoiceChat;
class GameEntity;

// An avatar of a player as the session holds it: a puppet of a remote
// player, the local player's avatar, the spectator.
class cNetAvatar {
public:
    virtual ~cNetAvatar() = default;
    virtual RwV3d avatarPosition() = 0;
    // The avatar's side axis (the death drops lie along it).
    virtual RwV3d avatarRight() { return RwV3d{1.0f, 0.0f, 0.0f}; }
    // The entity that stands for the player in the level (none for a
    // puppet that only records).
    virtual GameEntity* avatarEntity() { return nullptr; }
    bool beingDestroyed = false;
};

// A remote player's puppet in a level without a networked soldier trigger:
// it keeps what its record gives it, so that the rules still know where the
// player is; no soldier shows it.
class cNetRecordingPuppet final : public cNetAvatar, public cNetStateSink {
public:
    RwV3d avatarPosition() override { return position; }
    void applyState(const RwV3d& p, float h, const RwV3d& v, float pitchValue, int stance, int weaponType, int f,
                    const std::uint16_t s[4]) override;
    void setPlayerIndex(int index) override { player = index; }
    void showPuppet() override { shown = true; }
    void hidePuppet() override { shown = false; }

    int player = -1;
    int team = 0;
    RwV3d position{};
    RwV3d velocity{};
    float heading = 0;
    float pitch = 0;
    int stanceCode = 0;
    int weapon = 0;
    int flags = 0;
    std::uint16_t sections[4] = {};
    int applied = 0;
    bool shown = true;
};

// The local player's avatar: a source of the local player-state record.
class cNetLocalAvatar : public cNetAvatar, public cNetStateSource {
public:
    RwV3d avatarPosition() override { return getPosition(); }
    // A bullet of another player's console (message 1): true when it killed.
    virtual bool takeNetworkHit(const sNetBulletHitLocal& hit) {
        onBulletHit(&hit);
        return false;
    }
    // The pickup kind the current weapon drops as.
    virtual int currentWeaponPickupType() { return 0; }
    virtual bool isAlive() { return true; }
    // Dies by its own hand (the menus' kill): the death goes out as the
    // local player's own bullet.
    virtual void killSelf() {}
};

// What makes and unmakes the local player's avatars: the networked player
// trigger of the level. Without one the spawn handshake still runs and
// announces the respawn, but no avatar stands in the level.
class cNetAvatarMaker {
public:
    virtual ~cNetAvatarMaker() = default;
    // The local avatar at the spawn matrix with the loadout chosen.
    virtual bool spawnLocalAvatar(const RwMatrix& at, int team, int weapon) = 0;
    virtual void destroyLocalAvatar() = 0;
    virtual void createSpectator() = 0;
    virtual void destroySpectator() = 0;
};

// What makes the puppets of remote players: the networked soldier trigger
// of the level.
class cNetPuppetMaker {
public:
    virtual ~cNetPuppetMaker() = default;
    // The puppet of the player (a team 2 or 4, a weapon index of the
    // respawn message, -1 the team's first); none when it cannot be made.
    virtual cNetAvatar* makePuppet(int player, int team, int weaponIndex) = 0;
    // Takes down a puppet it made.
    virtual void destroyPuppet(cNetAvatar* puppet) = 0;
};

// Connection status the update needs (the network connection's 3 = up).
constexpr int kNetConnectionUp = 3;

class cNetGameSession final : public cNetGameListener {
public:
    static constexpr int kPlayers = 16;
    static constexpr std::int32_t kVoiceChoiceMs = 2000;
    static constexpr float kVoiceRangeSquared = 4000000.0f;
    static constexpr int kVoiceTargets = 4;

    cNetGameSession();

    void start();
    void stop();
    void update(float frameTime);
    // One pump of the network; nonzero at once while another pump runs.
    int pumpNetwork(std::uint32_t now, bool sleep, bool resend);
    void disconnect();
    bool isConnected() const;
    void leaveGame();
    void restartLevel();
    void resetForPlay();
    void quitGame();

    // Hosting and joining (they block, pumping the network).
    void hostGame(int mapIndex, int maxPlayers, const char* sessionName, int argument);
    int joinGame(int argument, const ServerRecord& server, int* failure);
    // The join loop's status text of a stage ("" for none).
    static const char* JoinStageKey(int stage);
    const char* joinStatusText() const { return m_joinStatus; }
    void clearJoinStatus() { m_joinStatus[0] = '\0'; }
    // The session size option of a record's maximum players.
    static int SessionSizeOption(int maxPlayers);
    int sessionSizeOption() const { return m_sessionSize; }
    void setSessionSizeOption(int option) { m_sessionSize = option; }
    static int MaxPlayersOfOption(int option);

    // Listener.
    void onPlayerJoined(int player) override;
    void onPlayerRemoved(int player) override;
    void onSessionClosed() override { resetMessageTimes(); }
    void resetMessageTimes();

    void removePlayerAvatar(int player);
    int getLocalPlayerIndex() const;
    int getPlayerCount() const;
    cNetAvatar* getPlayerAvatar(int player, bool allowDead) const;
    int getPlayerIndexOfAvatar(const cNetAvatar* avatar) const;
    void setLocalAvatar(cNetLocalAvatar* avatar);
    cNetLocalAvatar* localAvatar() const { return m_localAvatar; }
    bool isLocalSideTeam4() const;
    // Prints "GAME EVENT: Time(%d): %s" (or "No Time" without a network
    // game); names and texts from peers go in as arguments.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flagHostEnded() { m_hostEnded = true; }
    bool hostEnded() const { return m_hostEnded; }

    // The late joiner's and the respawn's puppet (least form: a recording
    // puppet, the request recorded).
    void requestPuppet(int player, int team);
    void respawnRemotePlayer(int player, int team, int weapon);

    // Local player modes and choices.
    void setLocalPlayerMode(int mode) { m_requestedMode = mode; }
    int localPlayerMode() const { return m_currentMode; }
    int requestedPlayerMode() const { return m_requestedMode; }
    void applyLocalPlayerMode();
    int teamChoice() const { return m_teamChoice; }
    void setRespawnTeam(int team) { m_teamChoice = team; }
    int spawnTeam() const { return m_spawnTeam; }
    void setSpawnTeam(int team) { m_spawnTeam = team; }
    int automaticTeam() const { return m_autoTeam; }
    void setAutomaticTeam(int team) { m_autoTeam = team; }
    int weaponChoice() const { return m_weaponChoice; }
    void setRespawnWeapon(int weapon) { m_weaponChoice = weapon; }
    int spawnWeapon() const { return m_spawnWeapon; }
    // The per-frame spawn step and the dead player's input.
    void updateLocalSpawn();
    void updateDeadInput();
    bool isRespawnRequested() const { return m_respawnRequested; }
    bool isSpawnPending() const { return m_spawnPending; }
    bool isSpawnGranted() const { return m_spawnGranted; }
    int grantedSpawnPoint() const { return m_grantedSpawnPoint; }
    // Message 9: the host's grant.
    void onSpawnGrant(int point, int team);
    // The host's spawn set of a team and its choice of a point for the
    // player (-1: none to give).
    int getSpawnSetOfTeam(int team) const;
    int chooseSpawnPoint(int set, int player);
    void setAvatarMaker(cNetAvatarMaker* maker) { m_avatarMaker = maker; }
    cNetAvatarMaker* avatarMaker() const { return m_avatarMaker; }
    void setPuppetMaker(cNetPuppetMaker* maker) { m_puppetMaker = maker; }
    cNetPuppetMaker* puppetMaker() const { return m_puppetMaker; }
    // An avatar that goes (its entity is destroyed): every slot that holds
    // it lets go, its records are detached.
    void forgetAvatar(cNetAvatar* avatar);
    int followedPlayer() const { return m_followedPlayer; }
    void resetSpectatorView();

    // Combat: the local player's death by a bullet, the killer, the host's
    // drops of a dead player.
    void reportLocalDeathByBullet(int firer, const sNetBulletHitLocal& hit, int dropType);
    void setLastKiller(int firer) { m_lastKiller = firer; }
    int lastKiller() const { return m_lastKiller; }
    void dropPickupsOnDeath(int kind, int victim, const RwV3d& position, const RwV3d& right);
    void onRemoteDeath(int victim, int killer, bool grenade, int dropType);

    // Console texts: the localised key with "%1" the player's name.
    void consoleText(const char* key, const char* name);
    // With "%2" the second name.
    void consoleText2(const char* key, const char* first, const char* second);
    const char* playerName(int player) const;

    cNetGame* netGame() const { return m_netGame; }
    cNetMessenger* messenger() const { return m_messenger.get(); }
    std::uint16_t playerMask() const;
    std::uint16_t otherPlayers() const;
    bool isHosting() const;
    // The game type of the flow's settings.
    int gameType() const;
    void setGameType(int type);
    cNetPlayerStatus& status() { return m_status; }
    // The round and game score tables (the host keeps them, clients show
    // what they receive) and their readings for the flow.
    cNetRoundScores& roundScores() { return m_roundScores; }
    cNetGameScores& gameScores() { return m_gameScores; }
    int roundScore(int player) const { return m_roundScores.getPlayerScore(player); }
    void setRoundScore(int player, int score) { m_roundScores.setPlayerScore(player, score); }
    int teamRoundScore(int team) const { return m_roundScores.getTeamScore(team); }
    void setTeamRoundScore(int team, int score) { m_roundScores.setTeamScore(team, score); }
    void clearRoundScores() { m_roundScores.reset(); }
    int gameScore(int player) const { return m_gameScores.getPlayerScore(player); }
    int teamGameScore(int team) const { return m_gameScores.getTeamScore(team); }
    void addRoundScoresToGameScores();
    void clearGameScores() { m_gameScores.reset(); }
    void clearScores();
    // Team-mates ranked ahead of the player: a higher round score, or an
    // equal one at a higher index.
    int rankInTeam(int player) const;
    // The objective tables and the vote.
    cNetBombStateTable& bombTable() { return m_bombTable; }
    cNetFlagStateTable& flagTable() { return m_flagTable; }
    cNetVoteState& vote() { return m_vote; }

    // The settings the menus edit.
    sNetSessionSettings& menuSettings() { return m_menuSettings; }
    const char* playerProfileName() const { return m_profileName; }
    void setPlayerProfileName(const char* name);
    // The voice chat's squared distances between players.
    float voiceDistance(int a, int b) const;
    // The voice chat of the bound network game (none without one).
    cVoiceChat* voiceChat() const { return m_voiceChat; }
    cNetStreamRelay* streamRelay() const { return m_relay; }

    // Tests: a network game of the caller's (not owned; none gives back the
    // session's own), taken as this console's hosted or joined game.
    void useNetGame(cNetGame* game, bool hosting = true);
    // The update's connection check (the network interface's status); off
    // for tests without an interface.
    void setConnectionCheck(bool on) { m_connectionCheck = on; }
    // Pumps that found the pump running.
    int blockedPumps() const { return m_blockedPumps.load(); }
    bool isPumping() const { return m_pumping.test(); }
    bool isStarted() const { return m_started; }
    int updateCount() const { return m_updates; }
    float lastFrameTime() const { return m_lastFrameTime; }

private:
    void selectVoiceTargets();
    void logRemotePlayers();
    void updateHeldScoreboard();
    void bindNetGame(cNetGame* game);
    void destroyRemoteAvatars();
    // Takes down a remote avatar: the maker's puppets are destroyed, the
    // recording ones are left to be reused.
    void destroyAvatar(cNetAvatar* avatar);
    void destroyVoiceChat();

    std::unique_ptr<cGameSpyNetGame> m_ownGame;
    cNetGame* m_netGame = nullptr;
    std::unique_ptr<cNetMessenger> m_messenger;
    // The stream relay and voice chat of the bound network game; the voice
    // chat (about 200 KB) lives in the heap layer.
    cNetStreamRelay* m_relay = nullptr;
    cVoiceChat* m_voiceChat = nullptr;
    cNetLocalAvatar* m_localAvatar = nullptr;
    cNetAvatar* m_avatars[kPlayers] = {};
    cNetAvatar* m_deadAvatars[kPlayers] = {};
    cNetRecordingPuppet m_puppets[kPlayers];
    int m_followedPlayer = -1;
    bool m_respawnRequested = false;
    bool m_spawnPending = false;
    bool m_spawnGranted = false;
    int m_grantedSpawnPoint = 0;
    int m_autoTeam = 1;
    int m_spawnTeam = 1;
    int m_weaponChoice = 0;
    int m_spawnWeapon = 0;
    int m_currentMode = 5;
    int m_requestedMode = 3;
    int m_teamChoice = 1;
    int m_lastKiller = -1;
    std::uint32_t m_requestTime = 0;
    cNetAvatarMaker* m_avatarMaker = nullptr;
    cNetPuppetMaker* m_puppetMaker = nullptr;
    cNetPlayerStatus m_status;
    bool m_hostEnded = false;
    bool m_spawnedThisRound = false;
    int m_indexAtDisconnect = 0;
    std::uint32_t m_voiceTargetTime = 0;
    std::uint32_t m_remoteLogTime = 0;
    bool m_scoreboardShown = false;  // the held key's overlay (slot 0) is open
    int m_sessionSize = 4;
    // The game type hosting or joining named; play follows the flow's settings.
    int m_gameType = eGameDeathmatch;
    cNetRoundScores m_roundScores;
    cNetGameScores m_gameScores;
    cNetBombStateTable m_bombTable;
    cNetFlagStateTable m_flagTable;
    cNetVoteState m_vote;
    sNetSessionSettings m_menuSettings;
    char m_profileName[kNetNameBytes] = "Player";
    // Where playerName copies each player's name, cut to its bytes.
    mutable char m_playerNames[kPlayers][kNetNameBytes] = {};
    char m_joinStatus[64] = {};
    bool m_started = false;
    // This console hosts; this console joined (the local address record's
    // client flag).
    bool m_hosting = false;
    bool m_client = false;
    bool m_connectionCheck = true;
    std::atomic_flag m_pumping;
    std::atomic<int> m_blockedPumps{0};
    int m_updates = 0;
    float m_lastFrameTime = 0;
};

cNetGameSession& GetNetGameSession();

// The weapon-choice slot of a respawn choice: 0 gives 2, 1 gives 3, any
// other 0.
int GetWeaponSelectSlot(int weaponChoice);

// The local player's grenade throw, to every other player (guaranteed, in
// order), right after the throw spawned its own grenade.
void SendGrenadeThrown(const RwV3d& position, const RwV3d& velocity, bool throwMode, int weaponType);

