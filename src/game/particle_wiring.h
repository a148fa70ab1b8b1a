#pragma once
// The particles' seams: the level data's definition block and texture
// dictionary, and the load part the particles owe once the level's files
// are read.

void InstallParticleWiring();
