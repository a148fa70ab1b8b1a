/*
 * Lays a string out as glyph quads and draws them page by page. The setters that affect the layout
 * call rebuild(), which picks the font and colour of the state and fills the batches, and then
 * place(), which shifts them to the rectangle's corner. That order matters, because rebuilt quads
 * start at the origin. draw() repeats both steps for the highlight state before it submits the
 * batches.
 */
#include "ui/ui_text.h"

#include <cmath>
#include <cstring>

#include "core/loc_text.h"
#include "ui/ui_draw_context.h"

cUiText::cUiText(const cUiFontSet* fontSet, const sUiRect& rect, std::int32_t alignment, std::int32_t verticalMode)
    : m_fontSet(fontSet), m_rect(rect), m_alignment(alignment), m_verticalMode(verticalMode) {}

const cUiFont* cUiText::font() const {
    // Null without a font set or for a state outside its range, so callers test the result before
    // using it.
    return m_fontSet && m_state >= 0 && m_state < kUiStateCount ? m_fontSet->fonts[m_state].get() : nullptr;
}

std::uint32_t cUiText::stateColour() const {
    if (!m_fontSet || m_state < 0 || m_state >= kUiStateCount) return 0;
    const std::uint32_t colour = m_fontSet->colours[m_state];
    if (m_state != kUiStateHighlight) return colour;
    const std::uint32_t normal = m_fontSet->colours[kUiStateNormal];
    // One sine period takes 50 frames. Pulse 0 gives d = 0.5, an even mix; near pulse 12 the
    // highlight colour is almost pure, near 37 the normal one.
    const float s = std::sin(2.0f * static_cast<float>(m_pulse) * 3.1415f / static_cast<float>(kPulseFrames));
    const float d = s * 0.5f + 0.5f;
    std::uint32_t out = 0;
    // Mixes the four bytes separately: 200 in the highlight and 100 in the normal colour give 150
    // at d = 0.5.
    for (int shift = 0; shift < 32; shift += 8) {
        const float h = static_cast<float>((colour >> shift) & 0xFFu);
        const float n = static_cast<float>((normal >> shift) & 0xFFu);
        out |= (static_cast<std::uint32_t>(static_cast<int>(h * d + n * (1.0f - d))) & 0xFFu) << shift;
    }
    return out;
}

void cUiText::rebuild() {
    // An empty string leaves the old quads in the batches; draw() tests the string and does not
    // show them.
    if (m_string.empty()) return;
    const cUiFont* f = font();
    if (!f) return;
    // A size that is not a number has no width to lay the text in.
    if (!std::isfinite(m_rect.right - m_rect.left) || !std::isfinite(m_rect.bottom - m_rect.top) ||
        std::fabs(m_rect.right - m_rect.left) > 1.0e7f) {
        hide();
        return;
    }
    ++m_rebuilds;
    m_builtColour = stateColour();
    const int w = static_cast<int>(m_rect.right - m_rect.left);
    const char* drawn = m_string.c_str();
    if (!m_wrap && f->measureText(drawn) > w) {
        const std::string& ellipsis = EllipsisString();
        // With a width of 100 and an ellipsis of 12, 88 units remain for the beginning of the
        // string.
        const int room = w - f->measureText(ellipsis.c_str());
        // fitChars counts an ending it reached; the cut never passes the string.
        std::size_t keep = static_cast<std::size_t>(std::max(0, f->fitChars(drawn, room)));
        keep = std::min(keep, m_string.size());
        m_cut.assign(m_string, 0, keep);
        m_cut += ellipsis;
        drawn = m_cut.c_str();
    }
    int height = 0;
    f->drawText(drawn, m_builtColour, w, m_alignment, m_batches, &height);
    // Mode 1 centres vertically: a text 20 high in a rectangle 50 high starts 15 down. Any other
    // mode starts at the top.
    m_verticalOffset = m_verticalMode == 1 ? static_cast<std::int32_t>((m_rect.bottom - m_rect.top - height) * 0.5f) : 0;
}

void cUiText::place() {
    // Converting a float beyond the range of int is undefined, so such a corner is refused before
    // the casts and the quads stay where they are.
    if (!std::isfinite(m_rect.left) || !std::isfinite(m_rect.top) || std::fabs(m_rect.left) > 1.0e7f ||
        std::fabs(m_rect.top) > 1.0e7f)
        return;
    const float x = static_cast<float>(static_cast<int>(m_rect.left));
    const float y = static_cast<float>(static_cast<int>(m_rect.top + m_verticalOffset));
    for (cUiSpriteBatch& b : m_batches) b.moveTo(x, y);
}

void cUiText::setText(const std::string& text) {
    m_string = text;
    rebuild();
    // A rebuilt text starts at the origin: put it back in its rectangle.
    place();
}

void cUiText::setText(const char* text) { setText(std::string(text ? text : "")); }

void cUiText::setState(std::int32_t state) {
    if (state == m_state) return;
    m_state = state;
    // A newly entered highlight state starts its pulse from the even mix.
    m_pulse = 0;
    rebuild();
    place();
}

void cUiText::setAlignment(std::int32_t alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    rebuild();
    place();
}

void cUiText::setWrap(std::int32_t wrap) {
    if (wrap == m_wrap) return;
    m_wrap = wrap;
    rebuild();
    place();
}

void cUiText::setRect(const sUiRect& rect) {
    const bool resized = rect.right - rect.left != m_rect.right - m_rect.left ||
                         rect.bottom - rect.top != m_rect.bottom - m_rect.top;
    m_rect = rect;
    if (resized) rebuild();
    place();
}

int cUiText::measure(const char* chars, int length) const {
    const cUiFont* f = font();
    return f && chars ? f->measureText(chars, length) : 0;
}

void cUiText::show() {
    rebuild();
    place();
}

// Leaves m_hidden as it is; show() builds the quads again.
void cUiText::hide() {
    for (cUiSpriteBatch& b : m_batches) b.clear();
}

void cUiText::draw(cUiDrawContext* context) {
    if (m_hidden || m_string.empty()) return;
    // The colour is handed over when the text is laid out, so each step of the pulse needs a new
    // layout.
    if (m_state == kUiStateHighlight) {
        rebuild();
        place();
        if (++m_pulse == kPulseFrames) m_pulse = 0;
    }
    const cUiFont* f = font();
    if (!f) return;
    context->setFilter(1);
    for (int page = 0; page < cUiFont::kBatches; ++page) {
        if (m_batches[page].count() == 0) continue;
        context->setRaster(f->getTexture(page));
        m_batches[page].draw();
    }
}
