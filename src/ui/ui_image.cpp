/*
 * Completes a state list by borrowing, in an order where each lender slot is settled before it is
 * read, so a list given only a normal image ends with that pointer everywhere.
 */
#include "ui/ui_image.h"

void cUiImageList::fill() {
    const cUiImage*& normal = images[kUiStateNormal];
    if (!images[kUiStateDisabled]) images[kUiStateDisabled] = normal;
    if (!images[kUiStateDisHighlight]) images[kUiStateDisHighlight] = images[kUiStateDisabled];
    if (!images[kUiStateHighlight]) images[kUiStateHighlight] = normal;
    if (!images[kUiStateHighlightAlt]) images[kUiStateHighlightAlt] = images[kUiStateHighlight];
    if (!images[kUiStatePressing]) images[kUiStatePressing] = images[kUiStateHighlight] ? images[kUiStateHighlight] : normal;
}
