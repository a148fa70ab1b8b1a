#pragma once
// The level end's hooks: the sound layer's pause fade and the last picture
// shown twice as the level goes; the memory-card save with the freed
// section memory lent to the save manager and the text bank, the save
// conversation run on the level camera over the game's card, and the
// screen loops' frames ended as the run loop ends its own.

void InstallSaveFlowWiring();
