/*
 * Makes a box in one colour by having the level's prop builder work out vertices, triangles and
 * baked shading in a scratch world, then copying them into a geometry with a single paint
 * material.
 */
#include "disctool/demo_paint.h"

#include "disctool/demo_geometry.h"

namespace demopaint {

rwwriter::GeometryDesc PaintedBox(const RwV3d& min, const RwV3d& max, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Built as a pre-lit world's box, then carried over vertex for vertex.
    rwwriter::WorldDesc w;
    demogeometry::AddBox(w, min, max, 0, 1.0f, demogeometry::Shading{}, true);
    rwwriter::GeometryDesc box;
    box.vertices = w.vertices;
    box.prelit = w.prelit;
    // Each triangle becomes four indices: its three corners, then material 0, the only entry in
    // the material list.
    for (const rwwriter::WorldTriangle& t : w.triangles)
        for (std::uint32_t v : {t.v[0], t.v[1], t.v[2], std::uint32_t{0}})
            box.triangles.push_back(static_cast<std::uint16_t>(v));
    rwwriter::MaterialDesc paint;
    paint.colour[0] = r;
    paint.colour[1] = g;
    paint.colour[2] = b;
    box.materials = {paint};
    box.flags = kModulated;
    return box;
}

}  // namespace demopaint
