/*
 * Writes materials as nested chunks, each opened by Begin and closed by its matching End. A
 * material is a struct chunk, an optional texture chunk and an extension, in that order. The
 * surface, effects and UV-animation fields are turned into plug-in chunks behind a copy of the
 * caller's own list, so WriteExtension treats them all alike.
 */
#include "rwwriter/material_writer.h"

namespace rwwriter {

void WriteExtension(ChunkWriter& out, const std::vector<PluginChunk>& plugins) {
    out.Begin(0x03);
    for (const PluginChunk& p : plugins) {
        out.Begin(p.id);
        out.Bytes(p.payload.data(), p.payload.size());
        out.End();
    }
    out.End();
}

void WriteMaterial(ChunkWriter& out, const MaterialDesc& m) {
    out.Begin(0x07);
    out.Begin(0x01);
    out.U32(0);
    out.Bytes(m.colour, 4);
    out.U32(0);
    // Must agree with the test below that writes the texture chunk, since a reader relies on this
    // word to know whether one follows.
    out.U32(m.texture.empty() ? 0 : 1);
    out.F32(m.ambient);
    out.F32(m.specular);
    out.F32(m.diffuse);
    out.End();
    if (!m.texture.empty()) {
        out.Begin(0x06);
        out.Begin(0x01);
        out.U32(m.filterAddressing);
        out.End();
        out.StringChunk(m.texture);
        out.StringChunk(m.mask);
        out.EmptyExtension();
        out.End();
    }
    std::vector<PluginChunk> plugins = m.plugins;
    // Splits a value into little-endian bytes whatever the host's order: 300 (0x12C) gives 2C 01
    // 00 00.
    auto word = [](std::uint32_t v) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    };
    if (m.surface) {
        plugins.push_back(PluginChunk{kMaterialSurfacePluginId, word(*m.surface)});
    }
    if (m.effects) {
        plugins.push_back(PluginChunk{0x120, word(static_cast<std::uint32_t>(*m.effects))});
    }
    if (!m.uvAnims.empty()) {
        std::vector<std::uint8_t> payload = word(static_cast<std::uint32_t>(m.uvAnims.size()));
        for (const std::string& name : m.uvAnims) {
            // Each name fills a 32-byte slot, cut to 31 characters so that a zero always ends it.
            // Two names give a payload of 4 + 64 = 68 bytes.
            for (std::size_t i = 0; i < 32; ++i) {
                payload.push_back(i < name.size() && i < 31 ? static_cast<std::uint8_t>(name[i]) : 0);
            }
        }
        plugins.push_back(PluginChunk{0x135, payload});
    }
    WriteExtension(out, plugins);
    out.End();
}

void WriteMaterialList(ChunkWriter& out, const std::vector<MaterialDesc>& materials) {
    out.Begin(0x08);
    out.Begin(0x01);
    out.U32(static_cast<std::uint32_t>(materials.size()));
    for (std::size_t i = 0; i < materials.size(); ++i) {
        // -1 says the entry has its own material chunk below, where an index would reuse an
        // earlier material.
        out.I32(-1);
    }
    out.End();
    for (const MaterialDesc& m : materials) {
        WriteMaterial(out, m);
    }
    out.End();
}

}  // namespace rwwriter
