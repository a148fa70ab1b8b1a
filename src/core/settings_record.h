#pragma once
// The player settings record. Its byte layout is shared with the boot
// program's host record, so every offset is part of the interface.

#include <cstddef>
#include <cstdint>

struct CarryOverState {
    std::int32_t currentWeaponType;
    std::int32_t currentWeaponSlot;
    std::int32_t carriedWeaponTypes[2];
    std::int32_t carriedWeaponAmmo[2];
    std::int32_t inventoryEntries;
    std::int32_t inventoryCounts[13];
    std::int32_t maxHealth;
    float healthFraction;
    std::int32_t recordedLevel;
};
static_assert(sizeof(CarryOverState) == 92);

// A save's card date-time and the card's free bytes. Kept a plain record
// (the settings record is filled bytewise); Cleared() is its constructed
// state: no date-time, value -1.
struct SaveTime {
    std::uint8_t dateTime[8];
    std::int32_t value;

    static SaveTime Cleared() { return SaveTime{{0, 0, 0, 0, 0, 0, 0, 0}, -1}; }
    bool operator==(const SaveTime& other) const {
        for (int i = 0; i < 8; ++i) {
            if (dateTime[i] != other.dateTime[i]) return false;
        }
        return value == other.value;
    }
};
static_assert(sizeof(SaveTime) == 12);

constexpr std::size_t kPlayerNameCapacity = 32;
constexpr std::size_t kProfileBlockSize = 216;

struct SettingsRecord {
    std::int32_t hostWord0;           // 0
    std::int32_t hostWord1;           // 4
    std::int32_t levelChosen;         // 8
    std::int32_t reserved12;          // 12
    std::int32_t levelIndex;          // 16
    std::uint32_t speakerMode;        // 20
    std::uint32_t turnSpeed;          // 24
    std::uint32_t controlSet;         // 28
    std::uint32_t vibration;          // 32
    std::uint32_t subtitles;          // 36
    std::uint32_t invertLook;         // 40
    std::int32_t difficulty;          // 44
    std::uint32_t hintMessages;       // 48
    std::uint32_t extraFlags;         // 52
    std::uint32_t reserved56;         // 56
    std::uint32_t language;           // 60
    SaveTime saveTime;                // 64
    std::int32_t saveSlot;            // 76
    char profileName[12];             // 80
    std::int32_t progressLevel;       // 92
    std::int32_t progressRecorded;    // 96
    CarryOverState carriedState;      // 100
    std::uint8_t lastProfileBlock[kProfileBlockSize];  // 192
    std::uint32_t friendlyFireBlock;  // 408
    std::uint32_t aimAssist;          // 412
    std::uint32_t reserved416;        // 416
    char playerName[kPlayerNameCapacity];  // 420
};
static_assert(offsetof(SettingsRecord, language) == 60);
static_assert(offsetof(SettingsRecord, carriedState) == 100);
static_assert(offsetof(SettingsRecord, friendlyFireBlock) == 408);
static_assert(offsetof(SettingsRecord, playerName) == 420);
static_assert(sizeof(SettingsRecord) == 452);

// The cheat that leaves the player whole under bullets and blasts while
// set; filling the settings record (either way below) clears it.
extern std::int32_t PlayerInvulnerabilityWord;

// Fills the program's record with its defaults and makes it current.
void ProfileDefaults();
// The current record, none before ProfileDefaults (or a host's record).
SettingsRecord* GetSettingsRecord();
// Makes a record handed over by a host the current one.
void SetSettingsRecord(SettingsRecord* record);

int GetLanguage();
void SetCurrentLevel(int index);
// The level table's current-level slot alone (the record untouched).
void SetCurrentLevelSlot(int index);
int GetCurrentLevel();
int GetSettingsDifficulty();
// The level a level end began in (-1 before any): the level the carried
// state was saved in.
int GetPreviousLevel();
void SetPreviousLevel(int index);
// The program's level table (the multiplayer program's by default); none
// outside it.
const char* GetLevelName(int index);
void SetLevelTable(const char* const* names, int count);
int GetLevelCount();
