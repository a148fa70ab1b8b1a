#pragma once
// The host record file that the boot stand-in hands to spgame: a settings
// record of 452 bytes (core/settings_record.h), as the boot program fills
// it before a run and reads it after the hand-back.

#include "core/settings_record.h"

#include <string>

struct HostRecordChoice {
    int level = 1;
    int difficulty = 1;
    int language = 0;
};

// The boot program's record for a run: its thread word and the one after
// it -1, the level chosen, speaker mode 1, help messages on, no cheats, no
// progress, and the choices.
SettingsRecord NewHostRecord(const HostRecordChoice& choice);
bool WriteHostRecord(const std::string& path, const SettingsRecord& record, std::string* error);
// False when the file cannot be read or is not 452 bytes.
bool ReadHostRecord(const std::string& path, SettingsRecord* record, std::string* error);

// What the boot program does next: 0 a level to play, 1 the campaign is
// over (level 39), 2 no level chosen (a quit).
int HostRecordNext(const SettingsRecord& record);

// The boot program's load of a saved campaign: the profile in slot 0 to 3
// of the card in port 0, slot 0 below CARDS (as `--card` names it) becomes
// the record of the next run: the level saved, the difficulty, the options,
// the progress and the carried loadout. False, with the reason in *error,
// when the slot holds no save or a damaged one (short, its checksum or its
// fields wrong); *record is then left alone.
bool LoadHostRecordFromCard(const std::string& cards, int slot, SettingsRecord* record, std::string* error);
