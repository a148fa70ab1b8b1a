#pragma once
// The text printer: a handle around one 2D font that takes 8-bit texts for
// every font (widened for 16-bit fonts), wraps and justifies them in a box
// and draws pad-button tokens ("$ac$") as the picture of the bound button.
// The caller's text is never written: every print works on a copy of at most
// 1023 characters in a fixed buffer of the printer.

#include "platform/rw/rw_types.h"

struct Rt2dFont;
struct RwTexDictionary;

struct Font {
    Rt2dFont* font = nullptr;
};

// A box in 2D units, y upwards: (x, y) its lower left corner.
struct FontBox {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

enum FontJustify : int { kFontLeft = 0, kFontCentre = 1, kFontRight = 2 };

// None when a name is given and the font cannot be read.
Font* FontCreate(const char* name);
// Bit 0 of the flags frees the handle.
void FontDestroy(Font* font, int flags);
float FontGetHeight(const Font* font);
float FontStringWidth(const Font* font, const char* text, float height);
float FontFitString(const Font* font, const char* text, const FontBox& box, float height);
int FontFitCount(const Font* font, const char* text, float width, float height);
void FontPrint(Font* font, const char* text, RwV2d position, RwRGBA colour, Font* otherFont, float height);
// The text as it stands, pad tokens too: for names and other texts players
// write.
void FontPrintPlain(Font* font, const char* text, RwV2d position, RwRGBA colour, float height);
float FontPrintWrapped(Font* font, const char* text, const FontBox& box, int justify, RwRGBA colour, float yOffset,
                       float height);
RwTexDictionary* OpenTextureDictionary(const char* path);

// Printer-wide state, for the callers that share the kit's dictionary and tests.
int FontLiveHandles();
RwTexDictionary* FontPadDictionary();
void FontSetIconScale(float scale);
// The game input a pad token stands for ("$pu$" is 4), or -1 for none.
int FontPadTokenInput(const char* token);
