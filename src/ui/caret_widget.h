#pragma once
// The caret of an edit line: a component that blinks every half second.
// It is never a page's child, so it takes no events and no focus.

#include <cstdint>

#include "ui/component_widget.h"

class cCaret : public cComponentWidget {
public:
    static constexpr float kPeriod = 0.5f;

    cCaret(const cUiImageList* imageList, const sUiRect& rect, cWidget* parent)
        : cComponentWidget(imageList, rect, parent) {}

    int handleEvent(const sUiEvent& event) override;
    int acceptsFocus() override { return 0; }
    void update(float seconds) override;
    void draw(cUiDrawContext* context) override;
    void getRect(sUiRect* rect) override { cComponentWidget::getRect(rect); }
    void onFocus() override;
    void onUnfocus() override;

    int visible() const { return m_visible; }

private:
    std::int32_t m_visible = 0;
    float m_elapsed = 0.0f;
};
