#pragma once
// Basic value types of the graphics engine: sized integers, vectors, colours,
// boxes, spheres and lines, shared by every engine module.

#include <cstddef>
#include <cstdint>

using RwInt8 = std::int8_t;
using RwUInt8 = std::uint8_t;
using RwInt16 = std::int16_t;
using RwUInt16 = std::uint16_t;
using RwInt32 = std::int32_t;
using RwUInt32 = std::uint32_t;
using RwInt64 = std::int64_t;
using RwUInt64 = std::uint64_t;
using RwReal = float;
using RwBool = bool;

struct RwV2d {
    RwReal x;
    RwReal y;
};

struct RwV3d {
    RwReal x;
    RwReal y;
    RwReal z;
};

struct RwTexCoords {
    RwReal u;
    RwReal v;
};

// 8-bit colour (0..255 per channel).
struct RwRGBA {
    RwUInt8 red;
    RwUInt8 green;
    RwUInt8 blue;
    RwUInt8 alpha;
};

// Colour with float channels, 0..1.
struct RwRGBAReal {
    RwReal red;
    RwReal green;
    RwReal blue;
    RwReal alpha;
};

// Axis-aligned box: sup is the upper corner, inf the lower one.
struct RwBBox {
    RwV3d sup;
    RwV3d inf;
};

struct RwSphere {
    RwV3d center;
    RwReal radius;
};

struct RwLine {
    RwV3d start;
    RwV3d end;
};

struct RwRect {
    RwInt32 x;
    RwInt32 y;
    RwInt32 w;
    RwInt32 h;
};

// How a new transformation combines with the one already held.
enum RwOpCombineType : RwInt32 {
    rwCOMBINEREPLACE = 0,     // take the new one
    rwCOMBINEPRECONCAT = 1,   // new one first, then the old (in local space)
    rwCOMBINEPOSTCONCAT = 2,  // old one first, then the new (in parent space)
};

// Library version that the stream writers stamp and the readers accept.
constexpr RwUInt32 rwLIBRARYCURRENTVERSION = 0x36003;
constexpr RwUInt32 rwLIBRARYOLDESTVERSION = 0x34000;
