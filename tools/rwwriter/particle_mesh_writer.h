#pragma once
// The body of the particle meshes game data (kind 26): a count, then that
// many 44-byte names, then a clump chunk per name.

#include "rwwriter/clump_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rwwriter {

struct ParticleMeshDesc {
    std::string name;  // with its ".rp2", at most 43 characters
    ClumpDesc clump;
};

std::vector<std::uint8_t> WriteParticleMeshes(const std::vector<ParticleMeshDesc>& meshes);
// The tracer model the projectiles draw: a thin box along z, its front end
// where the tracer pass puts the bullet.
ParticleMeshDesc TracerMesh();

}  // namespace rwwriter
