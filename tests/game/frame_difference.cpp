/*
 * Renders the current state, calls hide, renders again, then compares the two framebuffer copies
 * pixel by pixel and grows a box round those whose colour differs.
 */
#include "frame_difference.h"

#include "platform/gs/framebuffer.h"
#include "render/frame_renderer.h"

#include <vector>

namespace {

std::vector<GsRgba> Draw() {
    RenderFrame(0);
    const Framebuffer& fb = GsFramebuffer();
    return std::vector<GsRgba>(fb.Data(), fb.Data() + fb.Width() * fb.Height());
}

}  // namespace

PixelBox FrameDifference(const std::function<void()>& hide, const std::function<void()>& show) {
    const std::vector<GsRgba> with = Draw();
    hide();
    const std::vector<GsRgba> without = Draw();
    show();
    const int w = GsFramebuffer().Width();
    PixelBox box;
    for (std::size_t i = 0; i < with.size() && i < without.size(); ++i) {
        const GsRgba a = with[i], b = without[i];
        // Red, green and blue decide; a pixel that differs in alpha alone is not counted.
        if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
        // Pixels lie row by row: at a width of 640, index 1290 is x 10, y 2.
        const int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
        if (x < box.left) box.left = x;
        if (x > box.right) box.right = x;
        if (y < box.top) box.top = y;
        if (y > box.bottom) box.bottom = y;
        ++box.pixels;
    }
    return box;
}
