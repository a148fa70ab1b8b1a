#pragma once
// Texture dictionaries (chunk 22) of native textures (chunk 21) holding RGBA
// pixels.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rwwriter/chunk_writer.h"

namespace rwwriter {

struct TextureDesc {
    std::string name;
    std::string mask;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::vector<std::uint8_t> pixels;  // width * height RGBA; short input is padded with white
    std::uint32_t filterAddressing = 0x1102;
    std::uint32_t deviceId = 0;
    std::optional<float> mipmapK;  // written after the pixels when set
};

struct TexDictionaryDesc {
    std::vector<TextureDesc> textures;
    std::uint16_t deviceId = 0;
    std::uint32_t stamp = VersionStamp(kLibraryVersion, kBuildNumber);  // every chunk's
};

void WriteNativeTexture(ChunkWriter& out, const TextureDesc& texture);
void WriteTexDictionary(ChunkWriter& out, const TexDictionaryDesc& dict);
std::vector<std::uint8_t> WriteTexDictionary(const TexDictionaryDesc& dict);

// A texture of one colour.
TextureDesc SolidTexture(const std::string& name, std::uint16_t width, std::uint16_t height, std::uint8_t r,
                         std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

}  // namespace rwwriter
