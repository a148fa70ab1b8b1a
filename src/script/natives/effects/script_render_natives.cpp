/*
 * Each native reads its arguments through a NativeCall, returns to the script, and then hands the
 * values to one hook in g_services, where a null hook means nothing happens. NativeTimeScale is
 * the exception: it passes its values to ScriptTimeScale instead of the table. Rumble and blur
 * times become whole frames, fog and clip times stay fractional frames, and fades go on in
 * seconds. The table must be installed before a hooked native can have any effect.
 */
#include "script/natives/effects/script_render_natives.h"

#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "script/natives/core/script_natives.h"
#include "script/vm/script_cell.h"

#include <cstdint>

namespace {

// A hook table the game installs once at start-up.
ScriptRenderServices g_services;

// Level restart, end and the states like them: no fade out is started.
constexpr std::uint32_t kNoFadeOutStates = 0xEE;
constexpr float kFramesPerSecond = 60.0f;

}  // namespace

ScriptRenderServices& GetScriptRenderServices() { return g_services; }
void SetScriptRenderServices(const ScriptRenderServices& services) { g_services = services; }

// Truncation drops part frames: 0.99 s is 59.4 frames and gives 59.
int SecondsToFrames(float seconds) { return ScriptFloatToInt(seconds * kFramesPerSecond); }

void NativeControllerShake(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int motor = call.Int(0);
    const int on = call.Int(1);
    // Only the low 16 bits count, and they are read as signed: a cell of 0x1FFFF gives -1.
    const int level = static_cast<std::int16_t>(call.Word(2) & 0xFFFFu);
    const int frames = SecondsToFrames(call.Float(3));
    call.Return();
    if (g_services.setVibration) g_services.setVibration(motor, on, level, frames);
}

void NativeTimeScale(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float scale = call.Float(0);
    const float seconds = call.Float(1);
    call.Return();
    ScriptTimeScale(scale, seconds);
}

void NativeRenderFadeOut(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float seconds = call.Float(0);
    call.Return();
    // One set bit of the mask is enough to skip the fade; the script has already had its return.
    // NativeRenderFadeIn has no such test.
    if (RunState & kNoFadeOutStates) return;
    if (g_services.startFade) g_services.startFade(1, seconds);
}

void NativeRenderFadeIn(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float seconds = call.Float(0);
    call.Return();
    if (g_services.startFade) g_services.startFade(0, seconds);
}

void NativeSetMotionBlur(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int alpha = call.Int(0) & 255;
    // Whole frames first, then their low byte: times above 4.25 s wrap.
    const int duration = SecondsToFrames(call.Float(1)) & 255;
    // The fade wraps like the duration: 5 s is 300 frames, of which 44 are left.
    const int fade = SecondsToFrames(call.Float(2)) & 255;
    call.Return();
    if (g_services.startMotionBlur)
        g_services.startMotionBlur(alpha, static_cast<float>(duration), static_cast<float>(fade));
}

void NativeSetFogDistance(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float distance = call.Float(0);
    const float seconds = call.Float(1);
    call.Return();
    // The frames are not truncated here: 0.51 s is passed on as about 30.6.
    if (g_services.rampFogDistance) g_services.rampFogDistance(distance * 100.0f, seconds * kFramesPerSecond);
}

void NativeSetClipDistance(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float distance = call.Float(0);
    const float seconds = call.Float(1);
    call.Return();
    if (g_services.rampClipDistance) g_services.rampClipDistance(distance * 100.0f, seconds * kFramesPerSecond);
}

void NativeSetFogType(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0);
    call.Return();
    // A type outside 1 to 3 is sent as 0, which switches the fog type off.
    if (g_services.setFogType) g_services.setFogType(type >= 1 && type <= 3 ? type : 0);
}
