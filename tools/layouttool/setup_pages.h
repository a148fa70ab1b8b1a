#pragma once
// Our page files of the online front end's set-up pages in layouttool's
// text form: agreement, matchmaking connect and its failure, player setup,
// the play-online hub, message, create session and its advanced page, find
// session, instant action with its details and searching pages, options.

#include <string>
#include <vector>

#include "layouttool/front_end_pages.h"

namespace layouttool {

const std::vector<PageText>& SetupPageTexts();
// Every front-end page file: the set-up pages in place of the stand-ins of their names.
std::vector<PageText> AllFrontEndPageTexts();

}  // namespace layouttool
