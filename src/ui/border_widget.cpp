/*
 * Builds a frame from flat, untextured quads and draws them as one batch. The constructor works
 * out the quads from the rectangle once, so the frame keeps the size and place it was made with.
 * An extra quad set through setFill is drawn after the batch and lies on top. The creator reads
 * the rectangle and the inner frame switch from a layout node.
 */
#include "ui/border_widget.h"

#include "core/parsed_file_node.h"
#include "ui/layout_vocabulary.h"
#include "ui/ui_draw_context.h"

cBorderWidget::cBorderWidget(const sUiRect& rect, int withoutInnerFrame, cWidget* parent)
    : cWidget(parent), m_rect(rect) {
    const float x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
    const float z = RwIm2DGetNearScreenZ();
    auto add = [&](float l, float t, float r, float b, std::uint32_t colour) {
        m_quads.addQuad(sUiRect{l, t, r, b}, sUiRect{}, colour, z, kUiRecipZ);
    };
    // The side strips start and stop 3 short of the outer edges, so the corners are covered once.
    add(x0, y0, x1, y0 + 3, kFrameColour);
    add(x0, y0 + 3, x0 + 3, y1 - 3, kFrameColour);
    add(x1 - 3, y0 + 3, x1, y1 - 3, kFrameColour);
    add(x0, y1 - 3, x1, y1, kFrameColour);
    if (withoutInnerFrame) {
        add(x0 + 3, y0 + 3, x1 - 3, y1 - 3, kFillColour);
        return;
    }
    add(x0 + 12, y0 + 13, x1 - 12, y0 + 14, kFrameColour);
    add(x0 + 12, y1 - 13, x1 - 12, y1 - 12, kFrameColour);
    add(x0 + 13, y0 + 13, x0 + 14, y1 - 13, kFrameColour);
    add(x1 - 13, y0 + 13, x1 - 12, y1 - 13, kFrameColour);
    add(x0 + 3, y0 + 3, x1 - 3, y0 + 13, kBandColour);
    add(x0 + 3, y0 + 13, x0 + 13, y1 - 13, kBandColour);
    add(x1 - 13, y0 + 13, x1 - 3, y1 - 13, kBandColour);
    add(x0 + 3, y1 - 13, x1 - 3, y1 - 3, kBandColour);
    add(x0 + 14, y0 + 14, x1 - 14, y1 - 14, kFillColour);
}

void cBorderWidget::draw(cUiDrawContext* context) {
    context->setRaster(nullptr);
    m_quads.draw();
    if (m_hasFill) m_fill.draw();
}

void cBorderWidget::setFill(const sUiRect& rect) {
    m_fill.build(rect, sUiRect{}, kFrameColour, RwIm2DGetNearScreenZ(), kUiRecipZ);
    m_hasFill = 1;
}

int cBorderCreator::create(const cParsedFileNode& node, const cUiComponentTable&, const cUiFontSetTable&,
                           const cUiSourceRegistry*, cWidget* parent, cWidget** out) {
    const cParsedFileValue* v = node.FindValue(&layout::kPosition);
    // The position is required; without it *out is left unwritten.
    if (!v) return kReadUnusable;
    const sUiRect rect{static_cast<float>(v->Component(0).AsInt()), static_cast<float>(v->Component(1).AsInt()),
                       static_cast<float>(v->Component(2).AsInt()), static_cast<float>(v->Component(3).AsInt())};
    *out = new cBorderWidget(rect, layout::Has(node, layout::kNoInnerBorder) ? 1 : 0, parent);
    return kReadFound;
}

void cBorderCreator::addKeys(cParsedFileSchema& section) { section.Merge(layout::BorderKind()); }
