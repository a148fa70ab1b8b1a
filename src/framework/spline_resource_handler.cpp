/*
 * Turns a spline chunk of a stream into an engine spline, or an empty resource into a small
 * placeholder, and destroys either. Load and Unload share one convention: an object whose first
 * four bytes are -1 is a placeholder, and anything else is treated as an RpSpline.
 */
#include "framework/spline_resource_handler.h"

#include "core/heap_layer.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rw_image.h"

#include <cstring>

namespace {
constexpr std::uint32_t kSplineChunk = 12;
constexpr std::int32_t kPlaceholder = -1;
// Registers itself with the resource registry by static registration.
CSplineResourceHandler g_handler;
}  // namespace

CSplineResourceHandler& SplineResourceHandler() { return g_handler; }

// strcmp needs a non-null type.
bool CSplineResourceHandler::CanHandle(const char* type) const { return std::strcmp(type, kSplineResourceType) == 0; }

void* CSplineResourceHandler::Load(const char*, const char*, const char* path, RwStream* stream, std::uint32_t size,
                                   std::uint32_t* extra) {
    if (size == 0) {
        // A heap word of its own lets an empty resource come back non-null; null here means the
        // allocation failed. The image path and extra are left untouched in this case.
        auto* placeholder = static_cast<std::int32_t*>(MemAllocRaw(sizeof(std::int32_t)));
        if (placeholder) *placeholder = kPlaceholder;
        return placeholder;
    }
    if (path) RwImageSetPath(path);
    // Set before the chunk is read, so it holds the size even when the load then fails.
    if (extra) *extra = size;
    RwChunkHeaderInfo chunk{};
    if (!RwStreamReadChunkHeaderInfo(stream, &chunk) || chunk.type != kSplineChunk) return nullptr;
    return RpSplineStreamRead(stream, chunk.length);
}

bool CSplineResourceHandler::Unload(const char* type, void* object) {
    std::int32_t first;
    // Tested before the type, so a placeholder is freed whatever type is passed. The object must
    // be non-null and at least four bytes long.
    std::memcpy(&first, object, sizeof first);
    if (first == kPlaceholder) {
        MemFreeRaw(object);
        return true;
    }
    if (std::strcmp(type, kSplineResourceType) != 0) return false;
    RpSplineDestroy(static_cast<RpSpline*>(object));
    return true;
}
