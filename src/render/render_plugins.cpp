#include "render/render_plugins.h"

#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_texture.h"
#include "render/pds_pipes.h"

bool RegisterRenderPlugins() {
    RwInt32 engine = RwEngineGetPluginOffset(kRenderPluginId);
    if (engine < 0) {
        engine = RwEngineRegisterPlugin(kRenderEngineExtensionBytes, kRenderPluginId, nullptr, nullptr);
    }
    RwInt32 texture = RwTextureGetPluginOffset(kRenderPluginId);
    if (texture < 0) {
        texture = RwTextureRegisterPlugin(kRenderTextureExtensionBytes, kRenderPluginId, nullptr, nullptr, nullptr);
    }
    return engine >= 0 && texture >= 0;
}

void RegisterPdsPipelines(bool afterAttaches) {
    if (afterAttaches) {
        RegisterPdsPipesAfter();
    } else {
        RegisterPdsPipesBefore();
    }
}
