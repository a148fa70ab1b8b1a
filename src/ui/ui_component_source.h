#pragma once
// Lets page code change the images of the one widget a "compsource" names.

#include "ui/ui_source.h"

class cUiImageList;
class cUiImageListTarget;

class cUiComponentSource : public cUiSource {
public:
    std::int32_t kind() const override { return kUiSourceComponent; }
    void attach(cUiImageListTarget* target) { m_target = target; }
    // Before a widget is attached the list is ignored (logged).
    void setImageList(const cUiImageList* list);
    cUiImageListTarget* target() const { return m_target; }

private:
    cUiImageListTarget* m_target = nullptr;
};
