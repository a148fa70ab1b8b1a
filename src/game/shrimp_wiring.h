#pragma once
// The shrimps' seam: the frame renderer draws the level's shrimp items
// between the world and the effects pass.

void InstallShrimpWiring();
