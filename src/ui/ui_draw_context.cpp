/*
 * Remembers the texture and filter last sent to the renderer so that repeated requests send
 * nothing. begin() comes first in a frame: it resets that memory along with the render states and
 * builds the quad that drawDim() recolours and draws.
 */
#include "ui/ui_draw_context.h"

#include <cstdint>

#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_texture.h"

namespace {

void* Word(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

}  // namespace

void cUiDrawContext::begin() {
    m_raster = nullptr;
    // Mode 0 stands for the nearest filter sent just below, so a first setFilter(0) in the frame
    // rightly sends nothing.
    m_filter = 0;
    RwRenderStateSet(rwRENDERSTATESHADEMODE, Word(rwSHADEMODEGOURAUD));
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, Word(rwFILTERNEAREST));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, Word(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, Word(rwBLENDINVSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, Word(1));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, Word(0));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, Word(1));
    RwRenderStateSet(rwRENDERSTATECULLMODE, Word(rwCULLMODECULLNONE));
    RwRenderStateSet(rwRENDERSTATEFOGENABLE, Word(0));
    // Kept as the console had it: the dim reaches y 576, past the frame.
    m_dimQuad.build(sUiRect{0.0f, 0.0f, 640.0f, 576.0f}, sUiRect{}, kDimColour, RwIm2DGetNearScreenZ(), kUiRecipZ);
}

void cUiDrawContext::setRaster(RwRaster* raster) {
    if (raster == m_raster) return;
    m_raster = raster;
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, raster);
}

void cUiDrawContext::setFilter(std::int32_t mode) {
    if (mode == m_filter) return;
    const std::uintptr_t filter = mode == 0 ? rwFILTERNEAREST : mode == 1 ? rwFILTERLINEAR : rwFILTERNAFILTERMODE;
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, Word(filter));
    m_filter = mode;
}

void cUiDrawContext::drawDim(std::uint32_t colour) {
    // Sent directly, because setRaster() would skip the call when m_raster is already null.
    // m_raster is then cleared to match, so the next setRaster() with a texture is sent again.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    m_raster = nullptr;
    m_dimQuad.setColour(colour);
    m_dimQuad.draw();
}
