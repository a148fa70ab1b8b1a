/*
 * Fills a caller's buffer with the save description. IconSysBuild clears the whole image first and
 * then writes each field at a fixed byte offset, so the gaps stay zero. The title passes through
 * AsciiToSjis, which asks SjisOf for the two-byte code of each character. The buffer must hold
 * kIconSysSize bytes.
 */
#include "shell/icon_sys.h"

#include <cstring>
#include <initializer_list>

namespace {

// Full-width codes of the punctuation from 0x20 to 0x7E (letters and
// digits are computed).
std::uint16_t SjisOf(unsigned char c) {
    // Digits and both letter cases are contiguous runs in the target code, so an offset is enough:
    // '7' gives 0x824F + 7 = 0x8256.
    if (c >= '0' && c <= '9') return static_cast<std::uint16_t>(0x824F + (c - '0'));
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint16_t>(0x8260 + (c - 'A'));
    if (c >= 'a' && c <= 'z') return static_cast<std::uint16_t>(0x8281 + (c - 'a'));
    switch (c) {
        case '!': return 0x8149;
        case '"': return 0x8168;
        case '#': return 0x8194;
        case '$': return 0x8190;
        case '%': return 0x8193;
        case '&': return 0x8195;
        case '\'': return 0x8166;
        case '(': return 0x8169;
        case ')': return 0x816A;
        case '*': return 0x8196;
        case '+': return 0x817B;
        case ',': return 0x8143;
        case '-': return 0x817C;
        case '.': return 0x8144;
        case '/': return 0x815E;
        case ':': return 0x8146;
        case ';': return 0x8147;
        case '<': return 0x8171;
        case '=': return 0x8181;
        case '>': return 0x8172;
        case '?': return 0x8148;
        case '@': return 0x8197;
        case '[': return 0x816D;
        case '\\': return 0x818F;
        case ']': return 0x816E;
        case '^': return 0x814F;
        case '_': return 0x8151;
        case '`': return 0x8165;
        case '{': return 0x816F;
        case '|': return 0x8162;
        case '}': return 0x8170;
        case '~': return 0x8150;
        default: return 0x8140;  // the space, and anything outside the printable range
    }
}

void PutFloat(std::uint8_t* at, float v) { std::memcpy(at, &v, 4); }
// Writes the lowest byte first whatever the host's byte order, whereas PutFloat copies the host's
// own.
void PutInt(std::uint8_t* at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

}  // namespace

void AsciiToSjis(std::uint8_t* out, const char* text) {
    std::memset(out, 0, kSjisTitleBytes);
    // 31 characters leave the terminating zero pair.
    for (std::size_t i = 0; i < (kSjisTitleBytes / 2) - 1 && text[i]; ++i) {
        // The unsigned cast keeps bytes above 0x7F from turning negative; they end up as the
        // full-width space.
        const std::uint16_t code = SjisOf(static_cast<unsigned char>(text[i]));
        out[2 * i] = static_cast<std::uint8_t>(code >> 8);
        out[2 * i + 1] = static_cast<std::uint8_t>(code);
    }
}

void IconSysBuild(std::uint8_t* out) {
    std::memset(out, 0, kIconSysSize);
    std::memcpy(out, "PS2D", 4);
    // 26 bytes are 13 two-byte characters, the length of "Tale Of Iron:", so the break falls right
    // before "Bright". A changed title needs this number checked.
    out[6] = 26;  // the title's second line starts at byte 26
    // Four corners of four integers fill bytes 16 to 79.
    for (int corner = 0; corner < 4; ++corner) {
        for (int k = 0; k < 4; ++k) PutInt(out + 16 + corner * 16 + k * 4, 255);
    }
    const float directions[3][4] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    const float colours[3][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}};
    // The directions fill bytes 80 to 127 and the colours 128 to 175, 16 bytes per light.
    for (int l = 0; l < 3; ++l) {
        for (int k = 0; k < 4; ++k) {
            PutFloat(out + 80 + l * 16 + k * 4, directions[l][k]);
            PutFloat(out + 128 + l * 16 + k * 4, colours[l][k]);
        }
    }
    const float ambient[4] = {0.5f, 0.5f, 0.5f, 0};
    for (int k = 0; k < 4; ++k) PutFloat(out + 176 + k * 4, ambient[k]);
    AsciiToSjis(out + 192, kSaveTitle);
    // The terminator is not copied; the zeros from the clearing at the top end each name.
    for (int at : {260, 324, 388}) std::memcpy(out + at, kSaveIconName, std::strlen(kSaveIconName));
}
