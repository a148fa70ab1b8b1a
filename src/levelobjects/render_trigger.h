#pragma once
// The level's render settings object: a plain attribute object that writes
// the renderer's settings as its packet is read. Of those settings this
// object so far writes the particle tint (attribute 26), by which tinted
// particle systems scale their colours; the others keep their defaults.

#include "framework/behavior.h"

#include <cstdint>

class RenderTrigger : public CBehavior {
public:
    static constexpr const char* kClassName = "RenderTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x40;
    static constexpr std::uint32_t kAttrParticleTint = 26;

    void HandleAttributes(const AttributePacket& packet) override;

    // A colour word (alpha 24-31, red 16-23, green 8-15, blue 0-7) as the
    // particle tint: its red, green and blue bytes.
    static void SetParticleTint(std::uint32_t colour);
};
