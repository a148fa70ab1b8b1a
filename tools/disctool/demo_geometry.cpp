/*
 * Appends quads, boxes and chequered floors to the vertex, texture coordinate and triangle lists
 * of a world description. Boxes and floors are both split into quads, and the quad step alone
 * assigns indices, coordinates and baked colours, so the corner order handed to it decides both
 * facing and brightness. The box model for clumps takes the same path through a temporary world,
 * whose lists are then copied into a geometry.
 */
#include "disctool/demo_geometry.h"

#include <algorithm>
#include <cmath>

namespace demogeometry {
namespace {

RwV3d Sub(const RwV3d& a, const RwV3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

RwV3d Normalised(const RwV3d& v) {
    const float l = Length(v);
    // A zero-length vector becomes straight up instead of dividing by zero, so a quad with no area
    // is lit like a floor.
    return l > 0 ? RwV3d{v.x / l, v.y / l, v.z / l} : RwV3d{0, 1, 0};
}

RwRGBA Baked(const RwV3d& p, float light, const Shading& s) {
    // Heights below 0 or above groundFade are clamped. With the defaults, y = 30 gives fade 0.5
    // and a factor of 0.7 + 0.3 * 0.5 = 0.85, so a light of 1 bakes to grey 216.
    const float fade = std::clamp(p.y / s.groundFade, 0.0f, 1.0f);
    const float k = light * (s.groundShade + (1.0f - s.groundShade) * fade);
    const auto c = static_cast<RwUInt8>(std::clamp(k * 255.0f, 0.0f, 255.0f));
    return RwRGBA{c, c, c, s.alpha};
}

}  // namespace

float FaceLight(const RwV3d& normal, const Shading& s) {
    const RwV3d n = Normalised(normal);
    const RwV3d l = Normalised(s.sun);
    // The minus is there because the sun vector points the way the light travels. Faces turned
    // away get 0 here and keep just the ambient share.
    const float diffuse = std::max(0.0f, -(n.x * l.x + n.y * l.y + n.z * l.z));
    return std::min(1.0f, s.ambient + (1.0f - s.ambient) * diffuse);
}

void AddQuad(rwwriter::WorldDesc& w, const RwV3d& v0, const RwV3d& v1, const RwV3d& v2, const RwV3d& v3,
             std::uint16_t material, float repeat, const Shading& s) {
    // Taken before the corners are pushed, so the indices stay right in a world that already holds
    // shapes.
    const auto base = static_cast<std::uint32_t>(w.vertices.size());
    const float width = Length(Sub(v1, v0)) / repeat;
    const float height = Length(Sub(v3, v0)) / repeat;
    const RwV3d corners[4] = {v0, v1, v2, v3};
    const RwTexCoords uv[4] = {{0, height}, {width, height}, {width, 0}, {0, 0}};
    // One light from the first three corners serves the whole quad, so the corners should lie in
    // one plane.
    const float light = FaceLight(Cross(Sub(v1, v0), Sub(v2, v0)), s);
    for (int k = 0; k < 4; ++k) {
        w.vertices.push_back(corners[k]);
        w.uvs.push_back(uv[k]);
        // Colours pair with vertices by position, so shapes sharing a world need the same prelit
        // setting.
        if (s.prelit) w.prelit.push_back(Baked(corners[k], light, s));
    }
    w.triangles.push_back({{base, base + 1, base + 2}, material});
    w.triangles.push_back({{base, base + 2, base + 3}, material});
}

void AddBox(rwwriter::WorldDesc& w, const RwV3d& a, const RwV3d& b, std::uint16_t material, float repeat,
            const Shading& s, bool bottom) {
    const RwV3d centre{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
    // Each face from its lower edge up; mirrored where it would face in.
    const auto face = [&](const RwV3d& v0, const RwV3d& v1, const RwV3d& v2, const RwV3d& v3) {
        // For the -z face this normal comes out as +z while the centre-to-corner vector points to
        // -z, so the product is negative and the corners are swapped in pairs. That flips the
        // winding yet keeps the lower edge first and the texture upright.
        const RwV3d n = Cross(Sub(v1, v0), Sub(v2, v0));
        const RwV3d out = Sub(v0, centre);
        if (n.x * out.x + n.y * out.y + n.z * out.z >= 0)
            AddQuad(w, v0, v1, v2, v3, material, repeat, s);
        else
            AddQuad(w, v1, v0, v3, v2, material, repeat, s);
    };
    face({a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z});  // -z
    face({a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z});  // +z
    face({a.x, a.y, a.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {a.x, b.y, a.z});  // -x
    face({b.x, a.y, a.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z});  // +x
    face({a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z});  // top
    if (bottom) face({a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z});
}

rwwriter::GeometryDesc TexturedBoxGeometry(const RwV3d& min, const RwV3d& max, const std::string& texture, float repeat,
                                           bool lit) {
    // Built as a world's box, then carried over vertex for vertex.
    rwwriter::WorldDesc w;
    Shading unlit;
    unlit.prelit = false;
    AddBox(w, min, max, 0, repeat, unlit, true);
    rwwriter::GeometryDesc g;
    g.vertices = w.vertices;
    g.texCoords = w.uvs;
    // Each triangle becomes four 16-bit values, its corners and a 0: 12 triangles give 48.
    for (const rwwriter::WorldTriangle& t : w.triangles)
        for (std::uint32_t v : {t.v[0], t.v[1], t.v[2], std::uint32_t{0}}) g.triangles.push_back(static_cast<std::uint16_t>(v));
    rwwriter::MaterialDesc m;
    m.texture = texture;
    m.filterAddressing = 0x1104;
    g.materials = {m};
    if (!lit) return g;
    // Each face's four vertices share its normal.
    g.normals.resize(g.vertices.size());
    // Relies on the corners arriving in fours, in winding order.
    for (std::size_t q = 0; q + 3 < g.vertices.size(); q += 4)
        g.normals[q] = g.normals[q + 1] = g.normals[q + 2] = g.normals[q + 3] =
            Normalised(Cross(Sub(g.vertices[q + 1], g.vertices[q]), Sub(g.vertices[q + 2], g.vertices[q])));
    g.flags = 0x20;
    return g;
}

void AddTiledFloor(rwwriter::WorldDesc& w, float x0, float z0, float x1, float z1, float y, int tiles,
                   std::uint16_t a, std::uint16_t b, float repeat, const Shading& s) {
    const float dx = (x1 - x0) / static_cast<float>(tiles);
    const float dz = (z1 - z0) / static_cast<float>(tiles);
    for (int j = 0; j < tiles; ++j) {
        for (int i = 0; i < tiles; ++i) {
            const float xa = x0 + dx * static_cast<float>(i);
            const float za = z0 + dz * static_cast<float>(j);
            // Odd i + j takes b, so tiles sharing an edge differ.
            const auto m = ((i + j) & 1) != 0 ? b : a;
            // Seen from above: the near edge first, counter-clockwise.
            AddQuad(w, {xa, y, za}, {xa, y, za + dz}, {xa + dx, y, za + dz}, {xa + dx, y, za}, m, repeat, s);
        }
    }
}

}  // namespace demogeometry
