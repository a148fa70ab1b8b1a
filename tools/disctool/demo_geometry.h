#pragma once
// Textured, shaded shapes for the demo level's render worlds. Every face
// gets its own vertices (its own texture coordinates), is wound so that
// (v1 - v0) x (v2 - v0) faces the viewer, and, in a pre-lit world, gets
// colours baked from a fixed sun and a darkening towards the ground.

#include <cstdint>
#include <string>

#include "rwwriter/clump_writer.h"
#include "rwwriter/world_writer.h"

namespace demogeometry {

struct Shading {
    bool prelit = true;            // bake colours (else the world is lit when drawn)
    RwV3d sun{0.35f, -0.85f, 0.4f};  // direction the light travels
    float ambient = 0.45f;
    float groundShade = 0.7f;      // the colour at height 0, relative to the colour at groundFade
    float groundFade = 60.0f;
    std::uint8_t alpha = 255;
};

// A quad v0 v1 v2 v3, counter-clockwise seen from the side it faces; the
// texture repeats every `repeat` units along v0-v1 and v0-v3, its top row
// at the v3 edge.
void AddQuad(rwwriter::WorldDesc& world, const RwV3d& v0, const RwV3d& v1, const RwV3d& v2, const RwV3d& v3,
             std::uint16_t material, float repeat, const Shading& shading);
// A box from min to max, each face facing out; the bottom face is left off
// when `bottom` is false (a box standing on the floor).
void AddBox(rwwriter::WorldDesc& world, const RwV3d& min, const RwV3d& max, std::uint16_t material, float repeat,
            const Shading& shading, bool bottom = false);
// A floor at height y over [x0, x1] x [z0, z1] in tiles by tiles quads, the
// tiles alternating between two materials.
void AddTiledFloor(rwwriter::WorldDesc& world, float x0, float z0, float x1, float z1, float y, int tiles,
                   std::uint16_t a, std::uint16_t b, float repeat, const Shading& shading);
// A box model from min to max for a clump: each face its own four vertices
// with texture coordinates repeating every `repeat` units and the face's
// normal when lit, wound to face out, one material (the given texture).
// Lit (0x20, with normals): drawn in the lights it is given.
rwwriter::GeometryDesc TexturedBoxGeometry(const RwV3d& min, const RwV3d& max, const std::string& texture, float repeat,
                                           bool lit = false);
// The brightness a face of this normal gets, 0..1.
float FaceLight(const RwV3d& normal, const Shading& shading);

}  // namespace demogeometry
