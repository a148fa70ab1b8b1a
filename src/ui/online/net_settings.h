#pragma once
// The one way the menus (the online front end, the in-game pages, the HUD)
// reach the session, the game flow and the player profile: the settings
// they edit, the session name and search filter, the map list, the
// remembered players of the score pages, the profile's options and the
// in-game overlays and error screen.

#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_list_entry.h"

#include <cstdint>
#include <string>

constexpr int kNetSettingsMaps = 8;
constexpr int kSessionNameBytes = 256;
constexpr int kSessionFilterBytes = 16;
constexpr int kPendingErrorBytes = 256;
constexpr int kRememberedNameBytes = 24;

// The session's settings record (its menu settings).
sNetSessionSettings& GetNetSettings();

// Settings and hosting.
void CopyFlowSettings();
void ApplySettingsToFlow(bool announce);
void SetSettingsMapIndex(int map);
int GetMaxPlayersChoice();
void SetMaxPlayersChoice(int choice);
// 1 gives 4 players, 2 gives 8, any other 16.
int MaxPlayersOfChoice(int choice);
// False when no game is hosted; a map index outside the list hosts none.
bool StartHostingFromSettings(int argument);
void SelectLevelFromSettings();
void PrepareFrontEnd();
void SetSessionName(const char* text);
const char* GetSessionName();
void SetSessionNameFilter(const char* text);
const char* GetSessionNameFilter();
void SetPlayerNameAndSessionName(const char* name);
const char* GetPlayerName();
// Starts the matchmaking service's availability check (pending until it
// answers); false when there is no service's network game to run it.
bool StartAvailabilityCheck();
// 1..4 as the network game has it, any other value 0.
int GetAvailabilityState();
int ClampAvailabilityState(int state);
void PumpNetworkOnce();
// -1 for a second or more.
int NetSleepUs(int microseconds);
// Set while the front end's menu sounds are loaded.
bool FrontEndSoundsLoaded();

// The map list, from session start to session stop.
void InitNetSettings();
void FreeNetSettings();
int GetMapCount();
const cNetListEntry* GetMapEntry(int map);
// The level folder name of the map, "" outside the list.
std::string GetMapName(int map);
const char* GetGameTypeNameOfSetting(int bit);

// Players and scores; an index outside 0..15 gives none or 0.
std::uint16_t GetPlayersMask();
std::uint16_t GetOtherPlayersMask();
int GetConnectedPlayerCount();
int GetRememberedLocalIndex();
void RefreshPlayerName(int player);
void RefreshAllPlayerNames();
// Null for an empty name.
const char* GetPlayerNameByIndex(int player);
int GetPlayerScore(int player);
int GetPlayerKills(int player);
int GetPlayerDeaths(int player);
int GetPlayerTeamSlot(int player);
void RememberPlayerScores();
void ClearRememberedScores();
void SetScoresFrozen(bool on);
bool GetScoresFrozen();

// Respawn and texts.
int GetTeamNationality(int team);
// "winfo_N_W" with N of nationality 0..3 and W of class 0..3; other values
// keep the character of the previous call.
const char* WeaponInfoKeyOf(int nationality, int weaponClass);
std::string GetWeaponInfoKey(int team, int weaponClass);
// The key of the map hint: "HINT_" and the game-type code, then the side's
// "_ATTACK" or "_DEFEND" in search and destroy, or "_SCORE%s" with a score limit.
std::string MapHintKey(int gameType, int scoreLimit, int team, bool sidesSwapped);
std::string BuildMapHintText();

// In-game overlays and the error screen.
void ShowNetOverlayScoreboard();
void ShowNetOverlayEndRound();
void ShowNetOverlayEndGame();
void ShowNetOverlayKicked();
void ShowNetOverlayWeaponSelect();
void ShowNetOverlayTeamSelect();
void ShowNetErrorMessage(const char* key);
void HideNetOverlay();
void ShowPendingNetError();
const char* PendingNetError();

// Profile options: the option value of the stored one and back.
int GetSpeakerModeOption();
void SetSpeakerModeOption(int option);
int GetTurnSpeedOption();
void SetTurnSpeedOption(int option);
int GetInvertOption();
void SetInvertOption(int option);
int GetVibrationOption();
void SetVibrationOption(int option);
// The control set number unchanged (the local player takes it at its next
// level start).
int GetControlSchemeOption();
void SetControlSchemeOption(int option);
// The voice chat's microphone (A) and earphone (B) levels, 8 bits each;
// set, they reach the headset at once.
int GetVoiceLevelA();
void SetVoiceLevelA(int level);
int GetVoiceLevelB();
void SetVoiceLevelB(int level);

// Everything back to the program-start state (tests).
void ResetNetSettings();
