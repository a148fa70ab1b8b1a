/*
 * Draws the image of the current state as a textured quad that is kept between frames. Setters
 * record a change and mark the quad dirty where it needs rebuilding; draw() rebuilds it at the
 * origin, moves it to the rectangle's corner and submits it.
 */
#include "ui/ui_component.h"

#include <cmath>

#include "ui/ui_draw_context.h"
#include "ui/ui_image_file.h"

int cUiComponent::setImageList(const cUiImageList* list) {
    m_imageList = list;
    m_dirty = 1;
    return 1;
}

void cUiComponent::setRect(const sUiRect& rect) {
    if (rect.width() != m_rect.width() || rect.height() != m_rect.height()) {
        m_dirty = 1;
    } else if (rect.left != m_rect.left || rect.top != m_rect.top) {
        m_quad.moveTo(rect.left, rect.top);
    }
    m_rect = rect;
}

int cUiComponent::setState(std::int32_t state) {
    if (state != m_state) {
        m_state = state;
        m_dirty = 1;
    }
    return 1;
}

// setState() lets a state out of range through; it is caught here, where it yields no image.
const cUiImage* cUiComponent::imageOf(std::int32_t state) const {
    if (!m_imageList || state < 0 || state >= kUiStateCount) return nullptr;
    return m_imageList->images[state];
}

void cUiComponent::draw(cUiDrawContext* context) {
    // A state without an image (or a list without one) draws nothing.
    const cUiImage* image = imageOf(m_state);
    if (!image || !image->file) return;
    const bool filtered = m_imageList->filter != 0;
    if (m_dirty) {
        const float hu = image->file->halfTexelU();
        const float hv = image->file->halfTexelV();
        sUiRect uv = image->uv;
        // With a half texel of 1/128, a filtered left edge of 0.25 becomes 0.265625 while the
        // right edge stays; unfiltered, both edges shift by 0.0078125.
        if (filtered) {
            uv.left += 2.0f * hu;
            uv.top += 2.0f * hv;
        } else {
            uv.left += hu;
            uv.right += hu;
            uv.top += hv;
            uv.bottom += hv;
        }
        m_quad.park();
        m_quad.clearOrigin();
        const sUiRect size{0.0f, 0.0f, m_rect.width(), m_rect.height()};
        // A size that is not finite skips the build, yet the dirty mark is cleared, so the next
        // try waits for another change.
        if (std::isfinite(size.right) && std::isfinite(size.bottom)) {
            m_quad.build(size, uv, 0xFFFFFFFFu, RwIm2DGetNearScreenZ(), kUiRecipZ);
        }
        m_dirty = 0;
        m_quad.moveTo(m_rect.left, m_rect.top);
    }
    context->setRaster(image->file->raster());
    context->setFilter(filtered ? 1 : 0);
    m_quad.draw();
}
