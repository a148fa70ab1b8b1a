/*
 * Loads bitmap fonts, measures text and draws it as textured quads. Rt2dFontRead gathers a file's
 * bytes and passes them to Rt2dFontReadBytes, which checks them before it hands out a font; the
 * texture dictionary must be set by then, as the glyph texture is looked up there by name.
 * Measuring and drawing walk the text alike: Next takes a character, Find turns it into a glyph,
 * and characters without one are skipped. Advances and gaps are stored for a text height of 1 and
 * multiplied by the caller's height.
 */
#include "platform/rw/rt2d_font.h"

#include "platform/rw/rt2d_brush.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The fixed part ends with the 128-entry map: 56 + 2 * 128 = 312.
constexpr RwUInt32 kHeaderBytes = 312;
constexpr RwUInt32 kGlyphBytes = 12;
constexpr RwUInt32 kMaxGlyphs = 1024;
constexpr RwUInt32 kMaxExtended = 8192;
// Comes to 312 + 16384 + 12288 = 28984 bytes, the longest file the reader accepts.
constexpr RwUInt32 kMaxFileBytes = kHeaderBytes + 2 * kMaxExtended + kGlyphBytes * kMaxGlyphs;
constexpr RwReal kMaxAdvance = 16.0f;
constexpr int kQuadsPerBatch = 64;

// Texture coordinates are fractions of the raster's size; the advance is for a text height of 1.
struct Glyph {
    RwReal u0, v0, u1, v1;
    RwReal advance;
};

char g_path[128] = "";
RwTexDictionary* g_dict = nullptr;
// Shared by all drawing, six vertices to a quad, and overwritten from the start after each flush.
RwIm2DVertex g_batch[kQuadsPerBatch * 6];

// Numbers are assembled low byte first, so files read the same on any host byte order and at any
// alignment.
RwUInt16 U16(const RwUInt8* p) { return static_cast<RwUInt16>(p[0] | (p[1] << 8)); }
RwReal F32(const RwUInt8* p) {
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    RwReal v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

}  // namespace

struct Rt2dFont {
    bool unicode = false;
    RwReal height = 1.0f;
    RwReal gap = 0.0f;
    RwUInt16 map[128] = {};
    RwUInt16 extFirst = 0;
    std::vector<RwUInt16> ext;
    std::vector<Glyph> glyphs;
    RwTexture* texture = nullptr;

    // Map entries are one-based: 0 means no glyph and n means glyphs[n - 1]. Codes below 128 use
    // the fixed map, others the ext table, which starts at extFirst. With extFirst 160, code 165
    // reads ext[5]. The index needs no check here because the loader refuses entries above the
    // glyph count.
    const Glyph* Find(RwUInt32 code) const {
        RwUInt16 slot = 0;
        if (code < 128) {
            slot = map[code];
        } else if (code >= extFirst && code - extFirst < ext.size()) {
            slot = ext[code - extFirst];
        }
        return slot ? &glyphs[slot - 1] : nullptr;
    }
};

bool Rt2dFontSetPath(const char* path) {
    if (!path) return false;
    // A path longer than 127 characters is cut to fit. Rt2dFontRead puts the name straight after
    // it, so it must carry its own trailing separator.
    std::snprintf(g_path, sizeof g_path, "%s", path);
    return true;
}

const char* Rt2dFontGetPath() { return g_path; }

bool Rt2dFontTexDictionarySet(RwTexDictionary* dict) {
    g_dict = dict;
    return true;
}

RwTexDictionary* Rt2dFontTexDictionaryGet() { return g_dict; }

Rt2dFont* Rt2dFontReadBytes(const RwUInt8* data, RwUInt32 size) {
    if (!data || size < kHeaderBytes || std::memcmp(data, "RT2F", 4) != 0 || U16(data + 4) != 1) {
        RwLogError("font: not a 2D font file");
        return nullptr;
    }
    const RwUInt16 flags = U16(data + 6);
    const RwReal height = F32(data + 8);
    const RwReal gap = F32(data + 12);
    char texName[32];
    std::memcpy(texName, data + 16, sizeof texName);
    // The name field may fill all 32 bytes, so the end is forced before it is used as a string.
    texName[31] = '\0';
    const RwUInt32 glyphCount = U16(data + 48);
    const RwUInt32 extFirst = U16(data + 50);
    const RwUInt32 extCount = U16(data + 52);
    // Unknown flag bits are refused. The ext table may not reach past code 0xFFFF, nor start below
    // 128, where Find would look in the fixed map and never reach it.
    if ((flags & ~1u) != 0 || !std::isfinite(height) || !(height > 0.0f) || !std::isfinite(gap) || gap < 0.0f ||
        gap > kMaxAdvance || glyphCount > kMaxGlyphs || extCount > kMaxExtended || extFirst + extCount > 0x10000u ||
        (extCount && extFirst < 128)) {
        RwLogError("font: header out of range");
        return nullptr;
    }
    // The exact match keeps every later read inside the data, as the tables are walked with no
    // further length checks. With 100 glyphs and no ext entries the file must be 312 + 1200 = 1512
    // bytes.
    if (size != kHeaderBytes + 2 * extCount + kGlyphBytes * glyphCount) {
        RwLogError("font: file is %u bytes, its counts call for %u", size,
                   kHeaderBytes + 2 * extCount + kGlyphBytes * glyphCount);
        return nullptr;
    }
    RwTexture* texture = g_dict ? RwTexDictionaryFindNamedTexture(g_dict, texName) : nullptr;
    const RwRaster* raster = texture ? RwTextureGetRaster(texture) : nullptr;
    // The size must be positive because glyph rectangles are divided by it below.
    if (!raster || RwRasterGetWidth(raster) <= 0 || RwRasterGetHeight(raster) <= 0) {
        RwLogError("font: glyph texture \"%s\" not in the font dictionary", texName);
        return nullptr;
    }
    auto* font = new Rt2dFont;
    font->unicode = (flags & 1u) != 0;
    font->height = height;
    font->gap = gap;
    font->extFirst = static_cast<RwUInt16>(extFirst);
    bool ok = true;
    for (int i = 0; i < 128; ++i) {
        font->map[i] = U16(data + 56 + 2 * i);
        // An entry equal to glyphCount is valid, since entries are one-based. Failures are
        // collected in ok and dealt with once, after the loops.
        ok = ok && font->map[i] <= glyphCount;
    }
    const RwUInt8* p = data + kHeaderBytes;
    font->ext.resize(extCount);
    for (RwUInt32 i = 0; i < extCount; ++i, p += 2) {
        font->ext[i] = U16(p);
        ok = ok && font->ext[i] <= glyphCount;
    }
    const RwReal tw = static_cast<RwReal>(RwRasterGetWidth(raster));
    const RwReal th = static_cast<RwReal>(RwRasterGetHeight(raster));
    font->glyphs.resize(glyphCount);
    for (RwUInt32 i = 0; i < glyphCount && ok; ++i, p += kGlyphBytes) {
        const RwUInt32 x = U16(p), y = U16(p + 2), w = U16(p + 4), h = U16(p + 6);
        const RwReal advance = F32(p + 8);
        // The rectangle must lie within the raster, edges included.
        if (x + w > tw || y + h > th || !std::isfinite(advance) || advance < 0.0f || advance > kMaxAdvance) {
            ok = false;
            break;
        }
        // On a raster 256 wide, x 16 and w 8 give u0 = 0.0625 and u1 = 0.09375.
        font->glyphs[i] = Glyph{x / tw, y / th, (x + w) / tw, (y + h) / th, advance};
    }
    if (!ok) {
        RwLogError("font: a glyph or map entry out of range");
        delete font;
        return nullptr;
    }
    // The reference is taken only once nothing can fail, so the error path above just deletes the
    // font. Rt2dFontDestroy gives it back.
    font->texture = RwTextureAddRef(texture);
    return font;
}

Rt2dFont* Rt2dFontRead(const char* name) {
    if (!name) return nullptr;
    char file[256];
    // A name that would not fit is refused instead of opening a shortened one.
    if (std::snprintf(file, sizeof file, "%s%s.fnt", g_path, name) >= static_cast<int>(sizeof file)) return nullptr;
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, file);
    if (!stream) {
        RwLogError("font: cannot open %s", file);
        return nullptr;
    }
    std::vector<RwUInt8> bytes;
    RwUInt8 chunk[4096];
    for (;;) {
        const RwUInt32 got = RwStreamRead(stream, chunk, sizeof chunk);
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read marks the end of the file. The size test stops an overlong one at most one
        // chunk past the limit.
        if (got < sizeof chunk || bytes.size() > kMaxFileBytes) break;
    }
    RwStreamClose(stream, nullptr);
    if (bytes.size() > kMaxFileBytes) {
        RwLogError("font: %s is too long", file);
        return nullptr;
    }
    return Rt2dFontReadBytes(bytes.data(), static_cast<RwUInt32>(bytes.size()));
}

bool Rt2dFontDestroy(Rt2dFont* font) {
    if (!font) return false;
    if (font->texture) RwTextureDestroy(font->texture);
    delete font;
    return true;
}

RwReal Rt2dFontGetHeight(const Rt2dFont* font) { return font ? font->height : 0.0f; }
RwReal Rt2dFontGetIntergapSpacing(const Rt2dFont* font) { return font ? font->gap : 0.0f; }
bool Rt2dFontIsUnicode(const Rt2dFont* font) { return font && font->unicode; }

bool Rt2dFontGetGlyphWidth(const Rt2dFont* font, RwUInt32 code, RwReal* width) {
    const Glyph* g = font ? font->Find(code) : nullptr;
    if (!g) return false;
    // The width is for a text height of 1, and leaves out the gap.
    if (width) *width = g->advance;
    return true;
}

namespace {

// The next character of the text in the font's width; 0 ends it.
RwUInt32 Next(const Rt2dFont* font, const char*& s) {
    // Unicode text is passed as char pointers but read two bytes at a time in host byte order, so
    // it must end in a 16-bit zero. The memcpy allows any alignment.
    if (font->unicode) {
        RwUInt16 c = 0;
        std::memcpy(&c, s, sizeof c);
        s += 2;
        return c;
    }
    // Going through unsigned char keeps bytes of 128 and up from turning negative, so they reach
    // the ext table as 128 to 255.
    return static_cast<unsigned char>(*s++);
}

void Flush(int quads) {
    if (quads > 0) RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, g_batch, quads * 6);
}

void SetVertex(RwIm2DVertex* v, RwV2d pixel, RwReal z, RwReal recipZ, RwReal u, RwReal t, const RwRGBA& c) {
    RwIm2DVertexSetScreenX(v, pixel.x);
    RwIm2DVertexSetScreenY(v, pixel.y);
    RwIm2DVertexSetScreenZ(v, z);
    RwIm2DVertexSetRecipCameraZ(v, recipZ);
    RwIm2DVertexSetU(v, u, recipZ);
    RwIm2DVertexSetV(v, t, recipZ);
    RwIm2DVertexSetIntRGBA(v, c.red, c.green, c.blue, c.alpha);
}

}  // namespace

RwReal Rt2dFontGetStringWidth(const Rt2dFont* font, const char* string, RwReal height) {
    if (!font || !string) return 0.0f;
    RwReal width = 0.0f;
    for (const char* s = string;;) {
        const RwUInt32 c = Next(font, s);
        if (c == 0) break;
        // The gap is added after the last glyph too, which matches how far Rt2dFontShow moves the
        // anchor. Three glyphs of advance 0.5 with gap 0.1 at height 2 give 3 * 0.6 * 2 = 3.6.
        if (const Glyph* g = font->Find(c)) width += g->advance + font->gap;
    }
    return width * height;
}

// The anchor is the bottom left of the text in 2D units, and is left where the next string would
// start, so successive calls run on. Null arguments return null before any state is touched.
Rt2dFont* Rt2dFontShow(Rt2dFont* font, const char* string, RwReal height, RwV2d* anchor, const Rt2dBrush* brush) {
    if (!font || !string || !anchor || !brush) return nullptr;
    static const RwRenderState kStates[] = {rwRENDERSTATETEXTURERASTER,  rwRENDERSTATETEXTUREADDRESS,
                                            rwRENDERSTATETEXTUREFILTER,  rwRENDERSTATEVERTEXALPHAENABLE,
                                            rwRENDERSTATESRCBLEND,       rwRENDERSTATEDESTBLEND,
                                            rwRENDERSTATEZTESTENABLE,    rwRENDERSTATEZWRITEENABLE};
    constexpr int kCount = static_cast<int>(sizeof kStates / sizeof kStates[0]);
    std::uintptr_t saved[kCount];
    // The current states are saved so that the caller's can be put back after drawing.
    for (int i = 0; i < kCount; ++i) saved[i] = RwRenderStateValue(kStates[i]);
    // The values pair with kStates by position, so both lists must change together.
    const std::uintptr_t wanted[kCount] = {reinterpret_cast<std::uintptr_t>(RwTextureGetRaster(font->texture)),
                                           rwTEXTUREADDRESSCLAMP, rwFILTERNEAREST, 1, rwBLENDSRCALPHA,
                                           rwBLENDINVSRCALPHA, 0, 0};
    for (int i = 0; i < kCount; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(wanted[i]));

    const RwReal z = RwIm2DGetNearScreenZ();
    const RwReal depth = Rt2dGetLayerDepth();
    // A depth of 4 gives 0.25; zero or negative depths fall back to 1, avoiding a division by
    // zero.
    const RwReal recipZ = depth > 0.0f ? 1.0f / depth : 1.0f;
    const RwRGBA* c = brush->colour;
    int quads = 0;
    for (const char* s = string;;) {
        const RwUInt32 code = Next(font, s);
        if (code == 0) break;
        const Glyph* g = font->Find(code);
        if (!g) continue;
        const RwReal w = g->advance * height;
        // 2D y runs upwards, so the top edge is the anchor plus the height. The quad is as wide as
        // the advance, whatever the glyph's width in the texture.
        const RwV2d tl = Rt2dDeviceToPixels(RwV2d{anchor->x, anchor->y + height});
        const RwV2d br = Rt2dDeviceToPixels(RwV2d{anchor->x + w, anchor->y});
        RwIm2DVertex* v = &g_batch[quads * 6];
        SetVertex(&v[0], tl, z, recipZ, g->u0, g->v0, c[0]);
        SetVertex(&v[1], RwV2d{br.x, tl.y}, z, recipZ, g->u1, g->v0, c[1]);
        SetVertex(&v[2], RwV2d{tl.x, br.y}, z, recipZ, g->u0, g->v1, c[2]);
        // The second triangle reuses the top right and bottom left corners, giving 0 1 2 and 1 3 2
        // in the brush's corner order.
        v[3] = v[1];
        SetVertex(&v[4], br, z, recipZ, g->u1, g->v1, c[3]);
        v[5] = v[2];
        anchor->x += (g->advance + font->gap) * height;
        // A full batch is drawn at once, so text of any length fits the fixed buffer; 150 glyphs
        // go out as 64, 64 and 22.
        if (++quads == kQuadsPerBatch) {
            Flush(quads);
            quads = 0;
        }
    }
    // Draws the partly filled batch, and must come before the states are restored. Flush ignores a
    // count of zero.
    Flush(quads);
    for (int i = 0; i < kCount; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(saved[i]));
    return font;
}
