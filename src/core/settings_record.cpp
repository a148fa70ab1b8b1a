/*
 * Holds the pointer to the settings record in use, either the program's own or one handed over,
 * and the level state around it. The current level is stored apart from the record, so it can be
 * read without one and moved alone. Filling the defaults also builds a profile block, which reads
 * the record and level back through the getters here.
 */
#include "core/settings_record.h"

#include "core/profile_block.h"

#include <cstring>
#include <iterator>

namespace {

constexpr int kDefaultLanguage = 0;
constexpr std::uint32_t kLastLanguage = 14;
// The position is the level index: 1 gives MP_1 and 8 gives MP_10, nine names in all.
constexpr const char* kLevelNames[] = {"L_NULL", "MP_1", "MP_2", "MP_4", "MP_5",
                                       "MP_6",   "MP_7", "MP_9", "MP_10"};

const char* const* g_levelNames = kLevelNames;
int g_levelCount = static_cast<int>(std::size(kLevelNames));

// The program's one settings record and the one in use: read by every area.
SettingsRecord g_programRecord{};
SettingsRecord* g_record = nullptr;
int g_currentLevel = 1;
int g_previousLevel = -1;

void DefaultCarryOver(CarryOverState& s) {
    s = CarryOverState{};
    s.carriedWeaponTypes[0] = -1;
    s.carriedWeaponTypes[1] = -1;
    s.maxHealth = 100;
    s.healthFraction = 1.0f;
}

}  // namespace

// A cheat word read by name by the player's hits; cleared with the record.
std::int32_t PlayerInvulnerabilityWord = 0;

void ProfileDefaults() {
    SettingsRecord& r = g_programRecord;
    std::memset(&r, 0, sizeof r);
    r.hostWord0 = -1;
    r.hostWord1 = -1;
    r.reserved12 = 1;
    r.levelIndex = 1;
    r.speakerMode = 1;
    r.turnSpeed = 1;
    r.vibration = 1;
    r.subtitles = 1;
    r.difficulty = 1;
    r.hintMessages = 1;
    // The clearing above left the value at 0, but the cleared state needs -1.
    r.saveTime = SaveTime::Cleared();
    r.progressLevel = 1;
    DefaultCarryOver(r.carriedState);
    r.friendlyFireBlock = 1;
    r.aimAssist = 1;
    std::strcpy(r.playerName, "Player");
    // The record and current level must be set before MC_FillSaveBlock, which fetches both; with
    // no record it would build a plain default block.
    g_record = &r;
    g_currentLevel = r.levelIndex;
    g_previousLevel = -1;
    PlayerInvulnerabilityWord = 0;
    // The target lies inside the record being read. Both levels are 1 here, so the carried state
    // comes from the record and not from this block.
    MC_FillSaveBlock(r.lastProfileBlock);
}

SettingsRecord* GetSettingsRecord() { return g_record; }

void SetSettingsRecord(SettingsRecord* record) {
    g_record = record;
    PlayerInvulnerabilityWord = 0;
    // A null record leaves the current level as it was.
    if (record) g_currentLevel = record->levelIndex;
}

// A language index the game has no texts for reads as English.
int GetLanguage() {
    const std::uint32_t language = g_record ? g_record->language : kDefaultLanguage;
    return language <= kLastLanguage ? static_cast<int>(language) : kDefaultLanguage;
}

void SetCurrentLevel(int index) {
    if (!g_record) return;
    // A negative index only withdraws the choice; the record's level and the current one stay.
    if (index < 0) {
        g_record->levelChosen = 0;
        return;
    }
    g_record->levelIndex = index;
    g_record->levelChosen = 1;
    g_currentLevel = index;
}

int GetCurrentLevel() { return g_currentLevel; }
void SetCurrentLevelSlot(int index) { g_currentLevel = index; }

int GetPreviousLevel() { return g_previousLevel; }
void SetPreviousLevel(int index) { g_previousLevel = index; }

int GetSettingsDifficulty() { return g_record ? g_record->difficulty : -1; }

const char* GetLevelName(int index) {
    // Without a record even a valid index gives null.
    if (!g_record || index < 0 || index >= g_levelCount) return nullptr;
    return g_levelNames[index];
}

// The table is not copied, so it must stay alive while in use. Null restores the built-in names
// and ignores the count.
void SetLevelTable(const char* const* names, int count) {
    g_levelNames = names ? names : kLevelNames;
    g_levelCount = names ? count : static_cast<int>(std::size(kLevelNames));
}

int GetLevelCount() { return g_levelCount; }
