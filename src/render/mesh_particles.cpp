/*
 * Runs particle systems whose particles are instances of one small model, from array allocation to
 * drawing. A start fills a fixed set of slots, and an update walks them in order: a free slot may
 * take a birth, a live one is moved, turned, retired or given a child system. A negative age marks
 * a slot as free, and a slot's state and matrix share one index. The whole matrix array is drawn,
 * so freeing a slot must also park it. Start comes before update and draw, and the arrays must be
 * freed before another start.
 */
#include "render/mesh_particles.h"

#include "core/heap_layer.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_matrix.h"
#include "render/mesh_batch.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "render/particles.h"
#include "render/sprite_particles.h"

#include <cmath>
#include <new>

namespace {

// Emissions count in 1/66.67 s steps, not 1/60.
constexpr float kEmissionScale = 66.666664f;
constexpr float kPi = 3.14159265f;
// File scope: a count over every system's meshes, read by tests and the log.
int g_allocated = 0;

float Random01() { return static_cast<float>(RpRandom() & 0x7FFFFFFFu) * (1.0f / 2147483648.0f); }

// Truncates, held to the int range; NaN is 0.
int Truncate(float x) {
    // Converting a float outside the int range is undefined, so NaN and both ends are settled
    // before the cast. 2147483647.0f is held as 2^31, so that test catches exactly the first value
    // that does not fit.
    if (!(x == x)) return 0;
    if (x >= 2147483647.0f) return 2147483647;
    if (x <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(x);
}

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Leaves the matrix position out, so it suits velocities and offsets, not points; any scale in the
// axes carries over to the result.
RwV3d Rotate(const RwMatrix& m, float x, float y, float z) {
    return RwV3d{m.right.x * x + m.up.x * y + m.at.x * z, m.right.y * x + m.up.y * y + m.at.y * z,
                 m.right.z * x + m.up.z * y + m.at.z * z};
}

// v turned about the unit axis by the angle.
RwV3d Turn(const RwV3d& v, const float axis[3], float angle) {
    // The axis has to be unit length, or the result is stretched as well as turned. A quarter turn
    // about (0, 1, 0) takes (1, 0, 0) to (0, 0, -1): the cosine and dot terms vanish and the cross
    // product is left.
    const float c = std::cos(angle), s = std::sin(angle);
    const float kx = axis[0], ky = axis[1], kz = axis[2];
    const float dot = kx * v.x + ky * v.y + kz * v.z;
    const RwV3d cross{ky * v.z - kz * v.y, kz * v.x - kx * v.z, kx * v.y - ky * v.x};
    return RwV3d{v.x * c + cross.x * s + kx * dot * (1 - c), v.y * c + cross.y * s + ky * dot * (1 - c),
                 v.z * c + cross.z * s + kz * dot * (1 - c)};
}

void Scale(RwV3d& v, float s) { v = RwV3d{v.x * s, v.y * s, v.z * s}; }

void Spawn(ParticleSystem* system, int slot) {
    const ParticleDefinition& d = *system->definition;
    MeshSystemPart& mesh = system->mesh;
    MeshParticleState& st = mesh.states[slot];
    RwMatrix& m = mesh.matrices[slot];
    st.age = 0.0f;
    st.spinAxis[0] = st.spinAxis[1] = st.spinAxis[2] = 0.0f;
    st.spinRate = 0.0f;
    st.childSpawned = 0;
    // Copying the whole emitter matrix also brings the slot back from its parked z.
    m = system->emitter;
    float v[3];
    // Half the range lies on either side of the base: base 1, range 0.35 and speed scale 30 give
    // 247.5 to 352.5 units a second.
    for (int i = 0; i < 3; ++i) v[i] = (d.baseVelocity[i] + (Random01() - 0.5f) * d.velocityRange[i]) * d.speedScale * 10.0f;
    const RwV3d world = Rotate(m, v[0], v[1], v[2]);
    st.velocity[0] = world.x, st.velocity[1] = world.y, st.velocity[2] = world.z;
    if (d.rotation != 0) {
        const float x = 2.0f * Random01() - 1.0f;
        const float y = 2.0f * Random01() - 1.0f;
        const float z = 2.0f * Random01() - 1.0f;
        MeshParticleSpinAxis(x, y, z, st.spinAxis);
        // A rotation of 2 allows up to 2 pi radians, one full turn, a second.
        st.spinRate = Random01() * static_cast<float>(d.rotation) * kPi;
    }
    float e[3];
    for (int i = 0; i < 3; ++i) e[i] = (Random01() - 0.5f) * d.spawnExtent[i];
    const RwV3d offset = Rotate(m, e[0], e[1], e[2]);
    m.pos = RwV3d{m.pos.x + offset.x, m.pos.y + offset.y, m.pos.z + offset.z};
    // The scale goes in last: velocity and offset are rotated by the same matrix above and would
    // otherwise grow with the model.
    Scale(m.right, d.meshScale);
    Scale(m.up, d.meshScale);
    Scale(m.at, d.meshScale);
    ++mesh.live;
}

// Two modes: with a child rate, one child is left at the particle's place whenever k is not 0,
// however large k is; without one, a single child is spawned for the particle's whole life.
void Children(ParticleSystem* system, int slot, int k) {
    const ParticleDefinition& d = *system->definition;
    MeshParticleState& st = system->mesh.states[slot];
    if (d.childRate != 0.0f && k == 0) return;
    system->motionFlags |= kMeshChildSpawned;
    RwMatrix at;
    // The child takes over the position alone, not the particle's turn or scale.
    RwMatrixSetIdentity(&at);
    at.pos = system->mesh.matrices[slot].pos;
    if (d.childRate != 0.0f) {
        SpawnParticleSystemByName(d.childName, &at, 0, 1, 0, 0);
        return;
    }
    if (st.childSpawned) return;
    ParticleSystem* child = SpawnParticleSystemByName(d.childName, &at, 0, 1, 0, 0);
    if (!child) return;  // tried again next frame
    // A sprite child flies the particle's path by itself.
    if (!(child->flags & kParticleMesh)) {
        const float gravity[3] = {d.acceleration[0] * 20.1f, d.acceleration[1] * 20.1f, d.acceleration[2] * 20.1f};
        SetSystemEmitterVelocity(&child->sprite, st.velocity);
        SetSystemEmitterGravity(&child->sprite, gravity);
    }
    st.childSpawned = 1;
}

// The slot is still drawn after this, so moving it out along z is what makes it vanish. The update
// loop has already passed it, so it is reused in a later step at the earliest.
void Free(MeshSystemPart& mesh, int slot) {
    mesh.states[slot].age = -1.0f;
    --mesh.live;
    mesh.matrices[slot].pos.z = kMeshParkedZ;
}

}  // namespace

bool StartMeshSystem(ParticleSystem* system, const ParticleDefinition* d, const RwMatrix* spawn) {
    RwMatrix m = *spawn;
    // An axis this short has no usable direction to normalise, so the rotation is given up and the
    // position kept.
    if (Length(m.right) < 1e-4f || Length(m.up) < 1e-4f || Length(m.at) < 1e-4f) {
        const RwV3d pos = m.pos;
        RwMatrixSetIdentity(&m);
        m.pos = pos;
    }
    RwMatrixOrthoNormalize(&system->emitter, &m);
    MeshSystemPart& mesh = system->mesh;
    // This forgets old array pointers without freeing them, which is why an earlier start's arrays
    // must be gone by now.
    mesh = MeshSystemPart{};
    if (d->meshParticleCount <= 0) return false;
    const auto count = static_cast<std::size_t>(d->meshParticleCount);
    mesh.matrices = static_cast<RwMatrix*>(MemAllocArray(count * sizeof(RwMatrix)));
    mesh.states = static_cast<MeshParticleState*>(MemAllocArray(count * sizeof(MeshParticleState)));
    // One array may have been had without the other. The count is still 0 here, so the clean-up
    // leaves the global total unchanged.
    if (!mesh.matrices || !mesh.states) {
        FreeMeshSystemArrays(system);
        return false;
    }
    mesh.count = d->meshParticleCount;
    g_allocated += mesh.count;
    for (int i = 0; i < mesh.count; ++i) {
        // The heap hands back raw memory, so the elements are constructed in place.
        new (&mesh.matrices[i]) RwMatrix(system->emitter);
        mesh.matrices[i].pos.z = kMeshParkedZ;
        new (&mesh.states[i]) MeshParticleState{-1.0f, {0, 0, 0}, {0, 0, 0}, 0.0f, 0};
    }
    mesh.model = FindParticleMesh(d->meshName);
    system->motionFlags = kMeshEmitting;
    return true;
}

int UpdateMeshParticles(ParticleSystem* system, float dt) {
    const ParticleDefinition& d = *system->definition;
    MeshSystemPart& mesh = system->mesh;
    mesh.clock += dt;
    int n = 0;
    if (system->motionFlags & kMeshEmitting) {
        // The emission clock moves only when a birth is due, so short steps add up. At rate 0.25
        // and 60 steps a second each step is worth 0.28: three give 0, the fourth reaches 1.11 and
        // gives one birth. Births that find no free slot are not carried over.
        n = Truncate(d.rate * (mesh.clock - mesh.lastEmission) * kEmissionScale);
        if (n > 0) mesh.lastEmission = mesh.clock;
    }
    const int k = Truncate(d.childRate * (mesh.clock - mesh.lastChildEmission) * kEmissionScale);
    if (k > 0) mesh.lastChildEmission = mesh.clock;
    for (int i = 0; i < mesh.count; ++i) {
        MeshParticleState& st = mesh.states[i];
        if (st.age < 0.0f) {
            if (n > 0) {
                Spawn(system, i);
                --n;
            }
            // A newborn is left alone until the next step, so it is first drawn at its birth place
            // with age 0.
            continue;
        }
        RwMatrix& m = mesh.matrices[i];
        st.age += dt;
        // Velocity changes before position, so the move below already uses the new speed. An
        // acceleration of -20 takes 400 units a second off each second.
        for (int a = 0; a < 3; ++a) st.velocity[a] += d.acceleration[a] * dt * 20.0f;
        m.pos = RwV3d{m.pos.x + st.velocity[0] * dt, m.pos.y + st.velocity[1] * dt, m.pos.z + st.velocity[2] * dt};
        if (d.rotation != 0) {
            const float angle = st.spinRate * dt;
            m.right = Turn(m.right, st.spinAxis, angle);
            m.up = Turn(m.up, st.spinAxis, angle);
            m.at = Turn(m.at, st.spinAxis, angle);
        }
        if (st.age >= d.lifetime) {
            Free(mesh, i);
            continue;
        }
        if (d.childFlag) Children(system, i, k);
    }
    // With duration 10 and lifetime 4, births stop after the first step past 10 s and 0 is
    // returned past 14 s. A duration of 0 skips both tests, so the system runs until it is stopped
    // from outside.
    if (d.duration > 0.0f) {
        if (mesh.clock > d.duration) system->motionFlags &= ~kMeshEmitting;
        if (mesh.clock > d.duration + d.lifetime) return 0;
    }
    return 1;
}

void DrawMeshSystem(ParticleSystem* system) {
    MeshSystemPart& mesh = system->mesh;
    if (!mesh.model) return;
    MeshBatchBegin(mesh.model, eMeshBatchLit, nullptr, nullptr, nullptr, nullptr);
    MeshBatchAdd(mesh.matrices, mesh.count);
    MeshBatchFlush();
}

void FreeMeshSystemArrays(ParticleSystem* system) {
    MeshSystemPart& mesh = system->mesh;
    if (mesh.matrices) MemFreeArray(mesh.matrices);
    if (mesh.states) MemFreeArray(mesh.states);
    // Uses the count before it is cleared; a second call then subtracts 0 and finds no arrays to
    // free.
    g_allocated -= mesh.count;
    mesh.matrices = nullptr;
    mesh.states = nullptr;
    mesh.count = 0;
    mesh.live = 0;
}

void MeshParticleSpinAxis(float x, float y, float z, float axis[3]) {
    const float length = Length(RwV3d{x, y, z});
    // A zero draw has no direction (and a division by 0 none either): up.
    if (!(length > 0.0f)) {
        axis[0] = 0.0f, axis[1] = 1.0f, axis[2] = 0.0f;
        return;
    }
    // Draws of (0.3, 0, 0.4) have length 0.5 and give (0.6, 0, 0.8).
    axis[0] = x / length, axis[1] = y / length, axis[2] = z / length;
}

int MeshParticlesAllocated() { return g_allocated; }
