/*
 * Copies a colour attribute into the shared render settings, so the last one read wins.
 */
#include "levelobjects/render_trigger.h"

#include "render/render_settings.h"

void RenderTrigger::SetParticleTint(std::uint32_t colour) {
    std::uint8_t* tint = GetRenderSettings().particleTint;
    // 0x80FF4020 gives 255, 64 and 32; the alpha byte 0x80 is dropped.
    tint[0] = static_cast<std::uint8_t>(colour >> 16);
    tint[1] = static_cast<std::uint8_t>(colour >> 8);
    tint[2] = static_cast<std::uint8_t>(colour);
}

void RenderTrigger::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        std::uint32_t colour = 0;
        // A colour too short to read leaves the tint as it was.
        if (it.Id() == kAttrParticleTint && it.Read(&colour, sizeof colour)) SetParticleTint(colour);
    }
}
