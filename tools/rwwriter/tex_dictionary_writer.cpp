/*
 * Writes a dictionary of 32-bit textures: a struct with the count, a native texture chunk per
 * entry, then an extension. The dictionary's stamp is set on the writer before the first chunk
 * opens and replaced after the last one closes, so it applies to the whole dictionary.
 */
#include "rwwriter/tex_dictionary_writer.h"

namespace rwwriter {

void WriteNativeTexture(ChunkWriter& out, const TextureDesc& t) {
    out.Begin(0x15);
    out.Begin(0x01);
    out.U32(t.deviceId);
    out.U32(t.filterAddressing);
    out.FixedText(t.name, 32);
    out.FixedText(t.mask, 32);
    out.U16(t.width);
    out.U16(t.height);
    out.U8(32);
    out.U8(1);
    out.U8(4);
    out.U8(0);
    // The size follows from the dimensions, not from the pixels supplied: a 2 by 2 texture takes
    // 16 bytes, so 4 given bytes are followed by 12 of 255.
    const std::size_t bytes = std::size_t{t.width} * t.height * 4;
    out.U32(static_cast<std::uint32_t>(bytes));
    for (std::size_t i = 0; i < bytes; ++i) {
        out.U8(i < t.pixels.size() ? t.pixels[i] : 255);
    }
    // The size written above counts the pixels alone, not this float.
    if (t.mipmapK) {
        out.F32(*t.mipmapK);
    }
    out.End();
    out.EmptyExtension();
    out.End();
}

void WriteTexDictionary(ChunkWriter& out, const TexDictionaryDesc& dict) {
    out.SetStamp(dict.stamp);
    out.Begin(0x16);
    out.Begin(0x01);
    out.U16(static_cast<std::uint16_t>(dict.textures.size()));
    out.U16(dict.deviceId);
    out.End();
    for (const TextureDesc& t : dict.textures) {
        WriteNativeTexture(out, t);
    }
    out.EmptyExtension();
    out.End();
    // Goes back to the default stamp, not to one the caller may have set earlier.
    out.SetStamp(VersionStamp(kLibraryVersion, kBuildNumber));
}

std::vector<std::uint8_t> WriteTexDictionary(const TexDictionaryDesc& dict) {
    ChunkWriter out;
    WriteTexDictionary(out, dict);
    return out.Take();
}

TextureDesc SolidTexture(const std::string& name, std::uint16_t width, std::uint16_t height, std::uint8_t r,
                         std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    TextureDesc t;
    t.name = name;
    t.width = width;
    t.height = height;
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        t.pixels.insert(t.pixels.end(), {r, g, b, a});
    }
    return t;
}

}  // namespace rwwriter
