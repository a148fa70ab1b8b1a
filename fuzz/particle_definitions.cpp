// The level's particle definition block (game data kind 11) on arbitrary
// bytes: read, every entry looked up by id and by name, bound to a small
// dictionary that arrives after it, then unloaded.

#include "input_balance.h"
#include "particlewriter/particle_writer.h"
#include "platform/rw/rw_stream.h"
#include "render/particle_definitions.h"
#include "render_engine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RwCamera* camera = StartRenderEngine();
    (void)camera;
    static std::vector<std::uint8_t> textures = particlewriter::WriteTexDictionary();
    const InputBalance balance;
    ParticleDefinitionsInit();
    ReadParticleDefinitions(data, size);
    for (const ParticleDefinitionEntry& e : ParticleDefinitionEntries()) {
        FindParticleDefinition(e.id);
        if (const ParticleDefinition* d = FindParticleDefinitionByName(e.name)) {
            ParticleSpriteCount(*d);
            ParticleSpriteSpacing(*d);
            ParticleMiddleColour(*d);
        }
    }
    RwMemory memory{textures.data(), static_cast<RwUInt32>(textures.size())};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ReadParticleTexDictionary(s);
    RwStreamClose(s, nullptr);
    ParticleDefinitionsShutdown();
    return 0;
}
