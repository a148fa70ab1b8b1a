/*
 * Keeps one pointer-sized word per render state, plus counts of accepted sets for the current and
 * the previous frame. Setting a state stores the word, counts it and adds a draw record. The
 * software renderer reads the words while it prepares a triangle and copies them into that
 * triangle's job, so a later set does not alter triangles already queued.
 */
#include "platform/rw/rw_render_state.h"

#include <cstring>

#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_texture.h"

namespace {

std::uintptr_t g_states[rwRENDERSTATECOUNT];
RwInt32 g_setsThisFrame[rwRENDERSTATECOUNT];
RwInt32 g_setsLastFrame[rwRENDERSTATECOUNT];

// States not named here start at 0, which leaves vertex alpha, fog and the alpha test off.
void Defaults() {
    std::memset(g_states, 0, sizeof g_states);
    std::memset(g_setsThisFrame, 0, sizeof g_setsThisFrame);
    std::memset(g_setsLastFrame, 0, sizeof g_setsLastFrame);
    g_states[rwRENDERSTATETEXTUREADDRESS] = rwTEXTUREADDRESSWRAP;
    g_states[rwRENDERSTATETEXTUREADDRESSU] = rwTEXTUREADDRESSWRAP;
    g_states[rwRENDERSTATETEXTUREADDRESSV] = rwTEXTUREADDRESSWRAP;
    g_states[rwRENDERSTATETEXTUREPERSPECTIVE] = 1;
    g_states[rwRENDERSTATEZTESTENABLE] = 1;
    g_states[rwRENDERSTATEZWRITEENABLE] = 1;
    g_states[rwRENDERSTATESHADEMODE] = rwSHADEMODEGOURAUD;
    g_states[rwRENDERSTATETEXTUREFILTER] = rwFILTERLINEAR;
    g_states[rwRENDERSTATESRCBLEND] = rwBLENDSRCALPHA;
    g_states[rwRENDERSTATEDESTBLEND] = rwBLENDINVSRCALPHA;
    g_states[rwRENDERSTATEFOGTYPE] = rwFOGTYPELINEAR;
    g_states[rwRENDERSTATECULLMODE] = rwCULLMODECULLNONE;
}

// Runs Defaults during static initialisation, so the states hold their start values without an
// explicit reset.
struct Init {
    Init() { Defaults(); }
} g_init;

// Guards every array index taken from a caller. It checks the range only, so unnamed numbers such
// as 18 are accepted and stored too.
bool Known(RwRenderState state) {
    return state > rwRENDERSTATENARENDERSTATE && state < rwRENDERSTATECOUNT;
}

}  // namespace

bool RwRenderStateSet(RwRenderState state, void* value) {
    if (!Known(state)) {
        return false;
    }
    const auto word = reinterpret_cast<std::uintptr_t>(value);
    // The console's fog is linear per vertex; other fog types are refused.
    if (state == rwRENDERSTATEFOGTYPE && word != rwFOGTYPELINEAR) {
        return false;
    }
    // The combined address overwrites both axes, but a later set of U or V leaves the combined
    // word as it was. Only the combined state's count goes up.
    if (state == rwRENDERSTATETEXTUREADDRESS) {
        g_states[rwRENDERSTATETEXTUREADDRESSU] = word;
        g_states[rwRENDERSTATETEXTUREADDRESSV] = word;
    }
    g_states[state] = word;
    ++g_setsThisFrame[state];
    // The record keeps just the low 32 bits of the word, so on a 64-bit build it cannot give back
    // a raster pointer.
    RwDrawRecordAdd(RwDrawRecord{rwDRAWRENDERSTATE, state, static_cast<RwInt32>(word & 0xFFFFFFFFu),
                                 RwCameraGetCurrentCamera(), nullptr});
    return true;
}

bool RwRenderStateGet(RwRenderState state, void* value) {
    if (!Known(state) || value == nullptr) {
        return false;
    }
    // Writes a whole pointer-sized word, so value must point to that much room even for a state
    // that holds a small number.
    std::memcpy(value, &g_states[state], sizeof(std::uintptr_t));
    return true;
}

std::uintptr_t RwRenderStateValue(RwRenderState state) {
    return Known(state) ? g_states[state] : 0;
}

void RwRenderStateReset() {
    Defaults();
}

RwInt32 RwRenderStateSetsThisFrame(RwRenderState state) {
    return Known(state) ? g_setsThisFrame[state] : 0;
}

RwInt32 RwRenderStateSetsLastFrame(RwRenderState state) {
    return Known(state) ? g_setsLastFrame[state] : 0;
}

void RwRenderStateEndFrame() {
    // The copy must come before the clear, or the finished frame's counts would be lost.
    std::memcpy(g_setsLastFrame, g_setsThisFrame, sizeof g_setsLastFrame);
    std::memset(g_setsThisFrame, 0, sizeof g_setsThisFrame);
}
