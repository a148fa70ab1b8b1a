#pragma once
// One frame's 2D primitives as drawn, with the states that shape them, for
// the plain baselines that send the same quads straight to the triangle
// calls.

#include <cstdint>
#include <vector>

#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_render_state.h"

namespace bench {

constexpr RwRenderState kIm2DStates[7] = {
    rwRENDERSTATESRCBLEND,     rwRENDERSTATEDESTBLEND,    rwRENDERSTATEVERTEXALPHAENABLE, rwRENDERSTATEZWRITEENABLE,
    rwRENDERSTATEZTESTENABLE,  rwRENDERSTATETEXTUREFILTER, rwRENDERSTATETEXTUREADDRESS,
};

struct Im2DPrimitive {
    RwPrimitiveType type;
    std::vector<RwIm2DVertex> vertices;
    const RwRaster* texture;
    std::uintptr_t states[7];
};

class Im2DFrame {
public:
    // Captures what `draw` sends, from no texture set, as a UI frame finds
    // it after the one before (its end clears the texture). A draw that
    // sets no texture of its own then records none, not one left over.
    template <typename Draw>
    void capture(Draw&& draw) {
        primitives.clear();
        Set(rwRENDERSTATETEXTURERASTER, 0);
        RwIm2DSetCapture(&Im2DFrame::Keep, this);
        draw();
        RwIm2DSetCapture(nullptr, nullptr);
    }
    // The primitives again, a state set only where it changes; the texture
    // is cleared at the end, as a UI frame's end does.
    void replay() {
        const RwRaster* texture = nullptr;
        std::uintptr_t states[7] = {};
        for (int i = 0; i < 7; ++i) Set(kIm2DStates[i], states[i] = primitives.empty() ? 0 : primitives[0].states[i]);
        Set(rwRENDERSTATETEXTURERASTER, 0);
        for (Im2DPrimitive& p : primitives) {
            if (p.texture != texture) Set(rwRENDERSTATETEXTURERASTER, reinterpret_cast<std::uintptr_t>(texture = p.texture));
            for (int i = 0; i < 7; ++i)
                if (p.states[i] != states[i]) Set(kIm2DStates[i], states[i] = p.states[i]);
            RwIm2DRenderPrimitive(p.type, p.vertices.data(), static_cast<RwInt32>(p.vertices.size()));
        }
        Set(rwRENDERSTATETEXTURERASTER, 0);
    }
    int quads() const {
        int n = 0;
        for (const Im2DPrimitive& p : primitives)
            n += p.type == rwPRIMTYPETRILIST ? static_cast<int>(p.vertices.size()) / 6
                                             : static_cast<int>(p.vertices.size()) / 2 - 1;
        return n;
    }

    std::vector<Im2DPrimitive> primitives;

private:
    static void Set(RwRenderState s, std::uintptr_t v) { RwRenderStateSet(s, reinterpret_cast<void*>(v)); }
    static void Keep(void* context, RwPrimitiveType type, const RwIm2DVertex* vertices, RwInt32 count,
                     const RwRaster* texture) {
        Im2DPrimitive p{type, std::vector<RwIm2DVertex>(vertices, vertices + count), texture, {}};
        for (int i = 0; i < 7; ++i) p.states[i] = RwRenderStateValue(kIm2DStates[i]);
        static_cast<Im2DFrame*>(context)->primitives.push_back(std::move(p));
    }
};

}  // namespace bench
