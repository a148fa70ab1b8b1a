/*
 * Moves a target by reading its rectangle and writing the same size back at a new corner.
 */
#include "ui/ui_targets.h"

void cUiPositionTarget::moveTo(cUiPositionTarget* target, int x, int y) {
    sUiRect rect;
    target->getRect(&rect);
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    target->setRect(sUiRect{fx, fy, fx + rect.width(), fy + rect.height()});
}
