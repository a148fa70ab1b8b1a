/*
 * Holds one picture as rows of four-byte RGBA pixels, top row first, and writes it out as a PNG
 * through libpng. Drawing code fills it by pixel or by row, and coordinates outside the picture
 * are ignored rather than reported. GsFramebuffer hands every caller the same picture.
 */
#include "platform/gs/framebuffer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// A size of zero or less becomes 1, so there is at least one pixel; the picture starts opaque
// black.
Framebuffer::Framebuffer(int width, int height)
    : m_width(width > 0 ? width : 1),
      m_height(height > 0 ? height : 1),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), GsRgba{0, 0, 0, 255}) {}

// Outside the picture the result has alpha 0, unlike the opaque black of a new picture.
GsRgba Framebuffer::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return GsRgba{0, 0, 0, 0};
    }
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

void Framebuffer::SetPixel(int x, int y, GsRgba colour) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] = colour;
}

static_assert(sizeof(GsRgba) == 4, "rows are copied as bytes");

// A row longer than the picture is cut and a shorter one leaves the rest of the row as it was.
// rgba must hold four bytes for each pixel copied.
void Framebuffer::SetRow(int y, const std::uint8_t* rgba, int count) {
    if (y < 0 || y >= m_height || count <= 0) {
        return;
    }
    const int n = count < m_width ? count : m_width;
    std::memcpy(&m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width)], rgba,
                static_cast<std::size_t>(n) * sizeof(GsRgba));
}

void Framebuffer::Clear(GsRgba colour) {
    for (GsRgba& p : m_pixels) {
        p = colour;
    }
}

bool Framebuffer::WritePng(const char* path) const {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "framebuffer: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        std::fprintf(stderr, "framebuffer: out of memory writing %s\n", path);
        return false;
    }
    // With no error handlers given, libpng reports a failure by jumping back here, so this must
    // stand before the calls below. They do not return on error, and the cleanup for all of them
    // is here.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "framebuffer: PNG encoding of %s failed\n", path);
        return false;
    }
    png_init_io(png, file);
    // The screen has no alpha: what the renderer leaves there is not shown,
    // so the picture is written opaque (the rows' fourth byte is dropped).
    png_set_IHDR(png, info, static_cast<png_uint_32>(m_width), static_cast<png_uint_32>(m_height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Fastest deflate and one row filter (no trial of all five per row): a
    // shot a frame must keep up with the frame rate; the pixels are the same,
    // the files a little larger.
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_write_info(png, info);
    // The header declares three channels while the rows hold four bytes a pixel; this makes libpng
    // skip the fourth. It comes after png_write_info, as libpng expects for writing.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < m_height; ++y) {
        const GsRgba* row = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
        png_write_row(png, reinterpret_cast<png_const_bytep>(row));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so a full disk may show only now.
    const bool closed = std::fclose(file) == 0;
    if (!closed) {
        std::fprintf(stderr, "framebuffer: cannot finish %s: %s\n", path, std::strerror(errno));
    }
    return closed;
}

// Built on the first call and kept until the program ends.
Framebuffer& GsFramebuffer() {
    static Framebuffer display;
    return display;
}
