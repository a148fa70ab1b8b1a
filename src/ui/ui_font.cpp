/*
 * Loads a bitmap font from its binary file and texture pages, checks each glyph, and shares the
 * result by name through a linked list. load() looks in the list first, reads the file's tables
 * before building anything, and links the font only once it is complete. The list holds plain
 * pointers, not references, so it does not keep a font alive; the destructor takes the font out.
 * findGlyph() depends on the ascending code order that loading enforces.
 */
#include "ui/ui_font.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/file_in.h"
#include "core/host_log.h"
#include "platform/rw/rw_raster.h"
#include "ui/ui_tga_image.h"

namespace {

const char* const kUiFolder = "";

// File scope: the list of every loaded font, shared by name.
cUiFont* g_loaded = nullptr;

// Puts the low byte first whatever the host's byte order or the pointer's alignment: bytes 0x34
// 0x12 give 0x1234.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t S16(const std::uint8_t* p) { return static_cast<std::int16_t>(U16(p)); }

struct Record {
    std::uint16_t code, page, top, left, bottom, right;
    std::int16_t offset;
};

// Bytes 4..7 and 16..17 of the 20-byte record are passed over.
Record RecordAt(const std::uint8_t* p) {
    return Record{U16(p), U16(p + 2), U16(p + 8), U16(p + 10), U16(p + 12), U16(p + 14), S16(p + 18)};
}

// Why a record cannot be a glyph of pages of these sizes, or none.
const char* RefusalOf(const Record& r, const Record* previous, int pages, const int* widths, const int* heights) {
    if (previous && r.code <= previous->code) return "codes not in ascending order";
    // Has to come before the tests below, which use the page as an index into the size arrays.
    if (r.page >= pages) return "a glyph on a page the font lacks";
    if (widths[r.page] <= 0) return "a glyph on a page without texture";
    if (r.right < r.left || r.bottom < r.top) return "a glyph of negative size";
    // The two differences are stored in 8 bits each, so a larger one would be cut.
    if (r.right - r.left > 255 || r.bottom - r.top > 255) return "a glyph wider or taller than 255";
    // The right and bottom edges are inclusive: on a page 256 wide, 255 is the last column
    // accepted.
    if (r.right >= widths[r.page] || r.bottom >= heights[r.page]) return "a glyph outside its page";
    // Its negation, the rise, is 8 bits signed.
    if (r.offset < -127 || r.offset > 128) return "a glyph offset outside -127..128";
    return nullptr;
}

}  // namespace

cRefPtr<cUiFont> cUiFont::load(const char* name) {
    if (!name) return {};
    for (cUiFont* f = g_loaded; f; f = f->m_next)
        if (f->m_name == name) return cRefPtr<cUiFont>(f);
    const std::string path = std::string(kUiFolder) + name + ".bin";
    cFileIn* opened = nullptr;
    cFileIn::Open(path.c_str(), opened);
    if (!opened) {
        HostLog("ui: the font %s is missing\n", path.c_str());
        return {};
    }
    std::unique_ptr<cFileIn> in(opened);
    std::uint8_t header[kHeaderBytes];
    if (!in->ReadBytes(header, sizeof header)) {
        HostLog("ui: the font %s is shorter than its header\n", path.c_str());
        return {};
    }
    const std::uint16_t glyphCount = U16(header + 18);
    const std::uint16_t pageCount = U16(header + 20);
    // The page limit keeps the reads below inside their fixed arrays, and requiring a glyph
    // ensures that there is a last one to serve as the default.
    if (glyphCount == 0 || glyphCount > kMaxGlyphs || pageCount == 0 || pageCount > kMaxPages) {
        HostLog("ui: the font %s has %u glyphs on %u pages\n", path.c_str(), glyphCount, pageCount);
        return {};
    }
    std::vector<std::uint8_t> records(static_cast<std::size_t>(glyphCount) * kGlyphRecordBytes);
    std::uint8_t textures[kMaxPages * kTextureRecordBytes];
    char names[kMaxPages][kMaxPageName];
    // The order is that of the file. The texture records are read only to get to the page names
    // behind them.
    bool ok = in->ReadBytes(records.data(), records.size()) &&
              in->ReadBytes(textures, static_cast<std::size_t>(pageCount) * kTextureRecordBytes);
    for (int p = 0; ok && p < pageCount; ++p) ok = in->ReadString(names[p], kMaxPageName);
    in.reset();
    if (!ok) {
        HostLog("ui: the font %s is cut short or has a page name over 127 characters\n", path.c_str());
        return {};
    }

    // From here on a refusal just returns: the destructor frees the pages and glyphs made so far,
    // and the font is not yet in the list.
    std::unique_ptr<cUiFont> font(new cUiFont());
    int widths[kMaxPages] = {};
    int heights[kMaxPages] = {};
    for (int p = 0; p < pageCount; ++p) {
        auto page = std::make_unique<Page>();
        page->textureName = names[p];
        const std::string base = std::string(kUiFolder) + names[p];
        // The texture dictionary is preferred; the TGA image is tried only when it does not load.
        if (!page->texture.loadDictionary((base + ".txd").c_str())) {
            sUiTgaImage image;
            if (ReadTgaImage((base + ".tga").c_str(), image)) page->texture.loadImage(image);
        }
        if (const RwRaster* r = page->texture.raster()) {
            widths[p] = RwRasterGetWidth(r);
            heights[p] = RwRasterGetHeight(r);
        } else {
            // Not a refusal yet: the page's size stays 0, and RefusalOf() rejects the font only if
            // a glyph uses this page.
            HostLog("ui: the font %s has no texture for its page %s\n", path.c_str(), names[p]);
        }
        font->m_pages[p] = page.release();
    }
    font->m_pageCount = pageCount;
    font->m_glyphCount = glyphCount;
    font->m_glyphs = new sUiGlyph[glyphCount];
    Record previous{};
    for (int i = 0; i < glyphCount; ++i) {
        const Record r = RecordAt(records.data() + static_cast<std::size_t>(i) * kGlyphRecordBytes);
        if (const char* why = RefusalOf(r, i ? &previous : nullptr, pageCount, widths, heights)) {
            HostLog("ui: the font %s is refused: %s (glyph %d)\n", path.c_str(), why, i);
            return {};
        }
        previous = r;
        const float w = static_cast<float>(widths[r.page]);
        const float h = static_cast<float>(heights[r.page]);
        sUiGlyph& g = font->m_glyphs[i];
        // Edges are moved by half a texel, and the inclusive right edge by one more. On a page 256
        // wide, left 10 and right 19 give 10.5/256 and 20.5/256, a span of 10 texels, while width
        // below is stored as 9; drawText() adds the missing one.
        g.u0 = r.left / w + 0.5f / w;
        g.v0 = r.top / h + 0.5f / h;
        g.u1 = (r.right + 1) / w + 0.5f / w;
        g.v1 = (r.bottom + 1) / h + 0.5f / h;
        g.code = r.code;
        g.width = static_cast<std::uint8_t>(r.right - r.left);
        g.height = static_cast<std::uint8_t>(r.bottom - r.top);
        g.rise = static_cast<std::int8_t>(-r.offset);
        g.page = static_cast<std::uint8_t>(r.page);
    }
    font->m_lineGap = U16(header + 22);
    font->m_spaceWidth = U16(header + 24);
    font->m_charSpacing = U16(header + 26);
    font->m_rowHeight = U16(header + 28);
    // The codes ascend, so this is the glyph with the highest code.
    font->m_defaultGlyph = &font->m_glyphs[glyphCount - 1];
    font->m_name = name;
    font->m_next = g_loaded;
    g_loaded = font.get();
    return cRefPtr<cUiFont>(font.release());
}

cUiFont::~cUiFont() {
    delete[] m_glyphs;
    // Walks the links rather than the fonts, so the head and a later entry are removed alike. A
    // font refused while loading is not found, and nothing changes.
    for (cUiFont** link = &g_loaded; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
    for (Page*& page : m_pages) {
        delete page;
        page = nullptr;
    }
}

const sUiGlyph& cUiFont::findGlyph(std::uint16_t code) const {
    int low = 0;
    int high = m_glyphCount - 1;
    // Narrows the range to two neighbours and tests both afterwards. With codes 32, 65, 66, 97 and
    // 66 wanted, low moves to 1, high to 2, and high matches. A table of one glyph skips the loop.
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (m_glyphs[mid].code < code)
            low = mid;
        else
            high = mid;
    }
    if (m_glyphs[low].code == code) return m_glyphs[low];
    if (m_glyphs[high].code == code) return m_glyphs[high];
    return *m_defaultGlyph;
}

// Gives null for a page number out of range, so the caller need not check it first.
RwRaster* cUiFont::getTexture(int page) const {
    return page >= 0 && page < m_pageCount && m_pages[page] ? m_pages[page]->texture.raster() : nullptr;
}

int cUiFont::loadedCount() {
    int n = 0;
    for (const cUiFont* f = g_loaded; f; f = f->m_next) ++n;
    return n;
}
