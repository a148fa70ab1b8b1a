#pragma once
// Image index files (".index", docs/formats.md "UI image files") from their
// text form, and the toolkit's demo atlas: a texture of button faces in six
// states, a frame and an icon, with its index.

#include <cstdint>
#include <string>
#include <vector>

namespace layouttool {

struct IndexImage {
    std::string name;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// The text form: one "image NAME U0 V0 U1 V1" a line; blank lines and
// lines starting with '#' are skipped. Any other key, a missing or extra
// field, a number that does not read whole or is not finite, or a name over
// 43 characters is refused with the line's number in error.
bool ParseIndexText(const std::string& text, std::vector<IndexImage>& out, std::string& error);
std::vector<std::uint8_t> WriteIndex(const std::vector<IndexImage>& images);

struct AtlasFiles {
    std::vector<std::uint8_t> txd;
    std::vector<std::uint8_t> index;
    std::vector<IndexImage> images;
};
// "button_normal", "button_highlight", "button_highlightalt",
// "button_disabled", "button_dishighlight", "button_pressing", "frame" and
// "icon" in one 128 by 128 texture.
AtlasFiles DemoAtlas(const std::string& name);

}  // namespace layouttool
