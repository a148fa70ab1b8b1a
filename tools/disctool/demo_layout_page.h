#pragma once
// The demo page "DEMO.layout": a panel border under a titled title bar,
// two buttons with "click" (the second with "losefocus"), an icon and a
// waiting text driven by a source, over the toolkit's atlas and fonts.

#include <string>
#include <vector>

#include "disctool/demo_level.h"

// The page in layouttool's text form.
const std::string& DemoLayoutPageText();
void AddDemoLayoutPage(std::vector<DemoLevelFile>& files);
// The online front end's pages (the disc's, not the level's).
void AddFrontEndPages(std::vector<DemoLevelFile>& files);
