#include "rwwriter/particle_mesh_writer.h"

#include <algorithm>

namespace rwwriter {

std::vector<std::uint8_t> WriteParticleMeshes(const std::vector<ParticleMeshDesc>& meshes) {
    std::vector<std::uint8_t> out;
    const std::uint32_t count = static_cast<std::uint32_t>(meshes.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    for (const ParticleMeshDesc& m : meshes) {
        std::uint8_t name[44] = {};
        std::copy_n(m.name.begin(), std::min<std::size_t>(m.name.size(), 43), name);
        out.insert(out.end(), name, name + 44);
    }
    for (const ParticleMeshDesc& m : meshes) {
        const std::vector<std::uint8_t> clump = WriteClump(m.clump);
        out.insert(out.end(), clump.begin(), clump.end());
    }
    return out;
}

ParticleMeshDesc TracerMesh() {
    ParticleMeshDesc mesh;
    mesh.name = "tracer.rp2";
    // A thin streak from z 30 to z 50: the tracer pass moves the model back
    // by 50 of its lengths, so the streak ends at the bullet and reaches 20
    // lengths back along its flight.
    GeometryDesc streak = BoxGeometry(0.5f);
    for (RwV3d& v : streak.vertices) v.z = 40.0f + v.z * 20.0f;
    mesh.clump.geometries.push_back(streak);
    mesh.clump.atomics.push_back(AtomicDesc{0, 0, 0x04});
    return mesh;
}

}  // namespace rwwriter
