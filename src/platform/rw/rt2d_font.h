#pragma once
// Stand-in for the 2D toolkit's bitmap fonts: a font file of ours (see
// docs/formats.md, "2D fonts") read from the font path, whose glyphs are boxes
// in one texture of the font dictionary, drawn as textured 2D quads in the
// brush's colours. Heights and positions are 2D units of the device metric
// (y upwards); glyph widths and the gap are stored in heights.

#include "platform/rw/rw_types.h"

struct RwTexDictionary;
struct Rt2dBrush;
struct Rt2dFont;

// The folder font names are looked up in ("" by default; copied, cut at 127 bytes).
bool Rt2dFontSetPath(const char* path);
const char* Rt2dFontGetPath();
// The dictionary the next reads find their glyph textures in.
bool Rt2dFontTexDictionarySet(RwTexDictionary* dict);
RwTexDictionary* Rt2dFontTexDictionaryGet();

// Reads path + name + ".fnt"; none for a missing or malformed file or a
// glyph texture that is not in the dictionary (logged).
Rt2dFont* Rt2dFontRead(const char* name);
// Reads a font file image (what Rt2dFontRead does after opening the file).
Rt2dFont* Rt2dFontReadBytes(const RwUInt8* data, RwUInt32 size);
bool Rt2dFontDestroy(Rt2dFont* font);

RwReal Rt2dFontGetHeight(const Rt2dFont* font);
// The gap after every glyph, in heights.
RwReal Rt2dFontGetIntergapSpacing(const Rt2dFont* font);
// 16-bit fonts take texts of 16-bit characters (low byte first).
bool Rt2dFontIsUnicode(const Rt2dFont* font);
// A character's advance in heights; false when the font has no glyph for it
// (codes below 128 through the 128-entry map, others through the extended map).
bool Rt2dFontGetGlyphWidth(const Rt2dFont* font, RwUInt32 code, RwReal* width);
// Sum of advances and gaps of the text at that height.
RwReal Rt2dFontGetStringWidth(const Rt2dFont* font, const char* string, RwReal height);
// Draws the text with its baseline starting at the anchor, which moves to the
// text's end. Characters without a glyph advance nothing and draw nothing.
Rt2dFont* Rt2dFontShow(Rt2dFont* font, const char* string, RwReal height, RwV2d* anchor, const Rt2dBrush* brush);
