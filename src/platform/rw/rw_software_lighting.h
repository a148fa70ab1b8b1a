#pragma once
// Vertex colours of the software renderer. A vertex starts white, or with its
// prelit colour (flag 0x08). Lit geometry (flag 0x20) adds the ambient colour
// times the material's ambient term and, per directional light, the light's
// colour times the material's diffuse term times max(0, -n.at), where at is
// the at-axis of the light frame's world matrix. With flag 0x40 the result is
// modulated by the material colour. Point and spot lights give nothing.

#include "platform/rw/rw_types.h"

struct RpLight;
struct RpMaterial;
struct RpWorld;

constexpr RwInt32 rwSOFTWAREMAXLIGHTS = 16;

struct RwSoftwareLights {
    RwRGBAReal ambient;  // sum of the ambient lights
    RwInt32 count;       // directional lights used
    RwV3d direction[rwSOFTWAREMAXLIGHTS];  // unit at-axes
    RwRGBAReal colour[rwSOFTWAREMAXLIGHTS];
};

void RwSoftwareLightsClear(RwSoftwareLights* lights);
// Adds one light: an ambient one to the ambient sum, a directional one to
// the list (beyond sixteen they are left out); other types are left out.
void RwSoftwareLightsAdd(RwSoftwareLights* lights, const RpLight* light);
// The ambient and directional lights of a world that carry the flag
// (rpLIGHTLIGHTATOMICS or rpLIGHTLIGHTWORLD).
void RwSoftwareLightsFromWorld(RwSoftwareLights* lights, const RpWorld* world, RwUInt32 flag);

// The entity light block as the game packs it for VU1: quadword 0 the
// ambient colour, 1 to 4 the colours of four directional lights, 5 to 8
// their directions (x, y, z; w unused). Lights of zero colour are left out.
constexpr RwInt32 rwSOFTWARELIGHTPACKETQUADWORDS = 9;
void RwSoftwareLightsFromPacket(RwSoftwareLights* lights, const RwReal (*quadwords)[4]);

// Colour channels 0..255 of a vertex. flags are geometry or world flags;
// prelit and normal may be null (a lit vertex without a normal gets only the
// ambient term); lights may be null (no light at all).
void RwSoftwareVertexColour(RwUInt32 flags, const RpMaterial* material, const RwRGBA* prelit, const RwV3d* normal,
                            const RwSoftwareLights* lights, RwReal out[4]);
