/*
 * Decodes uncompressed TGA files, true colour or greyscale, into 32-bit pixels with alpha in the
 * top byte, then red, green and blue. ReadTgaImage checks the header, converts row by row and
 * turns bottom-up files over. It writes to the caller's image only at the end, so a failed read
 * leaves that image untouched.
 */
#include "ui/ui_tga_image.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/file_in.h"

namespace {

// The defaults matter for a short file: Accepted() looks at the fields before the complete flag is
// tested.
struct Header {
    std::uint8_t idLength = 0;
    std::uint8_t colourMapType = 0;
    std::uint8_t imageType = 0;
    std::uint8_t colourMap[5] = {};
    std::uint16_t originX = 0;
    std::uint16_t originY = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t descriptor = 0;
};

bool Read8(cFileIn& in, std::uint8_t& out) { return in.ReadBytes(&out, 1); }

// The low byte comes first: 0x00 0x01 reads as 256.
bool Read16(cFileIn& in, std::uint16_t& out) {
    std::uint8_t b[2];
    if (!in.ReadBytes(b, 2)) return false;
    out = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return true;
}

// Each read stands before "&& ok", so it runs even after an earlier one failed, and a single
// failure still makes the result false.
bool ReadHeader(cFileIn& in, Header& h) {
    bool ok = Read8(in, h.idLength);
    ok = Read8(in, h.colourMapType) && ok;
    ok = Read8(in, h.imageType) && ok;
    ok = in.ReadBytes(h.colourMap, sizeof h.colourMap) && ok;
    ok = Read16(in, h.originX) && ok;
    ok = Read16(in, h.originY) && ok;
    ok = Read16(in, h.width) && ok;
    ok = Read16(in, h.height) && ok;
    ok = Read8(in, h.depth) && ok;
    ok = Read8(in, h.descriptor) && ok;
    return ok;
}

// Type 2 is uncompressed true colour, type 3 uncompressed greyscale; other types, such as the
// run-length coded ones, are refused.
bool Accepted(const Header& h) {
    if (h.imageType == 2) return h.depth == 24 || h.depth == 32;
    if (h.imageType == 3) return h.depth == 8;
    return false;
}

}  // namespace

bool ReadTgaImage(const char* name, sUiTgaImage& out) {
    cFileIn* file = nullptr;
    cFileIn::Open(name, file);
    if (!file) return false;
    const std::unique_ptr<cFileIn> in(file);
    Header h;
    const bool complete = ReadHeader(*in, h);
    if (!Accepted(h) || !complete) return false;
    // The reader has no skip for these: they would be taken for pixels.
    if (h.idLength != 0 || h.colourMapType != 0) return false;
    // kMaxSide itself is already too large.
    if (h.width == 0 || h.height == 0 || h.width >= sUiTgaImage::kMaxSide || h.height >= sUiTgaImage::kMaxSide)
        return false;
    const std::size_t count = static_cast<std::size_t>(h.width) * h.height;
    const std::size_t bytesPerPixel = h.depth / 8u;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(h.width) * bytesPerPixel);
    // A failed allocation of the pixel array gives null here and a false result, not an exception.
    std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow) std::uint32_t[count]);
    if (!pixels) return false;
    for (int y = 0; y < h.height; ++y) {
        if (!in->ReadBytes(row.data(), row.size())) return false;
        std::uint32_t* dst = pixels.get() + static_cast<std::size_t>(y) * h.width;
        for (int x = 0; x < h.width; ++x) {
            const std::uint8_t* p = row.data() + static_cast<std::size_t>(x) * bytesPerPixel;
            // A greyscale byte becomes the alpha of a white pixel: 0x80 gives 0x80FFFFFF. Colour
            // bytes are stored blue first, so 10 20 30 in hex gives 0xFF302010 at 24 bits.
            if (h.depth == 8)
                dst[x] = static_cast<std::uint32_t>(p[0]) << 24 | 0xFFFFFFu;
            else if (h.depth == 24)
                dst[x] = 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
            else
                dst[x] = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
        }
    }
    // Descriptor 0: the file's rows run bottom up.
    if (h.descriptor == 0) {
        // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and row
        // 2 stays.
        for (int top = 0, bottom = h.height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels.get() + static_cast<std::size_t>(top) * h.width,
                             pixels.get() + static_cast<std::size_t>(top + 1) * h.width,
                             pixels.get() + static_cast<std::size_t>(bottom) * h.width);
    }
    out.width = h.width;
    out.height = h.height;
    out.pixels = std::move(pixels);
    return true;
}
