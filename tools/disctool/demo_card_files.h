#pragma once
// The demo disc's memory-card files: the save icon the game copies to the
// card (SHELL\FEND\INSTANCE\SKY\zeb.ico) and the memory-card text map
// (SHELL\FEND\INSTANCE\SKY\MC.CSV).

#include <vector>

#include "disctool/demo_level.h"

void AddDemoCardFiles(std::vector<DemoLevelFile>& files);
