#pragma once
// The renderer's settings record, applied by every camera pass and written
// by the render trigger and the script natives. Render-state numbers and
// values are the engine's own enumerations.

#include <cstdint>

struct RenderSettings {
    int renderSectors = 1;    // 0 skips every world sector
    int sectorWalk = 0;       // written by the render trigger only
    int collectEntities = 1;  // 0 skips collecting the sorted entity pass
    int reserved = 0;
    int cullMode = 2;
    int srcBlend = 5;
    int destBlend = 6;
    int vertexAlpha = 1;
    int zWrite = 1;
    int zTest = 1;
    int worldRenderOrder = 2;
    int trueClipping = 1;
    int sectionsPrelit = 1;
    int sectionsLit = 1;
    int fogType = 0;  // 0 off, else the engine's fog type
    std::uint32_t fogColour = 0;
    float fogDensity = 0.0f;
    float fogDistance = 0.0f;
    std::uint8_t clearColour[4] = {0, 0, 0, 0};
    int reserved2 = 2;
    float nearClip = 30.0f;  // never below 20 where a pass applies it
    float playerNearClip = 30.0f;
    float farClip = 20000.0f;
    float farClipMirror = 20000.0f;
    float backdropFactor = 0.0f;  // scale of the camera position in sky passes
    // R, G, B that tinted particle systems are scaled by (/ 256); black
    // until the level's render trigger sets it.
    std::uint8_t particleTint[3] = {0, 0, 0};
    // Words the render trigger stores that nothing reads.
    std::uint32_t spareWords[3] = {0, 0, 0};
};

RenderSettings& GetRenderSettings();
// Back to the defaults above (the renderer's start hook).
void ResetRenderSettings();
