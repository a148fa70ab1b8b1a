#pragma once
// What the game gives the renderer at start-up: the entity lights a lit mesh
// batch takes when it is not given its own.

void InstallRenderWiring();
