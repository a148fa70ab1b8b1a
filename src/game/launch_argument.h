#pragma once
// Decoding of the multiplayer program's launch settings string.

#include "core/settings_record.h"

// Writes the fields the string carries into the record. Positions past the
// string's end keep their defaults; out-of-range values keep the default.
void DecodeLaunchArgument(const char* text, SettingsRecord& record);
