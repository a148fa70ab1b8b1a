#pragma once
// Puts the game's pipelines behind the renderer's hooks: the open DMA
// packet, a pipeline's plug-in data word, runs of the entity pipeline and
// its bones-dirty flag, and the world-style light block. (The mesh batches
// reach the batch pipelines by their own default back end.)

// The game calls it at start-up.
void InstallVu1RendererHooks();
