/*
 * Measures, wraps and prints text through the 2D toolkit and puts pad-button pictures in the place
 * of tokens such as $jm$. Measuring and printing first copy the text into the shared g_text;
 * LineBreak finds line ends in it, ShowText turns a range of it into the kit's form in g_show, and
 * ShowLine draws the icons and then the text. Fonts share these buffers, the brush and the
 * dictionaries, so each call overwrites the text of the one before. FontCreate opens the shared
 * resources when they are missing, and a count of live fonts decides when FontDestroy frees them.
 */
#include "shell/font.h"

#include "core/debug_printf.h"
#include "framework/level_load.h"
#include "input/controller_input.h"
#include "platform/rw/rt2d_brush.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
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

namespace {

constexpr int kTextChars = 1024;
// At most this many tokens a line become icons.
constexpr int kTokenSlots = 2;
constexpr int kTokenMaxBytes = 64;

// A number below 1000 is a controller input, whose button is looked up when printing; from 1000 on
// it is the picture's own number.
struct PadToken {
    const char* text;
    int number;
};

constexpr PadToken kPadTokens[] = {
    {"$ac$", 15}, {"$jm$", 4},  {"$sh$", 3},  {"$af$", 12}, {"$re$", 7},    {"$am$", 6},    {"$pu$", 4},
    {"$pd$", 10}, {"$cw$", 13}, {"$ce$", 14}, {"$ue$", 16}, {"$ms$", 23},   {"$mc$", 24},   {"$pa$", 11},
    {"$he$", 40}, {"$rc$", 18}, {"$ud$", 1001}, {"$lr$", 1002}, {"$da$", 1003},
};

// A token blanked in the working text, kept so that it can be put back. text holds 11 characters
// and the terminator; offset counts from the start of g_text, not of the line.
struct TokenSlot {
    char text[12];
    int offset;
    int length;
};

// handles counts the live fonts, tokenCount the slots waiting to be restored. iconScale holds for
// all fonts.
struct Printer {
    Rt2dBrush* brush = nullptr;
    RwTexDictionary* padDict = nullptr;
    RwTexDictionary* hudFontDict = nullptr;
    std::int32_t handles = 0;
    float iconScale = 1.0f;
    std::int32_t tokenCount = 0;
    TokenSlot tokens[kTokenSlots] = {};
};

// File scope: the kit's one printer and its working text, shared by every font (printing never nests).
Printer g_printer;
// The working copy of the text being printed, one character a slot.
std::uint16_t g_text[kTextChars];
// The line handed to the kit, in the font's width.
char g_show[kTextChars * 2];

// Copies the text, bytes read unsigned, cut at 1023 characters.
int CopyText(const char* text) {
    // A null text becomes an empty one. The unsigned cast keeps a byte such as 0xE9 at 233; a
    // signed char would widen to 0xFFE9 and miss its glyph.
    int n = 0;
    if (text) {
        for (; n < kTextChars - 1 && text[n]; ++n) g_text[n] = static_cast<unsigned char>(text[n]);
    }
    g_text[n] = 0;
    return n;
}

// The advance is for a height of 1, so callers multiply by the height. They add nothing, not even
// the gap, for a character without a glyph.
float GlyphAdvance(const Rt2dFont* font, std::uint16_t c, bool* has) {
    float w = 0.0f;
    *has = Rt2dFontGetGlyphWidth(font, c, &w);
    return w;
}

// After a break at a space or newline, next is end + 1, which drops that character; after a cut
// inside a word the two are equal and nothing is lost.
struct Break {
    int end;    // the line is [start, end)
    int next;   // where the next line's scan begins
    float width;
};

// Where the line starting at start ends, for maxWidth in heights. A space
// records a break unless the character before recorded one; a newline always
// does. A word wider than the box breaks before the character that no longer
// fits, after one character at least.
Break LineBreak(const Rt2dFont* font, int start, float maxWidth) {
    int i = start;
    while (g_text[i] == ' ') ++i;
    const int lineStart = i;
    Break b{i, i, 0.0f};
    bool recorded = false;
    // Switches at each space in a run, so of two spaces only the first records a break and the
    // line ends right after the word.
    bool armed = true;
    float width = 0.0f;
    const float gap = Rt2dFontGetIntergapSpacing(font);
    for (; g_text[i] != 0; ++i) {
        const std::uint16_t c = g_text[i];
        if (c == ' ') {
            if (armed) {
                b.end = i;
                b.width = width;
                recorded = true;
            }
            armed = !armed;
        } else if (c == '\n') {
            b.end = i;
            b.width = width;
            recorded = true;
            armed = true;
        } else {
            armed = true;
        }
        // The width without this character, needed if the line is cut in front of it.
        const float before = width;
        bool has = false;
        const float advance = GlyphAdvance(font, c, &has);
        if (has) width += advance + gap;
        // Tested before the width, so a newline ends its line even when its own advance passes the
        // limit.
        if (c == '\n') {
            b.next = i + 1;
            return b;
        }
        // With advances of 1, no gap and a limit of 3, "ab cd" overflows at c and goes back to the
        // space: end 2, next 3. "abcd" has no break recorded and is cut before d: end 3, next 3,
        // width 3.
        if (width > maxWidth) {
            if (!recorded) {
                // Takes at least one character even if it is too wide; otherwise next would not
                // move on and the callers' loops would not end.
                const int cut = i > lineStart ? i : i + 1;
                return Break{cut, cut, cut == i ? before : width};
            }
            b.next = g_text[b.end] ? b.end + 1 : b.end;
            return b;
        }
    }
    // The rest fits. next stands on the terminator, which stops the callers' loops.
    return Break{i, i, width};
}

// Puts [from, to) of the working text into the show buffer in the font's width.
const char* ShowText(const Rt2dFont* font, int from, int to) {
    // The longest text just fits: 1023 characters of two bytes and a two-byte terminator are the
    // 2048 bytes of g_show.
    if (Rt2dFontIsUnicode(font)) {
        int n = 0;
        for (int i = from; i < to; ++i, n += 2) std::memcpy(g_show + n, &g_text[i], 2);
        g_show[n] = g_show[n + 1] = 0;
    } else {
        int n = 0;
        for (int i = from; i < to; ++i) g_show[n++] = static_cast<char>(g_text[i] & 0xFF);
        g_show[n] = 0;
    }
    return g_show;
}

// Overwrites g_show, so a string from an earlier ShowText is gone after this.
float Width(const Rt2dFont* font, int from, int to, float height) {
    return Rt2dFontGetStringWidth(font, ShowText(font, from, to), height);
}

// Centre and size are in pixels. The states changed here are saved and put back, so drawing an
// icon in the middle of a print does not disturb the text around it.
void DrawTexturedQuad(RwRaster* raster, RwV2d centre, std::uint8_t alpha, float width, float height) {
    static const RwRenderState kStates[] = {
        rwRENDERSTATETEXTUREFILTER,     rwRENDERSTATEFOGENABLE, rwRENDERSTATEZTESTENABLE,
        rwRENDERSTATEZWRITEENABLE,      rwRENDERSTATETEXTURERASTER, rwRENDERSTATETEXTUREADDRESS,
        rwRENDERSTATEVERTEXALPHAENABLE, rwRENDERSTATESRCBLEND,  rwRENDERSTATEDESTBLEND,
        rwRENDERSTATECULLMODE};
    constexpr int kCount = static_cast<int>(sizeof kStates / sizeof kStates[0]);
    const std::uintptr_t wanted[kCount] = {
        rwFILTERLINEAR, 0, 0, 0, reinterpret_cast<std::uintptr_t>(raster), rwTEXTUREADDRESSCLAMP, 1,
        rwBLENDSRCALPHA, rwBLENDINVSRCALPHA, rwCULLMODECULLNONE};
    std::uintptr_t saved[kCount];
    for (int i = 0; i < kCount; ++i) {
        saved[i] = RwRenderStateValue(kStates[i]);
        RwRenderStateSet(kStates[i], reinterpret_cast<void*>(wanted[i]));
    }
    RwIm2DVertex v[4] = {};
    const float z = RwIm2DGetNearScreenZ();
    const float x0 = centre.x - width / 2, x1 = centre.x + width / 2;
    const float y0 = centre.y - height / 2, y1 = centre.y + height / 2;
    const float xs[4] = {x0, x0, x1, x1};
    // Strip order: top left, bottom left, top right, bottom right. The U and V below follow it,
    // the first two vertices being the left side and the odd ones the bottom.
    const float ys[4] = {y0, y1, y0, y1};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&v[i], xs[i]);
        RwIm2DVertexSetScreenY(&v[i], ys[i]);
        RwIm2DVertexSetScreenZ(&v[i], z);
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetU(&v[i], i < 2 ? 0.0f : 1.0f, 1.0f);
        RwIm2DVertexSetV(&v[i], (i & 1) ? 1.0f : 0.0f, 1.0f);
        RwIm2DVertexSetIntRGBA(&v[i], 255, 255, 255, alpha);
    }
    RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
    for (int i = 0; i < kCount; ++i) RwRenderStateSet(kStates[i], reinterpret_cast<void*>(saved[i]));
}

// Needs the pad dictionary to be loaded, which DrawPadIcons checks first.
RwRaster* FindPadRaster(const char* token) {
    const int number = FontPadTokenInput(token);
    if (number < 0) return nullptr;
    const int picture = number < 1000 ? g_controllerInput.ButtonOfInput(number, 0) : number;
    // Four digits at most, so the name fits its 8 bytes; picture 7 is looked up as "0007".
    if (picture < 0 || picture > 9999) return nullptr;
    char name[8];
    std::snprintf(name, sizeof name, "%.4d", picture);
    RwTexture* texture = RwTexDictionaryFindNamedTexture(g_printer.padDict, name);
    return texture ? RwTextureGetRaster(texture) : nullptr;
}

// Centres the icon on the blanks that will replace its token. The sample is the character before,
// four spaces (the length of each token in the table) and the character after. With all advances
// 10 and "ab$jm$c" at x 0, the prefix "a" is 10 wide and the sample 60, so the centre is 40, the
// middle of the blanks from 20 to 60.
void DrawPadIcon(const Rt2dFont* font, RwRaster* raster, int lineStart, int tokenAt, int tokenEnd, RwV2d position,
                 float height) {
    char sample[8];
    // At the end of the text this is the terminator, and the sample then simply ends after its
    // spaces.
    const char after = static_cast<char>(g_text[tokenEnd] & 0xFF);
    float prefix = 0.0f;
    if (tokenAt > lineStart) {
        std::snprintf(sample, sizeof sample, "%c    %c", static_cast<char>(g_text[tokenAt - 1] & 0xFF), after);
        prefix = Width(font, lineStart, tokenAt - 1, height);
    } else {
        std::snprintf(sample, sizeof sample, "    %c", after);
    }
    // The sample is plain bytes; measure it through the working buffer's width rules.
    float sampleWidth = 0.0f;
    const float gap = Rt2dFontGetIntergapSpacing(font);
    for (const char* s = sample; *s; ++s) {
        bool has = false;
        const float a = GlyphAdvance(font, static_cast<unsigned char>(*s), &has);
        if (has) sampleWidth += (a + gap) * height;
    }
    const RwV2d centre = Rt2dDeviceToPixels(RwV2d{position.x + prefix + sampleWidth / 2, position.y + height / 4});
    RwV2d xStep{};
    RwV2d yStep{};
    Rt2dDeviceGetStep(&xStep, &yStep, nullptr);
    const float pixelHeight = height * xStep.x * g_printer.iconScale;
    const float ratio = static_cast<float>(RwRasterGetWidth(raster)) / static_cast<float>(RwRasterGetHeight(raster));
    // The alpha comes from the brush, so the icon fades with its text; the colour must be set
    // before the line is shown.
    DrawTexturedQuad(raster, centre, g_printer.brush->colour[0].alpha, pixelHeight * ratio * yStep.y, pixelHeight);
}

// Draws the tokens of [start, end) as icons and blanks them in the working
// text; tokens past the second, unknown or without a picture stay as text.
void DrawPadIcons(const Rt2dFont* font, int start, int end, RwV2d position, float height) {
    g_printer.tokenCount = 0;
    if (!g_printer.padDict) return;
    for (int i = start; i < end; ++i) {
        if (g_text[i] != '$') continue;
        int close = i + 1;
        while (close < end && g_text[close] != '$') ++close;
        // A dollar sign without a partner on this line ends the search, and the rest prints as
        // text.
        if (close >= end) return;
        const int length = close - i + 1;
        if (length >= kTokenMaxBytes) return;
        if (g_printer.tokenCount < kTokenSlots && length < static_cast<int>(sizeof(TokenSlot::text))) {
            TokenSlot& slot = g_printer.tokens[g_printer.tokenCount];
            for (int k = 0; k < length; ++k) slot.text[k] = static_cast<char>(g_text[i + k] & 0xFF);
            slot.text[length] = '\0';
            slot.offset = i;
            slot.length = length;
            // The slot counts only when a picture was found; otherwise the next token reuses it.
            if (RwRaster* raster = FindPadRaster(slot.text)) {
                DrawPadIcon(font, raster, start, i, close + 1, position, height);
                // One space for each character, so later offsets stay right and a second icon
                // measures its prefix over the blanks as they will print.
                for (int k = i; k <= close; ++k) g_text[k] = ' ';
                ++g_printer.tokenCount;
            }
        }
        // Goes on after the closing sign, which cannot open another token: in "$5$jm$" the pair
        // "$5$" is taken first and "jm$" stays text.
        i = close;
    }
}

// Makes the working text the plain copy again. Setting the count to 0 makes a second call
// harmless.
void RestorePadTokens() {
    for (int t = 0; t < g_printer.tokenCount; ++t) {
        const TokenSlot& slot = g_printer.tokens[t];
        for (int k = 0; k < slot.length; ++k) g_text[slot.offset + k] = static_cast<unsigned char>(slot.text[k]);
    }
    g_printer.tokenCount = 0;
}

// The same colour at all four corners gives flat text. The brush must exist.
void SetBrushColour(RwRGBA colour) {
    Rt2dBrushSetRGBA(g_printer.brush, &colour, &colour, &colour, &colour);
}

// Shows [start, end) at the position with its icons.
void ShowLine(Rt2dFont* font, int start, int end, RwV2d position, float height) {
    // Has to come before ShowText, which copies the line with the tokens already blanked.
    DrawPadIcons(font, start, end, position, height);
    RwV2d anchor = position;
    Rt2dFontShow(font, ShowText(font, start, end), height, &anchor, g_printer.brush);
    RestorePadTokens();
}

}  // namespace

// The whole token must match, dollar signs included; null or an unknown token gives -1.
int FontPadTokenInput(const char* token) {
    if (!token) return -1;
    for (const PadToken& row : kPadTokens) {
        if (std::strcmp(row.text, token) == 0) return row.number;
    }
    return -1;
}

// Gives null when the file does not open or holds no texture dictionary. The caller owns the
// result and must destroy it.
RwTexDictionary* OpenTextureDictionary(const char* path) {
    char full[256];
    BuildLevelPath(full, sizeof full, path);
    DebugPrintf("Loading HUD Texture Dictionary file from: %s...", full);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, full);
    if (!stream) return nullptr;
    RwTexDictionary* dict = nullptr;
    if (RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr)) dict = RwTexDictionaryStreamRead(stream);
    RwStreamClose(stream, nullptr);
    return dict;
}

// A null name makes a Font without a kit font: it counts as a handle, measures 0 and prints only
// through FontPrint's otherFont. If the named font cannot be read, the result is null and the
// count stays as it was.
Font* FontCreate(const char* name) {
    if (!g_printer.brush) g_printer.brush = Rt2dBrushCreate();
    if (!g_printer.padDict) g_printer.padDict = OpenTextureDictionary("SHELL\\PAD\\PAD.TXD");
    Rt2dFont* rt = nullptr;
    if (name) {
        if (!g_printer.hudFontDict) {
            g_printer.hudFontDict = OpenTextureDictionary("SHELL\\HUD\\INSTANCE\\SKY\\F_HUD.TXD");
            // Set before the read below, because the kit looks up a font's textures in its current
            // dictionary.
            Rt2dFontTexDictionarySet(g_printer.hudFontDict);
        }
        rt = Rt2dFontRead(name);
        if (!rt) return nullptr;
    }
    Font* font = new Font;
    const RwRGBA white{255, 255, 255, 255};
    SetBrushColour(white);
    ++g_printer.handles;
    font->font = rt;
    // Making any font puts the icon scale back to 1 for all of them.
    g_printer.iconScale = 1.0f;
    return font;
}

// Bit 1 of flags also deletes the Font itself; without it the caller keeps an emptied one.
void FontDestroy(Font* font, int flags) {
    if (!font) return;
    if (font->font) Rt2dFontDestroy(font->font);
    font->font = nullptr;
    // When the last font goes, the pointers are set to null along with the freeing, so that the
    // next FontCreate opens everything anew.
    if (--g_printer.handles == 0 && g_printer.hudFontDict) {
        RwTexDictionaryDestroy(g_printer.hudFontDict);
        Rt2dFontTexDictionarySet(nullptr);
        g_printer.hudFontDict = nullptr;
        Rt2dBrushDestroy(g_printer.brush);
        g_printer.brush = nullptr;
        if (g_printer.padDict) RwTexDictionaryDestroy(g_printer.padDict);
        g_printer.padDict = nullptr;
    }
    if (flags & 1) delete font;
}

float FontGetHeight(const Font* font) { return font ? Rt2dFontGetHeight(font->font) : 0.0f; }

// A height of 0 means the font's own height, as in the other calls that take one.
float FontStringWidth(const Font* font, const char* text, float height) {
    if (!font || !font->font) return 0.0f;
    if (height == 0.0f) height = Rt2dFontGetHeight(font->font);
    const int n = CopyText(text);
    return Width(font->font, 0, n, height);
}

// Gives the height the wrapped text needs, not whether it fits: three lines at height 20 give 60.
// Only the box's width is used. An empty line between two newlines counts as a line.
float FontFitString(const Font* font, const char* text, const FontBox& box, float height) {
    if (!font || !font->font) return 0.0f;
    if (height == 0.0f) height = Rt2dFontGetHeight(font->font);
    // Keeps the division below from a height of zero or less; written this way it turns away a NaN
    // too.
    if (!(height > 0.0f)) return 0.0f;
    CopyText(text);
    const float maxWidth = box.w / height;
    int lines = 0;
    int at = 0;
    while (g_text[at] == ' ') ++at;
    while (g_text[at] != 0) {
        const Break b = LineBreak(font->font, at, maxWidth);
        ++lines;
        at = b.next;
        while (g_text[at] == ' ') ++at;
    }
    return static_cast<float>(lines) * height;
}

// The result is an index into the text, so leading spaces count: "  ab cd" broken after "ab" gives
// 4.
int FontFitCount(const Font* font, const char* text, float width, float height) {
    if (!font || !font->font) return 0;
    if (height == 0.0f) height = Rt2dFontGetHeight(font->font);
    if (!(height > 0.0f)) return 0;
    CopyText(text);
    return LineBreak(font->font, 0, width / height).end;
}

// Prints one line without wrapping. otherFont, if given, replaces the font and also supplies the
// default height.
void FontPrint(Font* font, const char* text, RwV2d position, RwRGBA colour, Font* otherFont, float height) {
    if (!font) return;
    Rt2dFont* rt = otherFont ? otherFont->font : font->font;
    if (!rt || !g_printer.brush) return;
    if (height == 0.0f) height = Rt2dFontGetHeight(rt);
    const int n = CopyText(text);
    SetBrushColour(colour);
    ShowLine(rt, 0, n, position, height);
}

// Leaves out the icon step, so a token prints as its own characters.
void FontPrintPlain(Font* font, const char* text, RwV2d position, RwRGBA colour, float height) {
    if (!font || !font->font || !g_printer.brush) return;
    if (height == 0.0f) height = Rt2dFontGetHeight(font->font);
    const int n = CopyText(text);
    SetBrushColour(colour);
    RwV2d anchor = position;
    Rt2dFontShow(font->font, ShowText(font->font, 0, n), height, &anchor, g_printer.brush);
}

// Heights run upwards here: the first line hangs from the top of the box, y + h, and each further
// one lies a height lower.
float FontPrintWrapped(Font* font, const char* text, const FontBox& box, int justify, RwRGBA colour, float yOffset,
                       float height) {
    if (!font || !font->font || !g_printer.brush) return box.y + box.h - height + yOffset;
    // The factor is taken from the height in use, so a height of 0 (the
    // font's) justifies too.
    if (height == 0.0f) height = Rt2dFontGetHeight(font->font);
    const float factor = justify == kFontCentre ? 0.5f * height : justify == kFontRight ? height : 0.0f;
    CopyText(text);
    SetBrushColour(colour);
    const float maxWidth = height > 0.0f ? box.w / height : 0.0f;
    // Lines are placed by their tops, so the first one fits a box of one
    // line's height exactly (a bottom plus a height can round past the top).
    const float boxTop = box.y + box.h;
    float lineTop = boxTop + yOffset;
    int at = 0;
    while (g_text[at] == ' ') ++at;
    while (g_text[at] != 0 && height > 0.0f) {
        const Break b = LineBreak(font->font, at, maxWidth);
        const float x = box.x + (maxWidth - b.width) * factor;
        // A positive yOffset scrolls the text up: lines that start above the box are not drawn but
        // still take their height. With a box from 0 to 60, height 20 and yOffset 20, the first
        // line's top is 80 and it is skipped; the second starts at 60 and shows.
        if (lineTop <= boxTop) ShowLine(font->font, at, b.end, RwV2d{x, lineTop - height}, height);
        at = b.next;
        lineTop -= height;
        // Stops before a line whose bottom would fall below the box.
        if (lineTop - height < box.y) break;
        while (g_text[at] == ' ') ++at;
    }
    // The bottom of the line that would come next, so a caller can tell how far the text reached.
    // For an empty text it is the place of the first line.
    return lineTop - height;
}

int FontLiveHandles() { return g_printer.handles; }
// Null until a FontCreate has loaded it. It stays owned by the printer, so callers must not
// destroy it.
RwTexDictionary* FontPadDictionary() { return g_printer.padDict; }
// Lasts until the next FontCreate, which sets it back to 1.
void FontSetIconScale(float scale) { g_printer.iconScale = scale; }
