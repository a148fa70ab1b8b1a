#pragma once
// The decorative frame of "border" sections: an outer frame of light
// quads, unless switched off an inner frame with a grey band between, over
// a dark translucent fill. It never takes the focus.

#include <cstdint>

#include "ui/ui_quad.h"
#include "ui/ui_sprite_batch.h"
#include "ui/widget.h"
#include "ui/widget_creator.h"

class cBorderWidget : public cWidget {
public:
    static constexpr std::uint32_t kFrameColour = 0xC0FFFFFFu;
    static constexpr std::uint32_t kBandColour = 0x804B4B4Bu;
    static constexpr std::uint32_t kFillColour = 0xA0000000u;

    cBorderWidget(const sUiRect& rect, int withoutInnerFrame, cWidget* parent);

    int handleEvent(const sUiEvent&) override { return 1; }
    int acceptsFocus() override { return 0; }
    void update(float) override {}
    void draw(cUiDrawContext* context) override;
    void getRect(sUiRect* rect) override { *rect = m_rect; }
    void onFocus() override {}
    void onUnfocus() override {}

    // An extra light quad over the rectangle (the title bar's divider).
    void setFill(const sUiRect& rect);

    const cUiSpriteBatch& quads() const { return m_quads; }
    int hasFill() const { return m_hasFill; }
    const cUiQuad& fill() const { return m_fill; }

private:
    cUiSpriteBatch m_quads{78};
    cUiQuad m_fill;
    sUiRect m_rect;
    std::int32_t m_hasFill = 0;
};

class cBorderCreator : public cWidgetCreator {
public:
    const char* kindName() const override { return "border"; }
    int create(const cParsedFileNode& node, const cUiComponentTable& components, const cUiFontSetTable& fontSets,
               const cUiSourceRegistry* sources, cWidget* parent, cWidget** out) override;
    void addKeys(cParsedFileSchema& section) override;
};
