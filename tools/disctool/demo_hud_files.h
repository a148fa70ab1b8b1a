#pragma once
// The demo disc's HUD files: the fonts and their glyph dictionary, the pad
// pictures ("0000" to "0019", "1001" to "1003") and the loading banner.

#include <vector>

#include "disctool/demo_level.h"

void AddDemoHudFiles(std::vector<DemoLevelFile>& files);
