/*
 * Keeps one shared dictionary pointer; setting another replaces it without destroying the old.
 */
#include "render/particle_tex_dictionary.h"

namespace {
RwTexDictionary* g_dictionary = nullptr;
}  // namespace

RwTexDictionary* GetParticleTexDictionary() { return g_dictionary; }
void SetParticleTexDictionary(RwTexDictionary* dictionary) { g_dictionary = dictionary; }
