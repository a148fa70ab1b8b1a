#pragma once
// What the game gives the renderer and takes from it at start-up: the entity
// lights a lit mesh batch takes when it is not given its own, and the
// renderer's clump flag for the entities that set it.

void InstallRenderWiring();
