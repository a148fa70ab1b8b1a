#include "world/collision/contact_triangle_list.h"

namespace {
// The frame's one contact and shadow lists, filled by the queries and read by the renderer.
ContactTriangleList g_contacts;
ShadowTriangleList g_shadows;
}  // namespace

// Read by name by the renderer and set by the level.
float SpriteDrawDistance = 3000.0f;

bool ContactTriangleList::Append(const RwV3d* const v[3], const RwV3d* normal) {
    if (Full()) {
        ++drops;
        return false;
    }
    for (int k = 0; k < 3; ++k) vertices[count][k] = *v[k];
    normals[count] = normal ? *normal : RwV3d{0.0f, 0.0f, 0.0f};
    sources[count] = Source{};
    ++count;
    return true;
}

bool ShadowTriangleList::Append(const RwV3d* const v[3], const RwV3d* normal) {
    if (count >= kEnd) {
        ++drops;
        return false;
    }
    for (int k = 0; k < 3; ++k) vertices[count - kFirst][k] = *v[k];
    normals[count - kFirst] = *normal;
    ++count;
    return true;
}

ContactTriangleList& GetContactTriangles() { return g_contacts; }
ShadowTriangleList& GetShadowTriangles() { return g_shadows; }
