#include "ui/ui_image.h"

#include "platform/rw/rw_raster.h"

cUiImageFile::cUiImageFile(RwRaster* raster) : m_raster(raster) {
    if (raster && RwRasterGetWidth(raster) > 0 && RwRasterGetHeight(raster) > 0) {
        m_halfTexelU = 0.5f / static_cast<float>(RwRasterGetWidth(raster));
        m_halfTexelV = 0.5f / static_cast<float>(RwRasterGetHeight(raster));
    }
}

void cUiImageList::fill() {
    const cUiImage*& normal = images[kUiStateNormal];
    if (!images[kUiStateDisabled]) images[kUiStateDisabled] = normal;
    if (!images[kUiStateDisHighlight]) images[kUiStateDisHighlight] = images[kUiStateDisabled];
    if (!images[kUiStateHighlight]) images[kUiStateHighlight] = normal;
    if (!images[kUiStateHighlightAlt]) images[kUiStateHighlightAlt] = images[kUiStateHighlight];
    if (!images[kUiStatePressing]) images[kUiStatePressing] = images[kUiStateHighlight] ? images[kUiStateHighlight] : normal;
}
