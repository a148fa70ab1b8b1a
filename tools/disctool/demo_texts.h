#pragma once
// The demo disc's localised text tables: the GLOBAL group of every language
// folder, as loose files below a folder that is then packed.

#include <string>

// The text of DEMO.layout's title key "DEMO_TITLE".
inline constexpr const char* kDemoTitleText = "Main Menu";

// Writes LOC/<language>/GLOBAL.loc below root; false with a message on failure.
bool WriteDemoTexts(const std::string& root, std::string& error);
