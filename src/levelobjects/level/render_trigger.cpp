/*
 * Turns a packet's attributes into writes to the one settings object that GetRenderSettings
 * returns. The loop visits each attribute filed under this class name, skips payloads shorter than
 * four bytes, and lets the id choose the setting. The object keeps no copy, so when an id occurs
 * twice the later one wins, and settings that the packet does not name stay as they were. Most
 * values are stored unchanged, while blend functions, cull mode, draw order and colours are mapped
 * first.
 */
#include "levelobjects/level/render_trigger.h"

#include "framework/attribute_packet.h"
#include "render/frame_renderer.h"
#include "render/render_settings.h"

namespace {

// Data 1-10 names the engine's blend functions 2-11; anything else is zero (1).
int BlendOf(std::int32_t data) { return data >= 1 && data <= 10 ? data + 1 : 1; }

// Any nonzero data sets the bit, not just 1, and the other bits of the word are kept.
void SetFlagBit(std::uint32_t* word, std::uint32_t bit, std::uint32_t data) {
    *word = data ? (*word | bit) : (*word & ~bit);
}

}  // namespace

void RenderTrigger::HandleAttributes(const AttributePacket& packet) {
    RenderSettings& s = GetRenderSettings();
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        const std::uint32_t word = it.ReadU32();
        const auto data = static_cast<std::int32_t>(word);
        // The same payload is taken as an integer and as a float, and each case uses the form its
        // setting needs.
        const float f = it.ReadFloat();
        // Fetched again for each attribute so that flags add up: from 0, attribute 20 stores 1,
        // then attribute 21 starts from that 1 and stores 3.
        auto flags = static_cast<std::uint32_t>(s.reserved2);
        switch (it.Id()) {
        case eAttrRenderSectors: s.renderSectors = data; break;
        case eAttrSectorWalk: s.sectorWalk = data; break;
        case eAttrCollectEntities: s.collectEntities = data; break;
        case eAttrReserved: s.reserved = data; break;
        case eAttrCullMode:
            // Data 0, 1 and 2 become 1, 2 and 3.
            if (data >= 0 && data <= 2) s.cullMode = data + 1;
            break;
        case eAttrSrcBlend: s.srcBlend = BlendOf(data); break;
        case eAttrDestBlend: s.destBlend = BlendOf(data); break;
        case eAttrVertexAlpha: s.vertexAlpha = data; break;
        case eAttrZWrite: s.zWrite = data; break;
        case eAttrZTest: s.zTest = data; break;
        case eAttrWorldRenderOrder: s.worldRenderOrder = data == 1 ? 1 : 2; break;
        case eAttrDepthMode: s.trueClipping = data; break;
        case eAttrSectionsPrelit:
            // The call below takes no argument, so the new value has to be stored before it.
            s.sectionsPrelit = data;
            SetSectionWorldsPrelit();
            break;
        case eAttrSectionsLit:
            s.sectionsLit = data;
            SetSectionWorldsLit();
            break;
        case eAttrFogType:
            if (data >= 0 && data <= 3) s.fogType = data;
            break;
        case eAttrFogColour: s.fogColour = word; break;
        case eAttrFogDensity: s.fogDensity = f; break;
        case eAttrFogDistance: s.fogDistance = f; break;
        case eAttrClearColour:
            // The word holds alpha in its top byte, then red, green and blue: 0x80112233 is stored
            // as 0x11, 0x22, 0x33, 0x80.
            s.clearColour[0] = static_cast<std::uint8_t>(word >> 16);
            s.clearColour[1] = static_cast<std::uint8_t>(word >> 8);
            s.clearColour[2] = static_cast<std::uint8_t>(word);
            s.clearColour[3] = static_cast<std::uint8_t>(word >> 24);
            break;
        case eAttrFlag1: SetFlagBit(&flags, 0x1, word), s.reserved2 = static_cast<int>(flags); break;
        case eAttrFlag2: SetFlagBit(&flags, 0x2, word), s.reserved2 = static_cast<int>(flags); break;
        case eAttrFlag4: SetFlagBit(&flags, 0x4, word), s.reserved2 = static_cast<int>(flags); break;
        case eAttrNearClip: s.nearClip = s.playerNearClip = f; break;
        case eAttrFarClip: s.farClip = s.farClipMirror = f; break;
        case eAttrSkyScale: s.backdropFactor = f; break;
        case eAttrParticleTint:
            s.particleTint[0] = static_cast<std::uint8_t>(word >> 16);
            s.particleTint[1] = static_cast<std::uint8_t>(word >> 8);
            s.particleTint[2] = static_cast<std::uint8_t>(word);
            break;
        case eAttrSpare27: s.spareWords[0] = word; break;
        case eAttrSpare30: s.spareWords[1] = word; break;
        case eAttrSpare31: s.spareWords[2] = word; break;
        default: break;  // 14, 28, 29 and 32 on have no effect
        }
    }
}
