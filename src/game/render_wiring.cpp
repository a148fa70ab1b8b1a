#include "game/render_wiring.h"

#include "framework/level_lights.h"
#include "framework/level_sections.h"
#include "render/mesh_batch.h"

void InstallRenderWiring() {
    // The entity pass's lights: the level's ambient light and the renderer's
    // entity light slot 0.
    MeshBatchSetEntityLights(LevelAmbientLight, [] { return RendererLight(0); });
}
