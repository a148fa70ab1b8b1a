#pragma once
// One UI frame's drawing: sets the 2D render states, sends the texture and
// filter only when they change, and holds the full-screen dimming quad.

#include <cstdint>

#include "ui/ui_quad.h"

struct RwRaster;

class cUiDrawContext {
public:
    static constexpr std::uint32_t kDimColour = 0xA0000000u;

    void begin();
    void setRaster(RwRaster* raster);
    // 0 nearest, 1 linear, any other no filtering.
    void setFilter(std::int32_t mode);
    void drawDim(std::uint32_t colour);
    void end() { setRaster(nullptr); }

    RwRaster* raster() const { return m_raster; }
    std::int32_t filter() const { return m_filter; }
    const cUiQuad& dimQuad() const { return m_dimQuad; }

private:
    RwRaster* m_raster = nullptr;
    std::int32_t m_filter = 0;
    cUiQuad m_dimQuad;
};
