// The level's particle definition block (game data kind 11) on arbitrary
// bytes: read, every entry looked up by id and by name, each sprite
// definition started, aged a frame and drawn, bound to a small dictionary
// that arrives after it, then unloaded.

#include "input_balance.h"
#include "particlewriter/particle_writer.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_matrix.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "render_engine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RwCamera* camera = StartRenderEngine();
    static std::vector<std::uint8_t> textures = particlewriter::WriteTexDictionary();
    const InputBalance balance;
    ParticleDefinitionsInit();
    ParticleSystemsInit();
    ReadParticleDefinitions(data, size);
    RwMatrix at;
    RwMatrixSetIdentity(&at);
    at.pos.z = 100.0f;
    for (const ParticleDefinitionEntry& e : ParticleDefinitionEntries()) {
        FindParticleDefinition(e.id);
        // The index names carry their ".dpp"; the lookup adds it.
        const std::string name(e.name, strnlen(e.name, sizeof e.name));
        FindParticleDefinitionByName(name.substr(0, name.size() > 4 ? name.size() - 4 : 0).c_str());
        const ParticleDefinition& d = e.definition;
        ParticleSpriteCount(d);
        ParticleSpriteSpacing(d);
        ParticleMiddleColour(d);
        // Mesh systems take heap arrays of the definition's count: left out.
        if (!ParticleIsMeshDefinition(d)) CreateParticleSystem(&d, &at, 0, 0, 0, 0);
    }
    UpdateParticleSystems(1.0f);
    if (RwCameraBeginUpdate(camera)) {
        RenderParticles(1, 0);
        RwCameraEndUpdate(camera);
    }
    ParticleSystemsShutdown();
    RwMemory memory{textures.data(), static_cast<RwUInt32>(textures.size())};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ReadParticleTexDictionary(s);
    RwStreamClose(s, nullptr);
    ParticleDefinitionsShutdown();
    return 0;
}
