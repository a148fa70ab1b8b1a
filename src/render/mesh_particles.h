#pragma once
// Mesh particle systems: particles that are small models, flown step by
// step here. Each slot has a state record and a world matrix; the whole
// matrix array, free slots parked far away included, is drawn each frame
// as instances of one model. A particle may carry a child sprite system
// that follows its path or trails behind it.

#include <cstdint>

struct ParticleDefinition;
struct ParticleSystem;
struct RpAtomic;
struct RwMatrix;

struct MeshParticleState {
    float age;  // seconds; below 0 a free slot
    float velocity[3];  // world space
    float spinAxis[3];  // unit length
    float spinRate;  // radians a second
    std::int32_t childSpawned;
};
static_assert(sizeof(MeshParticleState) == 36, "a state is nine words");

// The mesh part of a particle system.
struct MeshSystemPart {
    RwMatrix* matrices = nullptr;
    MeshParticleState* states = nullptr;
    float clock = 0.0f;  // seconds since start
    float lastEmission = 0.0f;
    float lastChildEmission = 0.0f;
    std::int32_t live = 0;
    std::int32_t count = 0;
    RpAtomic* model = nullptr;
};

// Motion flags of a mesh system.
constexpr std::uint32_t kMeshEmitting = 0x01;
constexpr std::uint32_t kMeshChildSpawned = 0x04;
// A free slot's matrix sits this far along z.
constexpr float kMeshParkedZ = 10000000.0f;

// The mesh part of a start: the system matrix (a rotation with an axis
// shorter than 1e-4 becomes the identity, then made orthonormal), the two
// arrays (false when either cannot be had, or the count is 0 or less), every
// slot free and parked, the model by the definition's name, the clocks 0
// and the system emitting.
bool StartMeshSystem(ParticleSystem* system, const ParticleDefinition* definition, const RwMatrix* spawn);
// One step of dt seconds: emission into free slots, the live particles
// moved, aged, turned and freed, their children spawned. 0 once a finite
// system has passed duration + lifetime.
int UpdateMeshParticles(ParticleSystem* system, float dt);
// The whole matrix array as instances of the model (nothing without one).
void DrawMeshSystem(ParticleSystem* system);
// The arrays back to the heap (at the stop).
void FreeMeshSystemArrays(ParticleSystem* system);
// A newborn's spin axis from its three draws in [-1, 1): the draws made
// unit length, or (0, 1, 0) when all three are 0 and give no direction.
void MeshParticleSpinAxis(float x, float y, float z, float axis[3]);
// Mesh particles whose arrays are allocated.
int MeshParticlesAllocated();
