#pragma once
// The frames a running program wrote with --shots, read back as RGB.

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A frame shot as RGB rows.
struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint32_t Pixel(int x, int y) const {  // 0x00BBGGRR, as GS memory holds it
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return p[0] | p[1] << 8 | p[2] << 16;
    }
};

inline Shot ReadShot(const std::string& path) {
    Shot s;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return s;
    image.format = PNG_FORMAT_RGB;
    s.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr)) return Shot{};
    s.width = static_cast<int>(image.width);
    s.height = static_cast<int>(image.height);
    return s;
}

// The shots of a folder in frame order.
inline std::vector<std::string> Shots(const std::string& folder) {
    std::vector<std::string> paths;
    if (!std::filesystem::is_directory(folder)) return paths;
    for (const auto& e : std::filesystem::directory_iterator(folder)) paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}
