/*
 * Ties the particle systems, their definitions and the particle mesh models to the life of a
 * level, and keeps the log of requested effects. ParticlesInit creates the pools and the id map
 * that the other hooks work on, UpdateParticles runs the systems each frame, and ParticlesLevelEnd
 * takes systems, meshes and definitions down. The mesh table is filled by AddParticleMesh or from
 * the level data by ReadParticleMeshes, and searched by FindParticleMesh. Log and table are fixed
 * arrays with a count, and both refuse new rows when full.
 */
#include "render/particles.h"

#include "core/host_log.h"
#include "render/decals.h"
#include "render/particle_definitions.h"
#include "render/particle_spawners.h"
#include "render/particle_systems.h"
#include "render/triggered_particles.h"

namespace {
int g_updates = 0;
}  // namespace

void ParticlesInit() {
    ParticleSystemsInit();
    ParticleDefinitionsInit();
    // The systems borrow their definitions: a second block stops them first.
    SetParticleDefinitionsReplaceHook(StopAllParticleSystems);
}

void ParticlesLevelStart() { ParticlesRestart(0); }

void ParticlesRestart(int unload) {
    ResetParticleSortNodes();
    // Must come before FreeParticleDefinitions below, or live systems would still point at freed
    // definitions.
    StopAllParticleSystems();
    if (!unload) return;
    DecalsLevelStart();
    FreeParticleDefinitions();
}

void ParticlesLevelEnd() {
    // Starting again from zero puts the next level's first log line at its 60th update.
    g_updates = 0;
    ParticleSystemsShutdown();
    ClearParticleMeshes();
    ParticleDefinitionsShutdown();
}

void UpdateParticles(float frameTime) {
    UpdateParticleSystems(frameTime);
    // Once a second the log tells what the effects hold.
    if (++g_updates % 60 == 0)
        HostLog("particles: %d systems (%d counted), %d spawners, %d decals, %d triggered effects\n",
                ActiveParticleSystemCount(), CountedParticleSystemCount(), ParticleSpawnersInUse(), DecalCount(),
                TriggeredParticleCount());
}

#include "core/host_log.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_stream.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kEffectLines = 512;
char g_effectLog[kEffectLines][96];
int g_effectLines = 0;

// One row of the mesh table. A row from AddParticleMesh has no clump or frame, so its atomic stays
// the caller's and is not destroyed here.
struct ParticleMesh {
    char name[20];
    RpAtomic* atomic;
    // Owned when the level data brought the model.
    RpClump* clump;
    RwFrame* frame;
};
constexpr int kParticleMeshes = 50;
ParticleMesh g_meshes[kParticleMeshes] = {};
int g_meshCount = 0;

}  // namespace

std::vector<std::string> EffectRequestLines() { return {g_effectLog, g_effectLog + g_effectLines}; }

void ClearEffectRequestLog() { g_effectLines = 0; }

// Once 512 lines are kept, further ones are dropped until the log is cleared, so the oldest
// survive.
void EffectRequestLogAdd(const char* line) {
    if (g_effectLines < kEffectLines) std::snprintf(g_effectLog[g_effectLines++], sizeof g_effectLog[0], "%s", line);
}

RpAtomic* FindParticleMesh(const char* name) {
    if (!name) return nullptr;
    char wanted[64];
    // Rows hold the name with its suffix, so "spark" is looked up as "spark.rp2". With duplicate
    // names the earliest row wins.
    std::snprintf(wanted, sizeof wanted, "%s.rp2", name);
    for (int i = 0; i < g_meshCount; ++i)
        if (strcasecmp(g_meshes[i].name, wanted) == 0) return g_meshes[i].atomic;
    return nullptr;
}

bool AddParticleMesh(const char* fileName, RpAtomic* atomic) {
    if (!fileName || !atomic || g_meshCount >= kParticleMeshes || std::strlen(fileName) > 19) return false;
    ParticleMesh& m = g_meshes[g_meshCount++];
    std::snprintf(m.name, sizeof m.name, "%s", fileName);
    m.atomic = atomic;
    return true;
}

void ClearParticleMeshes() {
    for (ParticleMesh& m : g_meshes) {
        // The frame was made apart from the clump's own hierarchy, so destroying the clump does
        // not cover it.
        if (m.clump) RpClumpDestroy(m.clump);
        if (m.frame) RwFrameDestroy(m.frame);
        m = ParticleMesh{};
    }
    g_meshCount = 0;
}

namespace {

RpAtomic* FirstAtomic(RpAtomic* atomic, void* data) {
    auto** first = static_cast<RpAtomic**>(data);
    // Returning the atomic keeps the enumeration going; this test makes later atomics leave the
    // first one in place.
    if (*first == nullptr) *first = atomic;
    return atomic;
}

}  // namespace

void ReadParticleMeshes(RwStream* stream) {
    constexpr RwUInt32 kNameBytes = 44;
    RwUInt32 count = 0;
    // The product is taken in 64 bits: a count of 100,000,000 needs 4,400,000,000 bytes, which
    // would wrap in 32 bits and pass the check. Checking first also bounds the allocation below.
    if (!RwStreamReadUInt32(stream, &count, 4) || !RwStreamHolds(stream, std::uint64_t{count} * kNameBytes)) {
        HostLog("particle meshes: the name table runs past its block; no meshes read\n");
        return;
    }
    std::vector<char> names(std::size_t{count} * kNameBytes);
    if (count && RwStreamRead(stream, names.data(), static_cast<RwUInt32>(names.size())) != names.size()) return;
    RwUInt32 next = 0;
    for (RwUInt32 i = 0; i < count; ++i) {
        RwUInt32 length = 0;
        if (!RwStreamFindChunk(stream, rwID_CLUMP, &length, nullptr)) break;
        // A name is taken only when its model is there.
        const char* name = &names[std::size_t{next++} * kNameBytes];
        // A name may fill all 44 bytes with no terminator, hence the bounded length.
        const std::size_t nameLength = strnlen(name, kNameBytes);
        RpClump* clump = RpClumpStreamRead(stream, length);
        if (!clump) {
            HostLog("particle meshes: a model does not read; the rest are skipped\n");
            break;
        }
        RpAtomic* atomic = nullptr;
        RpClumpForAllAtomics(clump, FirstAtomic, &atomic);
        RwFrame* frame = atomic ? RwFrameCreate() : nullptr;
        // A dropped model has already used up its name, so the names and models after it stay in
        // step.
        if (!frame || nameLength >= sizeof(ParticleMesh::name) || g_meshCount >= kParticleMeshes) {
            HostLog("particle meshes: model %u has no atomic, a name of %u characters or no room; dropped\n",
                    static_cast<unsigned>(i), static_cast<unsigned>(nameLength));
            if (frame) RwFrameDestroy(frame);
            RpClumpDestroy(clump);
            continue;
        }
        RwFrameSetIdentity(frame);
        RpAtomicSetFrame(atomic, frame);
        ParticleMesh& m = g_meshes[g_meshCount++];
        std::memcpy(m.name, name, nameLength);
        // The length is at most 19 here, so the terminator fits in the 20-byte field.
        m.name[nameLength] = '\0';
        m.atomic = atomic;
        m.clump = clump;
        m.frame = frame;
    }
}
