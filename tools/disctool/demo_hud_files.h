#pragma once
// The demo disc's HUD files: the fonts and their glyph dictionary, the pad
// pictures ("0000" to "0019", "1001" to "1003"), the HUD's texture
// dictionary (a texture for every element), the loading banner and the
// load screen; and the level's two shell configuration objects that lay
// out the HUD and the console.

#include <vector>

#include "cmdstream/command_stream_writer.h"
#include "disctool/demo_level.h"

void AddDemoHudFiles(std::vector<DemoLevelFile>& files);
void AddDemoHudObjects(CommandStreamWriter& w);
