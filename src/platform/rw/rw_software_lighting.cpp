/*
 * Gathers ambient and directional lights into one small block, from a world's light list or from a
 * packed array, and shades single vertices with it. Both gathering functions clear the block
 * first, so nothing carries over between calls. Shading only reads the block and yields fractional
 * channels from 0 to 255.
 */
#include "platform/rw/rw_software_lighting.h"

#include <algorithm>

#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d.h"

void RwSoftwareLightsClear(RwSoftwareLights* lights) {
    *lights = RwSoftwareLights{};
}

void RwSoftwareLightsAdd(RwSoftwareLights* lights, const RpLight* light) {
    if (light == nullptr) {
        return;
    }
    const RwRGBAReal& c = light->color;
    if (RpLightGetType(light) == rpLIGHTAMBIENT) {
        lights->ambient.red += c.red;
        lights->ambient.green += c.green;
        lights->ambient.blue += c.blue;
        lights->ambient.alpha = 1.0f;
        return;
    }
    // Ambient lights have returned by now, so they still add up when the directional list is full.
    if (RpLightGetType(light) != rpLIGHTDIRECTIONAL || lights->count >= rwSOFTWAREMAXLIGHTS) {
        return;
    }
    // A light without a frame shines along +z.
    RwV3d at{0.0f, 0.0f, 1.0f};
    RwFrame* frame = RpLightGetFrame(light);
    if (frame != nullptr) {
        at = RwFrameGetLTM(frame)->at;
    }
    // A scaled frame has an at-axis that is not of unit length, which would scale the diffuse
    // term.
    RwV3dNormalize(&at, &at);
    lights->direction[lights->count] = at;
    lights->colour[lights->count] = c;
    ++lights->count;
}

void RwSoftwareLightsFromWorld(RwSoftwareLights* lights, const RpWorld* world, RwUInt32 flag) {
    RwSoftwareLightsClear(lights);
    if (world == nullptr) {
        return;
    }
    // Walks the world's own list in order, so when more than sixteen directional lights match, the
    // first sixteen are kept.
    for (const RpLight* light = world->lightFirst; light != nullptr; light = light->worldNext) {
        if ((RpLightGetFlags(light) & flag) != 0) {
            RwSoftwareLightsAdd(lights, light);
        }
    }
}

void RwSoftwareLightsFromPacket(RwSoftwareLights* lights, const RwReal (*q)[4]) {
    RwSoftwareLightsClear(lights);
    if (q == nullptr) {
        return;
    }
    lights->ambient = RwRGBAReal{q[0][0], q[0][1], q[0][2], q[0][3]};
    for (int i = 0; i < 4; ++i) {
        const RwReal* c = q[1 + i];
        // A skipped light leaves no gap, since the output index is count and not i. Colour row 1 +
        // i pairs with direction row 5 + i, so row 3 goes with row 7.
        if (c[0] == 0.0f && c[1] == 0.0f && c[2] == 0.0f) {
            continue;
        }
        RwV3d at{q[5 + i][0], q[5 + i][1], q[5 + i][2]};
        RwV3dNormalize(&at, &at);
        lights->direction[lights->count] = at;
        lights->colour[lights->count] = RwRGBAReal{c[0], c[1], c[2], c[3]};
        ++lights->count;
    }
}

void RwSoftwareVertexColour(RwUInt32 flags, const RpMaterial* material, const RwRGBA* prelit, const RwV3d* normal,
                            const RwSoftwareLights* lights, RwReal out[4]) {
    // Needs both the flag and the data; otherwise the vertex counts as not prelit.
    const bool usePrelit = (flags & rpGEOMETRYPRELIT) != 0 && prelit != nullptr;
    RwReal c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (usePrelit) {
        c[0] = prelit->red / 255.0f;
        c[1] = prelit->green / 255.0f;
        c[2] = prelit->blue / 255.0f;
        c[3] = prelit->alpha / 255.0f;
    }
    if ((flags & rpGEOMETRYLIGHT) != 0) {
        const RwSurfaceProperties surface =
            material != nullptr ? material->surfaceProps : RwSurfaceProperties{1.0f, 1.0f, 1.0f};
        RwReal lit[3] = {0.0f, 0.0f, 0.0f};
        if (lights != nullptr) {
            lit[0] = lights->ambient.red * surface.ambient;
            lit[1] = lights->ambient.green * surface.ambient;
            lit[2] = lights->ambient.blue * surface.ambient;
            for (RwInt32 i = 0; normal != nullptr && i < lights->count; ++i) {
                // The direction is the way the light travels, so a surface facing it has a dot
                // product of -1 and gets the full term, while one turned away is held at 0 instead
                // of losing light.
                const RwReal term = std::max(0.0f, -RwV3dDotProduct(normal, &lights->direction[i])) * surface.diffuse;
                lit[0] += lights->colour[i].red * term;
                lit[1] += lights->colour[i].green * term;
                lit[2] += lights->colour[i].blue * term;
            }
        }
        for (int k = 0; k < 3; ++k) {
            // Without a prelit colour the light replaces the white start. Ambient 0.25 plus a
            // facing light of 0.5, with surface terms of 1, gives 0.75, or 191.25 on output. Alpha
            // is not lit.
            c[k] = usePrelit ? c[k] + lit[k] : lit[k];
        }
    }
    if ((flags & rpGEOMETRYMODULATEMATERIALCOLOR) != 0 && material != nullptr) {
        c[0] *= material->color.red / 255.0f;
        c[1] *= material->color.green / 255.0f;
        c[2] *= material->color.blue / 255.0f;
        c[3] *= material->color.alpha / 255.0f;
    }
    // Clamping waits until after the material colour, so light above 1 still counts: 1.5 times
    // 102/255 gives 0.6, or 153, where clamping first would give 102.
    for (int k = 0; k < 4; ++k) {
        out[k] = std::clamp(c[k], 0.0f, 1.0f) * 255.0f;
    }
}
