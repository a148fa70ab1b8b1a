#pragma once
// Bitmap fonts of the toolkit and the HUD: glyphs cut from up to four
// texture pages, loaded from "NAME.bin" with its pages from "PAGE.txd" or
// "PAGE.tga", shared by name and counted by reference. Texts are 8-bit;
// bytes 1..8 change colour, 9 is a tab, 10 a new line.

#include <cstdint>
#include <string>

#include "ui/ui_ref_ptr.h"
#include "ui/ui_texture_holder.h"

class cUiSpriteBatch;
struct RwRaster;

struct sUiGlyph {
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    std::uint16_t code = 0xFFFF;
    std::uint8_t width = 0;
    std::uint8_t height = 0;
    std::int8_t rise = 0;  // the record's vertical offset, negated
    std::uint8_t page = 0;
};

class cUiFont : public cUiRefCounted {
public:
    static constexpr int kMaxGlyphs = 2048;
    static constexpr int kMaxPages = 4;
    static constexpr int kHeaderBytes = 36;
    static constexpr int kGlyphRecordBytes = 20;
    static constexpr int kTextureRecordBytes = 12;
    static constexpr int kMaxPageName = 128;  // with the NUL
    static constexpr int kBatches = 4;

    // The font of that name, loaded when needed; empty when it cannot be.
    static cRefPtr<cUiFont> load(const char* name);
    ~cUiFont() override;

    // The glyph of the code; the last glyph for a code the table lacks.
    const sUiGlyph& findGlyph(std::uint16_t code) const;
    std::uint16_t getLineHeight() const { return static_cast<std::uint16_t>(m_lineGap + m_rowHeight); }
    RwRaster* getTexture(int page) const;

    // The line of text that fits maxWidth: its width and where the next
    // line starts.
    void breakLine(const char* text, int maxWidth, int* lineWidth, const char** next) const;
    // Lays the text into the four batches (one per page, emptied first, their
    // arrays kept), lines broken to boxWidth and aligned 0 left, 1 centre,
    // 2 right; outHeight gets the text's height (not written for an empty
    // text or a box of width 0).
    void drawText(const char* text, std::uint32_t colour, int boxWidth, int alignment, cUiSpriteBatch* batches,
                  int* outHeight) const;
    // The width of the last line (lines break only at new lines) of the
    // whole text (length -1) or of its first length bytes.
    int measureText(const char* text, int length = -1) const;
    void measureHeight(const char* text, int maxWidth, int length, int* lastWidth, int* height) const;
    // How many bytes fit maxWidth, the ending 0 or new line counted.
    int fitChars(const char* text, int maxWidth) const;

    const std::string& name() const { return m_name; }
    std::uint16_t spaceWidth() const { return m_spaceWidth; }
    std::uint16_t charSpacing() const { return m_charSpacing; }
    std::uint16_t rowHeight() const { return m_rowHeight; }
    std::uint16_t lineGap() const { return m_lineGap; }
    int glyphCount() const { return m_glyphCount; }
    int pageCount() const { return m_pageCount; }
    const sUiGlyph* glyphs() const { return m_glyphs; }

    // Fonts in the list of loaded fonts.
    static int loadedCount();

private:
    struct Page {
        std::string textureName;
        cUiTextureHolder texture;
    };

    cUiFont() = default;
    void breakLine(const char* text, const char* end, int maxWidth, int* lineWidth, const char** next) const;
    int advanceOf(unsigned char c) const;

    std::uint16_t m_spaceWidth = 0;
    std::uint16_t m_charSpacing = 0;
    std::uint16_t m_rowHeight = 0;
    std::uint16_t m_lineGap = 0;
    std::string m_name;
    cUiFont* m_next = nullptr;
    sUiGlyph* m_glyphs = nullptr;
    const sUiGlyph* m_defaultGlyph = nullptr;
    std::uint16_t m_glyphCount = 0;
    std::uint16_t m_pageCount = 0;
    Page* m_pages[kMaxPages] = {};
};
