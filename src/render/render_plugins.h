#pragma once
// The renderer's engine plug-ins: its engine-wide extension (0x1FF, 8 bytes)
// and its per-texture extension (0x1FF, 136 bytes), registered as the last
// entry of the engine start's attach table; and the registration of the
// game's pipelines with the pipeline-delivery plug-in, before and after the
// attaches (a placeholder until the game's pipelines exist).

#include <cstdint>

constexpr std::uint32_t kRenderPluginId = 0x1FF;
constexpr int kRenderEngineExtensionBytes = 8;
constexpr int kRenderTextureExtensionBytes = 136;

bool RegisterRenderPlugins();
void RegisterPdsPipelines(bool afterAttaches);
