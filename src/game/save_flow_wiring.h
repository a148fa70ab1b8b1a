#pragma once
// The level end's memory-card save: the freed section memory lent to the
// save manager and the text bank, the save conversation run on the level
// camera over the game's card, and the screen loops' frames ended as the
// run loop ends its own.

void InstallSaveFlowWiring();
