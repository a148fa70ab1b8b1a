#include "game/render_wiring.h"

#include "framework/framework_hooks.h"
#include "framework/level_lights.h"
#include "framework/level_sections.h"
#include "render/entity_pipeline.h"
#include "render/mesh_batch.h"
#include "render/particles.h"
#include "world/entity/entity_services.h"

void InstallRenderWiring() {
    // The entity pass's lights: the level's ambient light and the renderer's
    // entity light slot 0.
    MeshBatchSetEntityLights(LevelAmbientLight, [] { return RendererLight(0); });

    // The renderer's clump flag is the entity pipeline's bones-dirty word:
    // an entity that sets it has its bones uploaded with its next atomic.
    // The upload is what clears it.
    EntityServices entities = GetEntityServices();
    entities.setRenderClumpFlag = [](int value) {
        if (value != 0) SetEntityBonesDirty();
    };
    SetEntityServices(entities);

    // The level's particle mesh models, which tracers and mesh particles draw.
    FrameworkHooks framework = GetFrameworkHooks();
    framework.readParticleMeshes = ReadParticleMeshes;
    SetFrameworkHooks(framework);
}
