#pragma once
// Our page files of the in-game pages a player chooses on during a match
// (scoreboards and their end-of-round options, team and weapon selection,
// the vote and kick pages, the error screen) in layouttool's text form, and
// the picture files they show: the sides' flags and weapons.

#include <cstdint>
#include <string>
#include <vector>

#include "layouttool/front_end_pages.h"

namespace layouttool {

const std::vector<PageText>& IngameChoicePageTexts();

struct PictureFile {
    std::string name;  // "w_flagsGB": NAME.txd and NAME.index
    std::vector<std::uint8_t> txd;
    std::vector<std::uint8_t> index;
};
// w_flagsGB/US/RU/DE ("score", "normal"), w_blank ("normal") and
// w_weaponsGB/US/RU/DE ("weapon1" to "weapon4").
std::vector<PictureFile> NationPictureFiles();

}  // namespace layouttool
