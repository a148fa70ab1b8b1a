#pragma once
// Our page files of the in-game pages of a match in layouttool's text
// form: the pause menu and its sub-pages of quit, next round, use now,
// defect, the current votes, the player's and the host's options, the
// host's online settings with their advanced page, the debug page, the
// legend strip, the in-game two-option prompt and the network-loss
// warning. Every page draws with the demo atlas and the UI font.

#include <vector>

#include "layouttool/front_end_pages.h"
#include "layouttool/layout_tool.h"

namespace layouttool {

const std::vector<PageText>& IngamePageTexts();
// A map's picture for the pause menu ("gui_mapN" and the game type's
// suffix): one image "map", a field with a band in the game type's colour
// (deathmatch and team games red, capture the flag blue, search and
// destroy yellow).
AtlasFiles MapPicture(const std::string& name, const std::string& suffix);

}  // namespace layouttool
