#pragma once
// Start and stop of the framework for a game. (Placeholder.)

void FrameworkStart(unsigned width, unsigned height, unsigned rasterDepth);
void FrameworkStop();
