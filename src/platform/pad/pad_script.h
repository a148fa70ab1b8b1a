#pragma once
// The pad script: scripted controller input for a reproducible run, one
// line per change (see docs/formats.md, "Pad script").

#include <string>
#include <string_view>
#include <vector>

#include "platform/pad/pad_device.h"

// Parses a script. On failure returns false, leaves changes (and cues)
// untouched and puts "line N: what is wrong" into error. cues receives the
// texts of the script's "after" lines in order, which the changes tied to
// them name by index; without it those changes name cues that never come.
bool PadScriptParse(std::string_view text, std::vector<PadDeviceChange>* changes, std::string* error,
                    std::vector<std::string>* cues = nullptr);

// Reads the script file at path and makes it the stand-in's schedule. On
// failure the schedule is left as it was and error says why.
bool PadScriptLoad(const char* path, std::string* error);
