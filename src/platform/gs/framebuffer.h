#pragma once
// The display: an RGBA software framebuffer (512 by 448 for the game) that
// can be written out as a PNG file.

#include <cstdint>
#include <vector>

struct GsRgba {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t a;
};

class Framebuffer {
public:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 448;

    Framebuffer(int width = kWidth, int height = kHeight);

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Outside the frame, reads give transparent black and writes do nothing.
    GsRgba Pixel(int x, int y) const;
    void SetPixel(int x, int y, GsRgba colour);
    // Writes count RGBA pixels (4 bytes each) into row y from column 0, as
    // far as the row reaches.
    void SetRow(int y, const std::uint8_t* rgba, int count);
    void Clear(GsRgba colour);
    const GsRgba* Data() const { return m_pixels.data(); }

    // Writes an opaque 8-bit RGB PNG (alpha is not part of the picture);
    // false (with a line on standard error) when the file cannot be written.
    bool WritePng(const char* path) const;

private:
    int m_width;
    int m_height;
    std::vector<GsRgba> m_pixels;
};

// The display framebuffer of the process, 512 by 448.
Framebuffer& GsFramebuffer();
