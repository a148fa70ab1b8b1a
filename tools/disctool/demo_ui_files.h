#pragma once
// The toolkit's demo images: the atlas "uiatlas" (.txd and .index) that the
// front end's toolkit card draws. Its fonts come with the design's fonts.

#include <vector>

#include "disctool/demo_level.h"

void AddDemoUiFiles(std::vector<DemoLevelFile>& files);
