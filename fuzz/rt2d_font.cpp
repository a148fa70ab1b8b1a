// A 2D font file of arbitrary bytes on the disc, read from the font path
// against the design's glyph texture, measured and destroyed: nothing is
// left behind.

#include "fonttool/font_writer.h"
#include "fuzz_disc.h"
#include "input_balance.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "rwwriter/tex_dictionary_writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Runs once, before the first font is read. The glyph texture is written out as a texture
// dictionary and read back through the engine's own reader, then made the dictionary fonts look
// in. Any failed step returns false, and the harness then does nothing for every input.
bool Start() {
    RwLogSetSink([](const char*) {});
    if (!RwEngineInit(nullptr, 0, 0x10000)) return false;
    const RwEngineOpenParams params{0};
    if (!RwEngineOpen(&params) || !RwEngineStart()) return false;
    FuzzDiscRoot();
    rwwriter::TexDictionaryDesc desc;
    desc.textures.push_back(fonttool::GlyphTexture());
    std::vector<std::uint8_t> bytes = rwwriter::WriteTexDictionary(desc);
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RwTexDictionary* dict = nullptr;
    if (stream && RwStreamFindChunk(stream, rwID_TEXDICTIONARY, nullptr, nullptr))
        dict = RwTexDictionaryStreamRead(stream);
    // The stream reads straight from the local byte vector, so it is closed before that goes out
    // of scope.
    if (stream) RwStreamClose(stream, nullptr);
    if (!dict) return false;
    // The dictionary is not destroyed here: the fonts of all later inputs need it.
    Rt2dFontTexDictionarySet(dict);
    Rt2dFontSetPath("SHELL\\FONTS\\");
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    // Written before the balance begins, so the balance spans only the font's reading, measuring
    // and destruction.
    FuzzDiscWrite("SHELL/FONTS/fuzz.fnt", data, size);
    const InputBalance balance;
    if (Rt2dFont* font = Rt2dFontRead("fuzz")) {
        // 16-bit fonts read 16-bit characters.
        static const char kText[] = "Mixed text \x80\xE9\xFF with every kind of byte";
        // Ends in a 16-bit zero. Read as bytes, this text would stop early, as 'W' and 0x100 each
        // contain a zero byte.
        static const std::uint16_t kWide[] = {'W', 0xC1, 0xFFFF, 0x100, ' ', 0};
        const char* text = Rt2dFontIsUnicode(font) ? reinterpret_cast<const char*>(kWide) : kText;
        const float width = Rt2dFontGetStringWidth(font, text, Rt2dFontGetHeight(font));
        // Written as a negation so that NaN fails too; width < 0 would let it through.
        if (!(width >= 0.0f)) std::abort();
        Rt2dFontDestroy(font);
    }
    return 0;
}
