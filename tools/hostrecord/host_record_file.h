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
