/*
 * Wraps one owned cUiComponent and passes position, image list and state straight to it, so the
 * widget keeps no copies that could drift apart. Only the hidden flag lives here.
 */
#pragma once
// A widget whose appearance is one component: buttons, carets, combo and
// edit boxes, images, text buttons.

#include <cstdint>
#include <memory>

#include "ui/ui_component.h"
#include "ui/ui_targets.h"
#include "ui/widget.h"

class cComponentWidget : public cWidget, public cUiPositionTarget, public cUiImageListTarget {
public:
    cComponentWidget(const cUiImageList* imageList, const sUiRect& rect, cWidget* parent);

    void draw(cUiDrawContext* context) override;
    void getRect(sUiRect* rect) override { *rect = m_component->getRect(); }

    void setRect(const sUiRect& rect) override { m_component->setRect(rect); }
    int isHidden() override { return m_hidden; }
    // Hiding only stops draw(); the rectangle, state and image list can still be changed
    // meanwhile.
    void setHidden(int hidden) override { m_hidden = hidden; }
    int setImageList(const cUiImageList* list) override { return m_component->setImageList(list); }

    void setComponentState(std::int32_t state) { m_component->setState(state); }
    std::int32_t componentState() const { return m_component->getState(); }
    // The widget keeps ownership, so the pointer must not outlive it.
    cUiComponent* component() { return m_component.get(); }

private:
    std::unique_ptr<cUiComponent> m_component;
    std::int32_t m_hidden = 0;
};
