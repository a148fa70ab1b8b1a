#include "ui/ui_font.h"

#include "platform/rw/rt2d_brush.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"

namespace {

int g_liveSets = 0;
Rt2dBrush* g_brush = nullptr;

float ScreenHeight() {
    const RwCamera* camera = Rt2dDeviceGetCamera();
    const RwRaster* raster = camera ? RwCameraGetRaster(camera) : nullptr;
    return raster ? static_cast<float>(RwRasterGetHeight(raster)) : 448.0f;
}

}  // namespace

float cUiFont::height() const { return m_font ? Rt2dFontGetHeight(m_font) : 0.0f; }

float cUiFont::measureText(const char* text) const {
    return m_font && text ? Rt2dFontGetStringWidth(m_font, text, height()) : 0.0f;
}

void cUiFont::drawText(const char* text, cUiSpriteBatch* batches, RwRGBA colour, int) const {
    if (!batches) return;
    batches[0].m_standInFont = this;
    batches[0].m_standInText = text;
    batches[0].m_standInColour = colour;
}

void cUiSpriteBatch::drawStandInText() {
    const cUiFont* font = m_standInFont;
    const char* text = m_standInText;
    if (!font || !font->font() || !text || !text[0]) return;
    if (!g_brush) g_brush = Rt2dBrushCreate();
    if (!g_brush) return;
    Rt2dBrushSetRGBA(g_brush, &m_standInColour, &m_standInColour, &m_standInColour, &m_standInColour);
    const float sh = ScreenHeight();
    const float h = font->height();
    Rt2dCTMPush();
    Rt2dCTMSetIdentity();
    Rt2dCTMScale(1.0f / sh, 1.0f / sh);
    // Pixels y downwards; the text is centred on its line.
    RwV2d anchor{m_originX, sh - m_originY - h / 2.0f};
    Rt2dFontShow(font->font(), text, h, &anchor, g_brush);
    Rt2dCTMPop();
}

cUiFontSet::cUiFontSet(Rt2dFont* font) : m_font(font) { ++g_liveSets; }

cUiFontSet::~cUiFontSet() {
    if (m_font.font()) Rt2dFontDestroy(m_font.font());
    --g_liveSets;
}

cRefPtr<cUiFontSet> cUiFontSet::create(const char* name) {
    Rt2dFont* font = name ? Rt2dFontRead(name) : nullptr;
    if (!font) return cRefPtr<cUiFontSet>();
    return cRefPtr<cUiFontSet>(new cUiFontSet(font));
}

cUiFont* cUiFontSet::getFont(int slot) { return slot == 0 ? &m_font : nullptr; }

int cUiFontSet::liveSets() { return g_liveSets; }
