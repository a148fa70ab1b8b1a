#pragma once
// Installs a written pad script as the pad stand-in's schedule, its cues
// (its "after" lines) with it.

#include "pad_script/pad_script_writer.h"

// Fails the running test when the script does not parse.
void InstallPadScript(const PadScriptWriter& script);
// The same for a script's text (scripts joined one after the other).
void InstallPadScript(const std::string& text);
