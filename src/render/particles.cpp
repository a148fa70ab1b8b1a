#include "render/particles.h"

namespace {
FixedPool g_dppSystemFreeList;
FixedPool g_dppSystemFreeListPriority;
}  // namespace

void ParticlesInit() {
    g_dppSystemFreeList.Create(700, 336, "m_dppSystemFreeList", 16, false);
    g_dppSystemFreeListPriority.Create(50, 336, "m_dppSystemFreeListPriority", 16, false);
}

void ParticlesLevelStart() {}
void ParticlesLevelEnd() {
    g_dppSystemFreeList.Destroy(false);
    g_dppSystemFreeListPriority.Destroy(false);
}

void UpdateParticles() {}
const FixedPool& ParticleSystemPool() { return g_dppSystemFreeList; }
const FixedPool& ParticlePrioritySystemPool() { return g_dppSystemFreeListPriority; }

#include "platform/rw/rw_matrix.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

std::vector<std::string> g_effectLog;
std::uint32_t g_nextParticleHandle = 1;

struct ParticleMesh {
    char name[20];
    RpAtomic* atomic;
};
constexpr int kParticleMeshes = 50;
ParticleMesh g_meshes[kParticleMeshes] = {};
int g_meshCount = 0;

std::string At(const RwMatrix* m) {
    char text[96];
    if (!m) return "at none";
    std::snprintf(text, sizeof text, "at %.2f,%.2f,%.2f", m->pos.x, m->pos.y, m->pos.z);
    return text;
}

}  // namespace

std::vector<std::string>& EffectRequestLog() { return g_effectLog; }

void EffectRequestLogAdd(const std::string& line) {
    if (g_effectLog.size() < 512) g_effectLog.push_back(line);
}

std::uint32_t SpawnParticleSystem(std::uint32_t id, const RwMatrix* matrix, int kind, int, int, int) {
    char text[64];
    std::snprintf(text, sizeof text, "particle %08x ", id);
    EffectRequestLogAdd(text + At(matrix) + " kind " + std::to_string(kind));
    const std::uint32_t handle = g_nextParticleHandle++;
    if (g_nextParticleHandle == 0) g_nextParticleHandle = 1;
    return handle;
}

void StopParticleSystem(std::uint32_t handle) {
    if (handle) EffectRequestLogAdd("stop " + std::to_string(handle));
}

RpAtomic* FindParticleMesh(const char* name) {
    if (!name) return nullptr;
    char wanted[64];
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
    for (ParticleMesh& m : g_meshes) m = ParticleMesh{};
    g_meshCount = 0;
}
