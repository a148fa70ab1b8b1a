#pragma once
// Materials and material lists (chunks 7 and 8) as worlds and geometries
// carry them, with their plug-in chunks (the game's surface value, 1959).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rwwriter/chunk_writer.h"

namespace rwwriter {

struct PluginChunk {
    std::uint32_t id;
    std::vector<std::uint8_t> payload;
};

struct MaterialDesc {
    std::uint8_t colour[4] = {255, 255, 255, 255};
    std::string texture;  // empty: no texture chunk
    std::string mask;
    std::uint32_t filterAddressing = 0x1102;
    float ambient = 1.0f;
    float specular = 1.0f;
    float diffuse = 1.0f;
    std::optional<std::uint32_t> surface;  // plug-in 1959
    std::optional<std::int32_t> effects;   // material effects plug-in 0x120
    std::vector<PluginChunk> plugins;      // any further plug-in chunks
    std::vector<std::string> uvAnims;      // UV-animation chunk 0x135 (slot 0 plays) when not empty
};

constexpr std::uint32_t kMaterialSurfacePluginId = 1959;

void WriteMaterial(ChunkWriter& out, const MaterialDesc& material);
// Every entry its own material (no sharing).
void WriteMaterialList(ChunkWriter& out, const std::vector<MaterialDesc>& materials);
// An extension chunk holding the given plug-in chunks.
void WriteExtension(ChunkWriter& out, const std::vector<PluginChunk>& plugins);

}  // namespace rwwriter
