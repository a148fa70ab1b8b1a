#pragma once
// The in-game choice pages of a match (scoreboards, team and weapon
// selection, votes, the error screen) and the sides' flag and weapon
// pictures they show: the disc's, beside the front end's pages.

#include <string>
#include <vector>

#include "disctool/demo_level.h"

void AddIngameChoicePages(std::vector<DemoLevelFile>& files);
// A match's player takes the weapon page's choice as it opens at the start
// of play (its Select has the focus): the pad lines that answer it, before
// any other of the run's lines that wait for a page.
std::string DemoSpawnChoicePad();
