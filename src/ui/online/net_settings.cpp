/*
 * Keeps the menus' choices and the last known names and scores of the players, and carries
 * settings between the menus, the session, the game flow, the saved settings record and the sound
 * output. Hosting reads the map index from the session's menu settings and the player limit and
 * session name from the variables here. Player queries prefer live session data and fall back on
 * the remembered entry once a player is gone. Overlay calls all go through ShowOverlay, and an
 * error that can't show yet waits in g_pendingError. InitNetSettings must run before the map list
 * has entries.
 */
#include "ui/online/net_settings.h"

#include <cstdio>
#include <cstring>

#include "audio/audio_banks.h"
#include "audio/audio_layer.h"
#include "audio/sound_layer.h"
#include "core/host_log.h"
#include "core/loc_text.h"
#include "actors/player/player_entity.h"
#include "core/settings_record.h"
#include "levelobjects/spawning/player_trigger.h"
#include "multiplayer/game_type_names.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/spawning/net_level_params.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_sleep.h"
#include "tnet/net_time.h"
#include "platform/rwa/rwa_library.h"
#include "voice/voice_chat.h"
#include "world/entity/level_globals.h"
#include "ui/ingame/cancel_warning_screen.h"
#include "ui/ingame/ingame_page_services.h"
#include "ui/ingame_page_stack.h"
#include "ui/online/front_end_sound_ids.h"
#include "ui/ui_sound_player.h"

namespace {

constexpr char kDefaultSessionName[] = "Session Name";

// What stays known of a player after he leaves the session. An empty name means that nobody is
// remembered in that place.
struct sRememberedPlayer {
    char name[kRememberedNameBytes];
    int team;
    int score;
    int kills;
    int deaths;
};

// File scope: the menus' records live for the whole program, as the menus
// and the score pages of every level read them.
int g_maxPlayersChoice = 0;
char g_sessionName[kSessionNameBytes] = "Session Name";
char g_sessionFilter[kSessionFilterBytes] = {};
cNetListEntry g_maps[kNetSettingsMaps];
int g_mapCount = 0;
sRememberedPlayer g_players[cNetGameSession::kPlayers] = {};
// The last local index a session gave, still answered when there is no session.
int g_localIndex = 0;
bool g_scoresFrozen = false;
// Holds one message at most: a later one replaces it, and an empty string means none is waiting.
char g_pendingError[kPendingErrorBytes] = {};
// A template: WeaponInfoKeyOf overwrites the letters at positions 6 and 8.
char g_weaponKey[] = "winfo_N_W";
// The voice levels while no voice chat keeps them (8 bits each).
constexpr std::uint8_t kDefaultVoiceLevel = 75;
std::uint8_t g_voiceLevels[2] = {kDefaultVoiceLevel, kDefaultVoiceLevel};

bool IsPlayer(int player) { return player >= 0 && player < cNetGameSession::kPlayers; }

void CopyText(char* to, std::size_t bytes, const char* from) {
    // A text that is too long is cut to fit with its terminator, and null is stored as an empty
    // string.
    std::snprintf(to, bytes, "%s", from ? from : "");
}

void SessionNameOf(const char* player) {
    const std::string name = LocTextFormat1("%1_GAME", player ? player : "");
    SetSessionName(name.c_str());
}

// The range check comes first, so the shift stays within the mask. With mask 5 (players 0 and 2),
// player 2 gives 5 >> 2 = 1 and is present; player 1 gives 2, whose low bit is 0.
bool PlayerPresent(int player) { return IsPlayer(player) && (GetPlayersMask() >> player & 1) != 0; }

void ShowOverlay(int slot) {
    cIngamePageStack* stack = cIngamePageStack::get();
    if (!stack) return;
    // The slot is selected before the overlay opens, then both are read back, since a slot without
    // a page doesn't open.
    stack->selectOverlay(slot);
    stack->setOverlayOpen(true);
    if (!stack->isOverlayOpen() || stack->selectedOverlay() != slot)
        HostLog("menus: overlay %d has no page to open\n", slot);
    else if (slot == 8)
        HostLog("menus: overlay 8 opens: \"%s\"\n", stack->errorText());
    else
        HostLog("menus: overlay %d opens\n", slot);
    stack->setPauseOpen(false);
    // The game goes on under the overlay: a pause left requested would
    // keep it paused with no pause page to leave it by.
    if (auto request = GetIngamePageServices().setPauseRequest) request(0);
}

bool ErrorMayShow() { return GetNetGameFlow().isGameStarted() && !cCancelWarningScreen::isOpen(); }

void ShowError(const char* key) {
    cIngamePageStack* stack = cIngamePageStack::get();
    if (!stack) return;
    // The text is set before the overlay opens, because ShowOverlay reads it back for the log.
    stack->setErrorText(key);
    ShowOverlay(8);
}

}  // namespace

// A reference to the session's own record, so a write through it changes the settings at once.
sNetSessionSettings& GetNetSettings() { return GetNetGameSession().menuSettings(); }

void CopyFlowSettings() {
    cNetGameFlow& flow = GetNetGameFlow();
    // In the front end the menus own these settings, so copying there would overwrite the player's
    // choices.
    if (flow.state() != NET_GAME_STATE_GUI) GetNetSettings() = flow.nextSettings();
}

void ApplySettingsToFlow(bool announce) { GetNetGameFlow().applySettings(GetNetSettings(), announce); }

void SetSettingsMapIndex(int map) { GetNetSettings().mapIndex = map; }

int GetMaxPlayersChoice() { return g_maxPlayersChoice; }
void SetMaxPlayersChoice(int choice) { g_maxPlayersChoice = choice; }
// Choices 1 and 2 give 4 and 8; every other value, the default 0 among them, gives 16.
int MaxPlayersOfChoice(int choice) { return choice == 1 ? 4 : choice == 2 ? 8 : 16; }

bool StartHostingFromSettings(int argument) {
    const int map = GetNetSettings().mapIndex;
    // The map index goes to peers and the matchmaking service as a byte and names the level.
    if (map < 0 || map >= kNetSettingsMaps) return false;
    cNetGameSession& session = GetNetGameSession();
    session.hostGame(map, MaxPlayersOfChoice(g_maxPlayersChoice), g_sessionName, argument);
    return session.isHosting();
}

// Turns the 0-based map into a 1-based level, so map 0 selects level 1. An index out of range
// leaves the level and the flow's map alone, but the front end's sounds are still released.
void SelectLevelFromSettings() {
    const int map = GetNetSettings().mapIndex;
    if (map >= 0 && map < kNetSettingsMaps) {
        SetCurrentLevel(map + 1);
        GetNetGameFlow().setMap(map);
    }
    AudioUnloadSoundBank(kFrontEndSoundSlot);
    AudioReleaseGlobalVoices();
    cUiSoundPlayer::setFrontEndSoundsLoaded(false);
}

// Sets up the default session name and the front end's sounds, which SelectLevelFromSettings gives
// up again when a level is chosen. The voice counts are written before the global voices are set
// up from them.
void PrepareFrontEnd() {
    SessionNameOf(GetPlayerName());
    // The menu sounds are the front end's own until a level gives its own.
    GlobalSoundSetup& sounds = AudioGlobalSoundSettings();
    for (int i = 0; i < 4; ++i) sounds.aliases[kMenuSoundAttributes[i]] = kFrontEndMenuSoundIds[i];
    // Two global voices a category.
    std::int32_t* counts = AudioVoiceCounts(kFrontEndVoiceEntry);
    for (int i = 0; i < kFrontEndVoiceWords; ++i) counts[i] = 2;
    AudioSetupGlobalVoices();
    SoundBankRef bank;
    bank.id = kFrontEndSoundBankId;
    bank.slot = kFrontEndSoundSlot;
    bank.bank = kFrontEndSoundBank;
    AudioLoadSoundBank(bank, 0);
    cUiSoundPlayer::setFrontEndSoundsLoaded(true);
}

bool FrontEndSoundsLoaded() { return cUiSoundPlayer::frontEndSoundsLoaded(); }

void SetSessionName(const char* text) { CopyText(g_sessionName, sizeof g_sessionName, text); }
const char* GetSessionName() { return g_sessionName; }
void SetSessionNameFilter(const char* text) { CopyText(g_sessionFilter, sizeof g_sessionFilter, text); }
const char* GetSessionNameFilter() { return g_sessionFilter; }

void SetPlayerNameAndSessionName(const char* name) {
    if (SettingsRecord* record = GetSettingsRecord()) CopyText(record->playerName, sizeof record->playerName, name);
    // Reads the name back from the record, so the session name is built from the text as stored,
    // possibly cut. Without a record the player part is empty.
    SessionNameOf(GetPlayerName());
}

const char* GetPlayerName() {
    const SettingsRecord* record = GetSettingsRecord();
    return record ? record->playerName : "";
}

// Not a clamp to the nearest bound: 5 becomes 0, not 4.
int ClampAvailabilityState(int state) { return state >= 1 && state <= 4 ? state : 0; }

bool StartAvailabilityCheck() {
    // The cast gives null both when there is no network game and when it is of another kind, so
    // either case answers false.
    auto* game = dynamic_cast<cGameSpyNetGame*>(GetNetGameSession().netGame());
    return game && game->core().startAvailabilityCheck();
}

int GetAvailabilityState() {
    const auto* game = dynamic_cast<const cGameSpyNetGame*>(GetNetGameSession().netGame());
    return game ? ClampAvailabilityState(game->core().getAvailabilityState()) : 0;
}

void PumpNetworkOnce() { GetNetGameSession().pumpNetwork(GetNetTimeMs(), true, false); }

// Accepts 0 to 999999 microseconds and answers -1 for anything else without sleeping.
int NetSleepUs(int microseconds) {
    if (microseconds < 0 || microseconds >= 1000000) return -1;
    // The cast picks the unsigned overload; a plain int would call this function again without
    // end.
    NetSleepUs(static_cast<std::uint32_t>(microseconds));
    return 0;
}

// Fills the map list, where entry i describes level i + 1 and a level without a name gets empty
// texts. The remembered players start with no name, team 1 and zero scores.
void InitNetSettings() {
    g_mapCount = kNetSettingsMaps;
    for (int i = 0; i < kNetSettingsMaps; ++i) {
        const char* level = GetLevelName(i + 1);
        g_maps[i].index = i;
        g_maps[i].name = g_maps[i].text = level ? level : "";
        g_maps[i].value = 31;
    }
    for (sRememberedPlayer& p : g_players) p = sRememberedPlayer{{}, 1, 0, 0, 0};
}

void FreeNetSettings() {
    for (cNetListEntry& e : g_maps) e = cNetListEntry();
    g_mapCount = 0;
}

int GetMapCount() { return g_mapCount; }

// The bound is g_mapCount, so every index gives null before InitNetSettings and after
// FreeNetSettings.
const cNetListEntry* GetMapEntry(int map) { return map >= 0 && map < g_mapCount ? &g_maps[map] : nullptr; }

// Asks the level table directly rather than the map list, so it works even while that list is
// empty.
std::string GetMapName(int map) {
    const char* level = map >= 0 && map < kNetSettingsMaps ? GetLevelName(map + 1) : nullptr;
    return level ? level : "";
}

const char* GetGameTypeNameOfSetting(int bit) { return GetGameTypeName(bit); }

// One bit for each player index; 0 without a network game or session.
std::uint16_t GetPlayersMask() {
    const cNetGame* game = GetNetGameSession().netGame();
    return game && game->session() ? game->session()->players() : 0;
}

// Takes the local player's bit out: with mask 7 and local index 1 the answer is 7 & ~2 = 5. While
// the local index isn't known, the whole mask is returned.
std::uint16_t GetOtherPlayersMask() {
    const cNetGame* game = GetNetGameSession().netGame();
    if (!game || !game->session() || !game->session()->hasLocalPlayerIndex()) return GetPlayersMask();
    return static_cast<std::uint16_t>(GetPlayersMask() & ~(1u << game->session()->getLocalPlayerIndex()));
}

int GetConnectedPlayerCount() {
    int n = 0;
    // Each step clears the lowest set bit, so the loop runs once per player: 11 goes to 10, 8 and
    // 0, which counts 3.
    for (std::uint16_t m = GetPlayersMask(); m; m &= static_cast<std::uint16_t>(m - 1)) ++n;
    return n;
}

int GetRememberedLocalIndex() {
    const cNetGame* game = GetNetGameSession().netGame();
    if (game && game->session() && game->session()->hasLocalPlayerIndex())
        g_localIndex = game->session()->getLocalPlayerIndex();
    return g_localIndex;
}

// A missing or empty name from the session leaves the entry as it is, so the name and team of a
// player who has left stay readable.
void RefreshPlayerName(int player) {
    if (!IsPlayer(player)) return;
    const char* name = GetNetGameSession().playerName(player);
    if (!name || !*name) return;
    CopyText(g_players[player].name, sizeof g_players[player].name, name);
    g_players[player].team = GetPlayerTeamSlot(player);
}

void RefreshAllPlayerNames() {
    GetRememberedLocalIndex();
    for (int i = 0; i < cNetGameSession::kPlayers; ++i) RefreshPlayerName(i);
}

// Updates the entry first when the player is present, and otherwise answers the remembered name.
// Null means a bad index or nobody remembered there.
const char* GetPlayerNameByIndex(int player) {
    if (!IsPlayer(player)) return nullptr;
    if (PlayerPresent(player)) RefreshPlayerName(player);
    return g_players[player].name[0] ? g_players[player].name : nullptr;
}

// Live while the player is present, and after that the number last stored by RememberPlayerScores;
// the kills and deaths below work the same way.
int GetPlayerScore(int player) {
    if (!IsPlayer(player)) return 0;
    return PlayerPresent(player) ? GetNetGameSession().gameScore(player) : g_players[player].score;
}

int GetPlayerKills(int player) {
    if (!IsPlayer(player)) return 0;
    return PlayerPresent(player) ? GetNetGameSession().gameScores().getPlayerKills(player) : g_players[player].kills;
}

int GetPlayerDeaths(int player) {
    if (!IsPlayer(player)) return 0;
    return PlayerPresent(player) ? GetNetGameSession().gameScores().getPlayerDeaths(player) : g_players[player].deaths;
}
// Read from the session's status whether or not the player is present, unlike the scores.
int GetPlayerTeamSlot(int player) { return IsPlayer(player) ? GetNetGameSession().status().get(player) : 0; }

// Also copies the flow's game type into the menu settings. Absent players are skipped, so their
// last recorded numbers aren't overwritten.
void RememberPlayerScores() {
    GetNetSettings().gameType = GetNetGameFlow().nextSettings().gameType;
    for (int i = 0; i < cNetGameSession::kPlayers; ++i) {
        if (!PlayerPresent(i)) continue;
        RefreshPlayerName(i);
        const cNetScores& scores = GetNetGameSession().gameScores();
        g_players[i].score = scores.getPlayerScore(i);
        g_players[i].kills = scores.getPlayerKills(i);
        g_players[i].deaths = scores.getPlayerDeaths(i);
    }
}

// Clears names and numbers but leaves the team values as they are.
void ClearRememberedScores() {
    for (sRememberedPlayer& p : g_players) {
        p.name[0] = '\0';
        p.score = p.kills = p.deaths = 0;
    }
}

void SetScoresFrozen(bool on) {
    // A repeated call with the same value stops here, so the scores are recorded only when
    // freezing begins.
    if (on == g_scoresFrozen) return;
    g_scoresFrozen = on;
    if (on) RememberPlayerScores();
}

bool GetScoresFrozen() { return g_scoresFrozen; }

int GetTeamNationality(int team) {
    const cNetLevelParams* params = cNetLevelParams::Current();
    return params ? params->getTeamNationality(team) : -1;
}

// Nationality 3 and class 2 give "winfo_g_s". A value outside 0..3 leaves its letter from the call
// before. The result points to one shared buffer that the next call rewrites, so it should be used
// or copied first.
const char* WeaponInfoKeyOf(int nationality, int weaponClass) {
    if (nationality >= 0 && nationality <= 3) g_weaponKey[6] = "eurg"[nationality];
    if (weaponClass >= 0 && weaponClass <= 3) g_weaponKey[8] = "mrsh"[weaponClass];
    return g_weaponKey;
}

std::string GetWeaponInfoKey(int team, int weaponClass) {
    return LocText(WeaponInfoKeyOf(GetTeamNationality(team), weaponClass));
}

// In search and destroy team 2 attacks, or team 4 once the sides are swapped, and any other team
// gets the defending hint. For the other types a non-zero limit adds "_SCORE%s", where the %s
// belongs to the key itself and isn't filled in here.
std::string MapHintKey(int gameType, int scoreLimit, int team, bool sidesSwapped) {
    std::string key = std::string("HINT_") + GetGameTypeCode(gameType);
    if (gameType == eGameSearchAndDestroy) {
        const int attacking = sidesSwapped ? 4 : 2;
        return key + (team == attacking ? "_ATTACK" : "_DEFEND");
    }
    if (scoreLimit != 0) key += "_SCORE%s";
    return key;
}

std::string BuildMapHintText() {
    cNetGameFlow& flow = GetNetGameFlow();
    cNetGameSession& session = GetNetGameSession();
    const int type = flow.nextSettings().gameType;
    const int limit = GetNetSettings().scoreLimit;
    int team = GetPlayerTeamSlot(session.getLocalPlayerIndex());
    // Team 1 is the automatic choice and names no side, so the session's own team choice is used
    // instead.
    if (team == 1) team = session.teamChoice();
    const std::string key = MapHintKey(type, limit, team, flow.sidesSwapped());
    // The same condition under which MapHintKey adds the score suffix; the two must agree, or the
    // limit would be missing from its text.
    if (type != eGameSearchAndDestroy && limit != 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", limit);
        return LocTextFormat1(key.c_str(), number, eLocGroupIngame);
    }
    return LocText(key.c_str(), eLocGroupIngame);
}

// Gives way to an open pause page or overlay, while the calls below select their slot even when
// another overlay is open.
void ShowNetOverlayScoreboard() {
    cIngamePageStack* stack = cIngamePageStack::get();
    if (!stack || stack->isPauseOpen() || stack->isOverlayOpen()) return;
    ShowOverlay(0);
}

void ShowNetOverlayEndRound() { ShowOverlay(1); }
void ShowNetOverlayEndGame() { ShowOverlay(2); }
void ShowNetOverlayKicked() { ShowOverlay(3); }
void ShowNetOverlayWeaponSelect() { ShowOverlay(6); }
void ShowNetOverlayTeamSelect() { ShowOverlay(7); }

void HideNetOverlay() {
    if (cIngamePageStack* stack = cIngamePageStack::get()) stack->setOverlayOpen(false);
}

// Shows the error at once during play; before the game has started, or while the cancel warning is
// open, it waits for ShowPendingNetError.
void ShowNetErrorMessage(const char* key) {
    if (!ErrorMayShow()) {
        // Kept with its terminator for the first frame of play.
        CopyText(g_pendingError, sizeof g_pendingError, key);
        return;
    }
    ShowError(key);
}

void ShowPendingNetError() {
    // The stack is checked here as well because ShowError returns silently without one, and the
    // message would then be cleared unseen.
    if (!g_pendingError[0] || !ErrorMayShow() || !cIngamePageStack::get()) return;
    ShowError(g_pendingError);
    g_pendingError[0] = '\0';
}

const char* PendingNetError() { return g_pendingError; }

// Stored modes 2, 1 and 4 are options 0, 1 and 2. An unknown mode or a missing record reads as
// option 1; the setter maps the other way.
int GetSpeakerModeOption() {
    const SettingsRecord* r = GetSettingsRecord();
    const std::uint32_t mode = r ? r->speakerMode : 1;
    return mode == 2 ? 0 : mode == 4 ? 2 : 1;
}

void SetSpeakerModeOption(int option) {
    const int mode = option == 0 ? 2 : option == 2 ? 4 : 1;
    if (SettingsRecord* r = GetSettingsRecord()) r->speakerMode = static_cast<std::uint32_t>(mode);
    // The sound output takes it at once.
    AudioSpeakerConfig = mode;
    if (RwaOutput* output = AudioOutput()) RwaOutputSetSpeakerConfig(output, mode);
}

// The option order differs from the stored one: stored 0 is option 1, stored 1 is option 0, and 2
// is the same in both. The setter must stay the exact inverse.
int GetTurnSpeedOption() {
    const SettingsRecord* r = GetSettingsRecord();
    const std::uint32_t speed = r ? r->turnSpeed : 1;
    return speed == 0 ? 1 : speed == 2 ? 2 : 0;
}

void SetTurnSpeedOption(int option) {
    if (SettingsRecord* r = GetSettingsRecord()) r->turnSpeed = option == 1 ? 0 : option == 2 ? 2 : 1;
    // The local player turns at the new speed at once.
    GameEntity* local = LevelGlobalGet(0);
    PlayerEntity* player = local ? local->AsPlayerEntity() : nullptr;
    // The call takes no speed, so the record is written before it.
    if (PlayerTrigger* trigger = player ? player->Trigger() : nullptr) trigger->ApplyTurnSpeedOption();
}

int GetInvertOption() {
    const SettingsRecord* r = GetSettingsRecord();
    return r && r->invertLook ? 1 : 0;
}

void SetInvertOption(int option) {
    if (SettingsRecord* r = GetSettingsRecord()) r->invertLook = option == 1 ? 1 : 0;
}

// Reversed against the stored flag: option 0 is vibration on and option 1 off, and a missing
// record reads as off.
int GetVibrationOption() {
    const SettingsRecord* r = GetSettingsRecord();
    return r && r->vibration ? 0 : 1;
}

void SetVibrationOption(int option) {
    if (SettingsRecord* r = GetSettingsRecord()) r->vibration = option == 0 ? 1 : 0;
}

// The control sets the options page offers: another number reads as the first.
constexpr std::uint32_t kControlSchemes = 5;

int GetControlSchemeOption() {
    const SettingsRecord* r = GetSettingsRecord();
    return r && r->controlSet < kControlSchemes ? static_cast<int>(r->controlSet) : 0;
}

void SetControlSchemeOption(int option) {
    SettingsRecord* r = GetSettingsRecord();
    // A number out of range is ignored rather than clamped, so the stored set stays as it was.
    if (!r || option < 0 || option >= static_cast<int>(kControlSchemes)) return;
    r->controlSet = static_cast<std::uint32_t>(option);
}

// An existing voice chat has the say; the stored level answers only without one.
int GetVoiceLevelA() {
    const cVoiceChat* voice = GetNetGameSession().voiceChat();
    return voice ? voice->levelA() : g_voiceLevels[0];
}

int GetVoiceLevelB() {
    const cVoiceChat* voice = GetNetGameSession().voiceChat();
    return voice ? voice->levelB() : g_voiceLevels[1];
}

void SetVoiceLevelA(int level) {
    // Stored even while a voice chat exists, so the level remains once that chat is gone. Only 8
    // bits are kept, so it has to lie within 0 to 255.
    g_voiceLevels[0] = static_cast<std::uint8_t>(level);
    // Applied to the headset's microphone at once.
    if (cVoiceChat* voice = GetNetGameSession().voiceChat()) voice->setLevelA(g_voiceLevels[0]);
}

void SetVoiceLevelB(int level) {
    g_voiceLevels[1] = static_cast<std::uint8_t>(level);
    if (cVoiceChat* voice = GetNetGameSession().voiceChat()) voice->setLevelB(g_voiceLevels[1]);
}

// Puts the records here back to their starting values and empties the map list, so InitNetSettings
// has to run again before maps can be listed.
void ResetNetSettings() {
    g_maxPlayersChoice = 0;
    CopyText(g_sessionName, sizeof g_sessionName, kDefaultSessionName);
    g_sessionFilter[0] = '\0';
    FreeNetSettings();
    ClearRememberedScores();
    g_localIndex = 0;
    g_scoresFrozen = false;
    g_pendingError[0] = '\0';
    cUiSoundPlayer::setFrontEndSoundsLoaded(false);
    g_voiceLevels[0] = g_voiceLevels[1] = kDefaultVoiceLevel;
    // The size includes the terminator, and the copy also drops the letters left by the last
    // weapon key.
    std::memcpy(g_weaponKey, "winfo_N_W", sizeof g_weaponKey);
}
