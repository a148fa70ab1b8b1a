/*
 * Passes an image list straight to the attached target; a list given earlier is not kept for it.
 */
#include "ui/ui_component_source.h"

#include <cstdio>

#include "ui/ui_targets.h"

void cUiComponentSource::setImageList(const cUiImageList* list) {
    if (!m_target) {
        std::fprintf(stderr, "ui: component source given images before a widget was attached; ignored\n");
        return;
    }
    m_target->setImageList(list);
}
