#pragma once
// What the blocking host and join loops run once a pass so the pages over
// them stay alive (a frame, and the pad's events in a join): the front end
// sets it around the call; none runs nothing.

void SetNetPageStep(void (*step)());
void NetPageStep();
