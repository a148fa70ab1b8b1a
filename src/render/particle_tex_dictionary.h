#pragma once
// The level's particle texture dictionary, where the particle effects and
// the ground shadows find their textures by name. The level data's particle
// textures record fills it; until then it is none and lookups find nothing.

struct RwTexDictionary;

RwTexDictionary* GetParticleTexDictionary();
void SetParticleTexDictionary(RwTexDictionary* dictionary);
