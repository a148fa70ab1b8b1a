#pragma once
// Render states of the immediate-mode and object drawing. Values are passed
// as pointer-sized words, as the callers do (a raster pointer, or a number).

#include <cstdint>

#include "platform/rw/rw_types.h"

enum RwRenderState : RwInt32 {
    rwRENDERSTATENARENDERSTATE = 0,
    rwRENDERSTATETEXTURERASTER = 1,
    rwRENDERSTATETEXTUREADDRESS = 2,
    rwRENDERSTATETEXTUREADDRESSU = 3,
    rwRENDERSTATETEXTUREADDRESSV = 4,
    rwRENDERSTATETEXTUREPERSPECTIVE = 5,
    rwRENDERSTATEZTESTENABLE = 6,
    rwRENDERSTATESHADEMODE = 7,
    rwRENDERSTATEZWRITEENABLE = 8,
    rwRENDERSTATETEXTUREFILTER = 9,
    rwRENDERSTATESRCBLEND = 10,
    rwRENDERSTATEDESTBLEND = 11,
    rwRENDERSTATEVERTEXALPHAENABLE = 12,
    rwRENDERSTATEBORDERCOLOR = 13,
    rwRENDERSTATEFOGENABLE = 14,
    rwRENDERSTATEFOGCOLOR = 15,
    rwRENDERSTATEFOGTYPE = 16,
    rwRENDERSTATEFOGDENSITY = 17,
    rwRENDERSTATECULLMODE = 20,
    rwRENDERSTATEALPHATESTFUNCTION = 21,
    rwRENDERSTATEALPHATESTFUNCTIONREF = 22,
    rwRENDERSTATECOUNT = 32,
};

enum RwBlendFunction : RwInt32 {
    rwBLENDNABLEND = 0,
    rwBLENDZERO = 1,
    rwBLENDONE = 2,
    rwBLENDSRCCOLOR = 3,
    rwBLENDINVSRCCOLOR = 4,
    rwBLENDSRCALPHA = 5,
    rwBLENDINVSRCALPHA = 6,
    rwBLENDDESTALPHA = 7,
    rwBLENDINVDESTALPHA = 8,
    rwBLENDDESTCOLOR = 9,
    rwBLENDINVDESTCOLOR = 10,
    rwBLENDSRCALPHASAT = 11,
};

enum RwAlphaTestFunction : RwInt32 {
    rwALPHATESTFUNCTIONNAALPHATESTFUNCTION = 0,
    rwALPHATESTFUNCTIONNEVER = 1,
    rwALPHATESTFUNCTIONLESS = 2,
    rwALPHATESTFUNCTIONEQUAL = 3,
    rwALPHATESTFUNCTIONLESSEQUAL = 4,
    rwALPHATESTFUNCTIONGREATER = 5,
    rwALPHATESTFUNCTIONNOTEQUAL = 6,
    rwALPHATESTFUNCTIONGREATEREQUAL = 7,
    rwALPHATESTFUNCTIONALWAYS = 8,
};

enum RwCullMode : RwInt32 {
    rwCULLMODENACULLMODE = 0,
    rwCULLMODECULLNONE = 1,
    rwCULLMODECULLBACK = 2,
    rwCULLMODECULLFRONT = 3,
};

enum RwShadeMode : RwInt32 {
    rwSHADEMODENASHADEMODE = 0,
    rwSHADEMODEFLAT = 1,
    rwSHADEMODEGOURAUD = 2,
};

enum RwFogType : RwInt32 {
    rwFOGTYPENAFOGTYPE = 0,
    rwFOGTYPELINEAR = 1,
    rwFOGTYPEEXPONENTIAL = 2,
    rwFOGTYPEEXPONENTIAL2 = 3,
};

// False for an unknown state and for a fog type other than linear (the
// console driver's only one); the state then keeps its value. The software
// renderer draws linear fog by the fog states and the camera's fog plane.
bool RwRenderStateSet(RwRenderState state, void* value);
// Writes the state's value into *value.
bool RwRenderStateGet(RwRenderState state, void* value);
// The state's value as a word (0 for an unknown state).
std::uintptr_t RwRenderStateValue(RwRenderState state);
// Puts every state back to its start value and the counts to 0.
void RwRenderStateReset();

// How often a state was set (accepted sets) since the frame began, and in
// the last whole frame; a frame ends when a camera shows its raster.
RwInt32 RwRenderStateSetsThisFrame(RwRenderState state);
RwInt32 RwRenderStateSetsLastFrame(RwRenderState state);
void RwRenderStateEndFrame();
