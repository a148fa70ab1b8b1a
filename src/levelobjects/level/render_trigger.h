#pragma once
// The level's render settings object: a plain attribute object that writes
// the renderer's settings as its packet is read (render states of the world
// and entity passes, section lighting, fog, clip planes, the sky scale, the
// clear colour and the particle tint). Data outside a mapped range leaves
// the cull mode and the fog type as they were and gives blend function 1.

#include "framework/behavior.h"

#include <cstdint>

class RenderTrigger : public CBehavior {
public:
    static constexpr const char* kClassName = "RenderTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    enum Attribute : std::uint32_t {
        eAttrRenderSectors = 0,
        eAttrSectorWalk = 1,
        eAttrCollectEntities = 2,
        eAttrReserved = 3,
        eAttrCullMode = 4,
        eAttrSrcBlend = 5,
        eAttrDestBlend = 6,
        eAttrVertexAlpha = 7,
        eAttrZWrite = 8,
        eAttrZTest = 9,
        eAttrWorldRenderOrder = 10,
        eAttrDepthMode = 11,
        eAttrSectionsPrelit = 12,
        eAttrSectionsLit = 13,
        eAttrFogType = 15,
        eAttrFogColour = 16,
        eAttrFogDensity = 17,
        eAttrFogDistance = 18,
        eAttrClearColour = 19,
        eAttrFlag1 = 20,
        eAttrFlag2 = 21,
        eAttrFlag4 = 22,
        eAttrNearClip = 23,
        eAttrFarClip = 24,
        eAttrSkyScale = 25,
        eAttrParticleTint = 26,
        eAttrSpare27 = 27,
        eAttrSpare30 = 30,
        eAttrSpare31 = 31,
    };

    void HandleAttributes(const AttributePacket& packet) override;
};
