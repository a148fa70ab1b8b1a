#pragma once
// What a widget looks like: one quad showing the image its list gives for the
// widget's state, in the widget's rectangle, rebuilt lazily at the next draw.

#include <cstdint>

#include "ui/ui_image.h"
#include "ui/ui_quad.h"

class cUiDrawContext;

class cUiComponent {
public:
    explicit cUiComponent(const cUiImageList* imageList) : m_imageList(imageList) {}

    int setImageList(const cUiImageList* list);
    // A new size rebuilds; a new corner alone moves the quad.
    void setRect(const sUiRect& rect);
    const sUiRect& getRect() const { return m_rect; }
    int setState(std::int32_t state);
    std::int32_t getState() const { return m_state; }
    const cUiImage* imageOf(std::int32_t state) const;
    void draw(cUiDrawContext* context);

    const cUiQuad& quad() const { return m_quad; }
    bool dirty() const { return m_dirty != 0; }

private:
    cUiQuad m_quad;
    const cUiImageList* m_imageList;
    std::int32_t m_state = 0;
    sUiRect m_rect;
    std::int32_t m_dirty = 1;
};
