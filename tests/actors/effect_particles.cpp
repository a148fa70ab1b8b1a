/*
 * Writes a definition block in memory, loads it into the particle module, and finds the systems
 * playing from it. An EffectParticles object has to exist before the effects are spawned and
 * outlive them, because its destructor ends the particle level. Both lookups turn the id into a
 * definition and compare its address with each active system's.
 */
#include "effect_particles.h"

#include "particlewriter/particle_writer.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "render/particles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

EffectParticles::EffectParticles(std::initializer_list<std::uint32_t> ids) {
    ParticlesInit();
    std::vector<particlewriter::DefinitionDesc> definitions;
    for (std::uint32_t id : ids) {
        particlewriter::DefinitionDesc d;
        char name[16];
        // The prefix, eight hex digits and the terminator take 11 of the 16 bytes: id 0x4F gives
        // "fx0000004f".
        std::snprintf(name, sizeof name, "fx%08x", id);
        d.name = name;
        d.id = id;
        d.duration = 0.25f;
        d.lifetime = 0.5f;
        definitions.push_back(d);
    }
    const std::vector<std::uint8_t> block = particlewriter::WriteBlock(definitions);
    EXPECT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
}

EffectParticles::~EffectParticles() {
    ParticlesLevelEnd();
    SetParticleDefinitionsReplaceHook(nullptr);
}

ParticleSystem* NewestParticleSystem(std::uint32_t id) {
    const ParticleDefinition* d = FindParticleDefinition(id);
    for (ParticleSystem* s = d ? ActiveParticleSystems() : nullptr; s; s = s->next)
        if (s->definition == d) return s;
    return nullptr;
}

int LiveParticleSystems(std::uint32_t id) {
    const ParticleDefinition* d = FindParticleDefinition(id);
    int n = 0;
    for (ParticleSystem* s = d ? ActiveParticleSystems() : nullptr; s; s = s->next) n += s->definition == d;
    return n;
}
