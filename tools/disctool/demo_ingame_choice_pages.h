#pragma once
// The in-game choice pages of a match (scoreboards, team and weapon
// selection, votes, the error screen) and the sides' flag and weapon
// pictures they show: the disc's, beside the front end's pages.

#include <vector>

#include "disctool/demo_level.h"

void AddIngameChoicePages(std::vector<DemoLevelFile>& files);
