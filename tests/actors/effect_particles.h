#pragma once
// The effects of the actors under test as real particle systems: the
// particle module started with a short sprite definition for each id a
// test's effects name (so that what the code spawns lives in the module's
// active list), and the live systems of an id.

#include <cstdint>
#include <initializer_list>

struct ParticleSystem;

class EffectParticles {
public:
    explicit EffectParticles(std::initializer_list<std::uint32_t> ids);
    ~EffectParticles();
    EffectParticles(const EffectParticles&) = delete;
    EffectParticles& operator=(const EffectParticles&) = delete;
};

// The live systems started from the definition of the id, newest first.
int LiveParticleSystems(std::uint32_t id);
ParticleSystem* NewestParticleSystem(std::uint32_t id);
