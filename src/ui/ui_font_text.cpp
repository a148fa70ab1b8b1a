// Line breaking, measuring, fitting and laying texts into sprite batches.

#include <cstring>

#include "platform/rw/rw_im2d.h"
#include "ui/ui_font.h"
#include "ui/ui_quad.h"
#include "ui/ui_sprite_batch.h"

namespace {

constexpr int kTabSpaces = 16;
constexpr int kMeasureWidth = 9999999;

// A null end leaves the NUL as the only limit. The end is tested first, so the byte it points to
// is not read.
bool Ends(const char* p, const char* end) { return (end && p >= end) || *p == '\0'; }

// Colour bytes 1..8: k = byte - 1 picks full red, green, blue by its bits.
std::uint32_t ColourByte(unsigned char c, std::uint32_t start) {
    // Byte 2 gives k = 1, so only red is full: 0xFF6060FF. Masked with a start of 0x80FFFFFF it
    // becomes 0x806060FF, keeping the text's alpha. Byte 8 sets all three channels full and so
    // gives the start colour back.
    const int k = c - 1;
    const std::uint32_t r = k & 1 ? 0xFFu : 0x60u;
    const std::uint32_t g = k & 2 ? 0xFFu : 0x60u;
    const std::uint32_t b = k & 4 ? 0xFFu : 0x60u;
    return (0xFF000000u | b << 16 | g << 8 | r) & start;
}

}  // namespace

int cUiFont::advanceOf(unsigned char c) const {
    // A space takes its own width alone, without the character spacing.
    if (c == ' ') return m_spaceWidth;
    const sUiGlyph& g = findGlyph(c);
    return g.width + m_charSpacing;
}

void cUiFont::breakLine(const char* text, int maxWidth, int* lineWidth, const char** next) const {
    breakLine(text, nullptr, maxWidth, lineWidth, next);
}

void cUiFont::breakLine(const char* text, const char* end, int maxWidth, int* lineWidth, const char** next) const {
    // committed is the width up to and including the last space, pending that of the word since.
    // With glyphs advancing 10, spaces 5 and a maxWidth of 50, "abc def" commits 35, overflows at
    // the "e" with 55, and breaks with width 35 and the next line at "d".
    int committed = 0;
    int pending = 0;
    const char* breakPoint = nullptr;
    const char* p = text;
    for (;;) {
        if (Ends(p, end)) {
            *lineWidth = committed + pending;
            *next = p;
            return;
        }
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            *lineWidth = committed + pending;
            *next = p + 1;
            return;
        }
        // Only a space opens a place to break. Bytes 1..8 add no width, as they just change the
        // colour.
        const bool opportunity = c == ' ';
        if (opportunity)
            pending += m_spaceWidth;
        else if (c > 8)
            pending += findGlyph(c).width + m_charSpacing;
        if (committed + pending > maxWidth) {
            // At least one byte is consumed here, so a caller's loop moves on even in a box
            // narrower than one glyph. The width includes that byte and is therefore over
            // maxWidth.
            if (!breakPoint) {
                // The first word does not fit: cut after this byte.
                *lineWidth = pending;
                *next = p + 1;
                return;
            }
            // Starts on the last space that fitted and skips the blanks from there, so they do not
            // indent the next line.
            const char* q = breakPoint;
            while (!Ends(q, end) && (*q == ' ' || *q == '\t')) ++q;
            *lineWidth = committed;
            *next = q;
            return;
        }
        if (opportunity) {
            committed += pending;
            pending = 0;
            breakPoint = p;
        }
        ++p;
    }
}

void cUiFont::drawText(const char* text, std::uint32_t colour, int boxWidth, int alignment, cUiSpriteBatch* batches,
                       int* outHeight) const {
    // The batches keep their arrays: a text drawn each frame allocates nothing.
    for (int i = 0; i < kBatches; ++i) batches[i].rewind();
    // Comes after the rewind, so an empty text leaves no quads of the previous one behind.
    if (!text || !text[0] || boxWidth == 0) return;
    // Declared outside the line loop: a colour byte holds across line breaks until the next one.
    std::uint32_t current = colour;
    // For glyphs with codes below 32: white with the text's alpha, so neither the text colour nor
    // a colour byte tints them.
    const std::uint32_t control = (colour & 0xFF000000u) | 0x00FFFFFFu;
    const float z = RwIm2DGetNearScreenZ();
    const int top = m_lineGap / 2;
    int y = top;
    const char* line = text;
    while (*line) {
        int width = 0;
        const char* next = nullptr;
        breakLine(line, nullptr, boxWidth, &width, &next);
        // Kept: a line wider than the box starts left of it when centred or right-aligned.
        float x = alignment == 1 ? (boxWidth - width) / 2 : alignment == 2 ? static_cast<float>(boxWidth - width) : 0.0f;
        for (const char* p = line; p < next; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '\0' || c == '\n') continue;
            if (c <= 8) {
                current = ColourByte(c, colour);
                continue;
            }
            if (c == '\t') {
                x += static_cast<float>(kTabSpaces * m_spaceWidth);
                continue;
            }
            if (c == ' ') {
                x += m_spaceWidth;
                continue;
            }
            const sUiGlyph& g = findGlyph(c);
            const float gy = static_cast<float>(y - g.rise);
            // The glyph's size is one less than the texels its texture coordinates span, so the
            // quad adds one: a width of 9 is drawn 10 wide, while x advances by 9 plus the
            // spacing.
            const sUiRect rect{x, gy, x + g.width + 1, gy + g.height + 1};
            const sUiRect uv{g.u0, g.v0, g.u1, g.v1};
            batches[g.page % kBatches].addQuad(rect, uv, c < 32 ? control : current, z, kUiRecipZ);
            x += g.width + m_charSpacing;
        }
        y += getLineHeight();
        if (next == line) break;
        line = next;
    }
    // Takes out the starting offset, leaving one line height for each line laid.
    if (outHeight) *outHeight = y - top;
}

void cUiFont::measureHeight(const char* text, int maxWidth, int length, int* lastWidth, int* height) const {
    int width = 0;
    int h = m_lineGap / 2;
    int lines = 0;
    // A length measures only that many bytes; no copy is made, so any length
    // is measured whole.
    const char* end = length < 0 ? nullptr : text + strnlen(text, static_cast<std::size_t>(length));
    const char* line = text;
    while (!Ends(line, end)) {
        const char* next = nullptr;
        breakLine(line, end, maxWidth, &width, &next);
        h += getLineHeight();
        ++lines;
        if (next == line) break;
        line = next;
    }
    // This is the width of the last line, not of the widest; a text without lines gives 0 for both
    // results.
    if (lastWidth) *lastWidth = lines ? width : 0;
    // With a line gap of 4 and a row height of 16, two lines take h from 2 to 42, and the height
    // is 40.
    if (height) *height = lines ? h - m_lineGap / 2 : 0;
}

int cUiFont::measureText(const char* text, int length) const {
    int width = 0;
    // A line narrower than this limit breaks only at a new line.
    measureHeight(text, kMeasureWidth, length, &width, nullptr);
    return width;
}

int cUiFont::fitChars(const char* text, int maxWidth) const {
    int sum = 0;
    for (int i = 0;; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool ended = c == '\0' || c == '\n';
        if (!ended) sum += c == '\t' ? kTabSpaces * m_spaceWidth : advanceOf(c);
        // With glyphs advancing 10, "abc" in 25 stops at the third byte and gives 2; in 30 it
        // reaches the NUL and gives 4, the ending included.
        if (sum > maxWidth) return i;
        if (ended) return i + 1;
    }
}
