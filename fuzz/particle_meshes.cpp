// The level's particle mesh block (game data kind 26) on arbitrary bytes:
// read, looked up by every name a seed uses, then cleared.

#include "input_balance.h"
#include "platform/rw/rw_stream.h"
#include "render/particles.h"
#include "render_engine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RwCamera* camera = StartRenderEngine();
    (void)camera;
    const InputBalance balance;
    RwMemory memory{const_cast<RwUInt8*>(data), static_cast<RwUInt32>(size)};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ReadParticleMeshes(s);
    RwStreamClose(s, nullptr);
    for (const char* name : {"tracer", "shell", "abcdefghijklmnop", ""}) FindParticleMesh(name);
    ClearParticleMeshes();
    return 0;
}
