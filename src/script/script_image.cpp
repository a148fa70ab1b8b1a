/*
 * Owns a single image block, which it frees when another is installed or on unload.
 */
#include "script/script_image.h"

#include "core/heap_layer.h"

namespace {
void* g_image = nullptr;
}  // namespace

void LoadScriptImage(void* image, std::uint32_t) {
    // Reinstalling the same block must not free it.
    if (image == g_image) return;
    UnloadScriptImage();
    g_image = image;
}

void UnloadScriptImage() {
    MemFreeRaw(g_image);
    g_image = nullptr;
}

const void* CurrentScriptImage() { return g_image; }
