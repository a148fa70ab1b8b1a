/*
 * Reads GIF packets tag by tag and turns their register writes into triangles for the software
 * renderer. RwGsKick unpacks each tag, Register updates a Drawing, and Vertex queues corners until
 * a triangle is complete. The Drawing is made anew for each kick, so primitive, colour, texture
 * coordinates and queued vertices do not carry over to the next one. The depth mapping and the
 * counters do persist, in State().
 */
#include "platform/rw/rw_gs_kick.h"

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kWindowX = 1792.0f;
constexpr float kWindowY = 1824.0f;
constexpr float kWindowWidth = 512.0f;
constexpr float kWindowHeight = 448.0f;

struct KickState {
    RwGsDepthMapping depth{1.0f, 0.0f};
    RwGsKickStats stats{};
};

KickState& State() {
    static KickState s;
    return s;
}

std::uint64_t Bits(std::uint64_t v, int lo, int n) { return (v >> lo) & ((std::uint64_t{1} << n) - 1); }

// Doubles the GS range and clamps it: 64 becomes 128, and 128 becomes 256, cut to 255.
float Channel(std::uint32_t word) { return static_cast<float>(std::min<std::uint32_t>(255, (word & 0xFF) * 2)); }

struct Drawing {
    std::uint64_t prim = 0;
    float s = 0, t = 0, q = 1;
    RwSoftwareVertex rgba{};
    RwSoftwareVertex queue[3]{};
    int queued = 0;
    RwCamera* camera = nullptr;
    const RwRaster* target = nullptr;
};

void SetPrim(Drawing& d, std::uint64_t prim) {
    d.prim = prim;
    // Dropping queued vertices keeps a new primitive from joining up with corners of the one
    // before, even when the same type is set again.
    d.queued = 0;
}

void Vertex(Drawing& d, const std::uint32_t w[4]) {
    KickState& k = State();
    ++k.stats.vertices;
    RwSoftwareVertex v = d.rgba;
    const float sx = d.target ? static_cast<float>(d.target->width) / kWindowWidth : 1.0f;
    const float sy = d.target ? static_cast<float>(d.target->height) / kWindowHeight : 1.0f;
    // For example 0x7800 is 30720, or 1920 after the 4 fraction bits, which is 128 into the
    // window. On a raster 640 wide, sx is 1.25 and the pixel is 160.
    v.x = (static_cast<float>(w[0] & 0xFFFF) / 16.0f - kWindowX) * sx;
    v.y = (static_cast<float>(w[1] & 0xFFFF) / 16.0f - kWindowY) * sy;
    // Back from GS depth to camera depth for the z test.
    const float inverseDepth = (static_cast<float>(w[2]) - k.depth.offset) / k.depth.scale;
    // With scale 1000 and offset 0, a GS depth of 500 gives 0.5, so z is 2. Zero or negative
    // results become a tiny positive value, which puts the vertex very far away and avoids
    // dividing by zero.
    v.q = inverseDepth > 0.0f ? inverseDepth : 1e-6f;
    v.z = 1.0f / v.q;
    const float q = d.q != 0.0f ? d.q : 1.0f;
    v.u = d.s / q;
    v.v = d.t / q;
    const bool noKick = (w[3] >> 15) & 1;
    const int type = static_cast<int>(Bits(d.prim, 0, 3));
    if (type == 3) {  // triangles
        d.queue[d.queued++] = v;
        // The queue empties after every third vertex, drawn or not, and only the third vertex's
        // suppress bit counts.
        if (d.queued == 3) {
            d.queued = 0;
            if (!noKick && d.camera) {
                ++k.stats.triangles;
                const RwRaster* texture =
                    Bits(d.prim, 4, 1) ? reinterpret_cast<const RwRaster*>(RwRenderStateValue(rwRENDERSTATETEXTURERASTER))
                                       : nullptr;
                RwSoftwareDrawTriangle(d.camera, d.queue[0], d.queue[1], d.queue[2], texture);
            }
        }
        return;
    }
    if (type != 4) return;  // only strips otherwise
    // Slides the strip along by one, so vertices 0 1 2 3 give triangles 0 1 2 and 1 2 3. This
    // happens on suppressed vertices too, so the strip advances without drawing.
    if (d.queued == 3) {
        d.queue[0] = d.queue[1];
        d.queue[1] = d.queue[2];
        d.queued = 2;
    }
    d.queue[d.queued++] = v;
    if (d.queued == 3 && !noKick && d.camera) {
        ++k.stats.triangles;
        const RwRaster* texture =
            Bits(d.prim, 4, 1) ? reinterpret_cast<const RwRaster*>(RwRenderStateValue(rwRENDERSTATETEXTURERASTER))
                               : nullptr;
        RwSoftwareDrawTriangle(d.camera, d.queue[0], d.queue[1], d.queue[2], texture);
    }
}

void Register(Drawing& d, int reg, const GsQword& q) {
    std::uint32_t w[4];
    std::memcpy(w, &q, sizeof w);
    switch (reg) {
        case 0x0: SetPrim(d, q.lo & 0x7FF); break;
        case 0x1:  // RGBAQ
            d.rgba.r = Channel(w[0]);
            d.rgba.g = Channel(w[1]);
            d.rgba.b = Channel(w[2]);
            d.rgba.a = Channel(w[3]);
            break;
        case 0x2: {  // ST, with Q
            std::memcpy(&d.s, &w[0], 4);
            std::memcpy(&d.t, &w[1], 4);
            std::memcpy(&d.q, &w[2], 4);
            break;
        }
        case 0x5: Vertex(d, w); break;
        case 0xE:  // A+D: PRIM is the one register modelled here
            if ((q.hi & 0xFF) == 0x00) SetPrim(d, q.lo & 0x7FF);
            break;
        default: break;
    }
}

}  // namespace

void RwGsSetDepthMapping(const RwGsDepthMapping& mapping) {
    // A zero scale is ignored and the old mapping stays, because Vertex divides by the scale.
    if (mapping.scale != 0.0f) State().depth = mapping;
}

RwGsDepthMapping RwGsGetDepthMapping() { return State().depth; }

std::size_t RwGsKick(const GsQword* packet, std::size_t qwc) {
    KickState& k = State();
    ++k.stats.kicks;
    Drawing d;
    // Without a current camera the packet is still parsed and its vertices counted, but no
    // triangle is drawn.
    d.camera = RwCameraGetCurrentCamera();
    d.target = d.camera ? RwCameraGetRaster(d.camera) : nullptr;
    std::size_t i = 0;
    while (i < qwc) {
        const GsQword tag = packet[i++];
        const int nloop = static_cast<int>(Bits(tag.lo, 0, 15));
        const bool eop = Bits(tag.lo, 15, 1);
        if (Bits(tag.lo, 46, 1)) SetPrim(d, Bits(tag.lo, 47, 11));
        const int flg = static_cast<int>(Bits(tag.lo, 58, 2));
        int nreg = static_cast<int>(Bits(tag.lo, 60, 4));
        // The 4-bit field cannot hold 16, so 0 stands for it; sixteen 4-bit register numbers fill
        // tag.hi exactly.
        if (nreg == 0) nreg = 16;
        if (flg == 0) {
            // Both loops also stop at qwc, so a tag that promises more data than was passed does
            // not read past the packet.
            for (int n = 0; n < nloop && i < qwc; ++n)
                for (int r = 0; r < nreg && i < qwc; ++r)
                    Register(d, static_cast<int>(Bits(tag.hi, r * 4, 4)), packet[i++]);
        } else {
            // REGLIST and IMAGE data are not drawn here.
            i += std::min<std::size_t>(qwc - i, static_cast<std::size_t>(nloop) * (flg == 1 ? (nreg + 1) / 2 : 1));
        }
        if (eop) break;
    }
    return i;
}

const RwGsKickStats& RwGsGetKickStats() { return State().stats; }
void RwGsResetKickStats() { State().stats = RwGsKickStats{}; }
