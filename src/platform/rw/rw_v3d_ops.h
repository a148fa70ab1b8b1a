#pragma once
// Value-form vector arithmetic for the engine's own code. It lives in its
// own namespace so that callers' helpers of the same names do not clash;
// engine files bring it in with a using-directive.

#include "platform/rw/rw_types.h"

namespace rwmath {

inline RwV3d operator+(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline RwV3d operator-(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline RwV3d operator*(const RwV3d& a, RwReal s) { return RwV3d{a.x * s, a.y * s, a.z * s}; }
inline RwReal Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// std::fmax and std::fmin (a NaN loses to a number), inline: the library's
// are calls, which the collision walks make for every box they test.
inline RwReal Max(RwReal a, RwReal b) { return b > a || a != a ? b : a; }
inline RwReal Min(RwReal a, RwReal b) { return b < a || a != a ? b : a; }

}  // namespace rwmath
