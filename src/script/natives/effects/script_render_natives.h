#pragma once
// The natives with which scripts stage the presentation: rumble, slow
// motion, fades, motion blur, fog and clip distance and the fog type. Their
// times are seconds; the services behind them count 60 Hz frames.

#include "script/objects/handle_table.h"

struct ScriptNativeRecord;

// The renderer's and the pads' side of these natives, installed by the
// game; a service left out does nothing.
struct ScriptRenderServices {
    void (*startMotionBlur)(int amount, float duration, float decayTime) = nullptr;
    void (*rampFogDistance)(float target, float frames) = nullptr;
    void (*rampClipDistance)(float target, float frames) = nullptr;
    // 0 off, else the engine's fog type 1 to 3.
    void (*setFogType)(int type) = nullptr;
    // Kind 0 fades in, kind 1 out, over seconds.
    void (*startFade)(int kind, float seconds) = nullptr;
    void (*setVibration)(int port, int small, int level, int frames) = nullptr;
};

ScriptRenderServices& GetScriptRenderServices();
void SetScriptRenderServices(const ScriptRenderServices& services);

// Seconds as whole 60 Hz frames, truncated and saturating (NaN gives 0).
int SecondsToFrames(float seconds);

void NativeControllerShake(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeTimeScale(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRenderFadeOut(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRenderFadeIn(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMotionBlur(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFogDistance(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetClipDistance(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFogType(ObjectHandle owner, const ScriptNativeRecord* record);
