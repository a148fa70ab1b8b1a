#pragma once
// The engine's 3-vector and line segment, and the vector calls the game
// makes on them.

using RwReal = float;
using RwBool = int;

struct RwV3d {
    RwReal x;
    RwReal y;
    RwReal z;
};
static_assert(sizeof(RwV3d) == 12);

struct RwLine {
    RwV3d start;
    RwV3d end;
};

RwReal RwV3dDotProduct(const RwV3d* a, const RwV3d* b);
RwReal RwV3dLength(const RwV3d* v);
// Writes the unit vector of in to out and returns in's length; a zero
// vector gives a zero vector and 0.
RwReal RwV3dNormalize(RwV3d* out, const RwV3d* in);
