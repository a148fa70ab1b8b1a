#pragma once
// Sound, stream and facial-animation natives: banks, animation groups,
// playing aliases on the owner, the player or the world, index aliases by
// surface tag, the three stream channels and facial animations.

#include "script/natives/core/script_natives.h"

void NativeLoadSoundBank(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeLoadAnimGroup(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetRestartAnimGroup(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlayFacialAnimation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlayFacialAnimationOnNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeStartPrimedAudioStream(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePrimeAudioStream(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEfuncPlaySound(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEfuncPlaySoundAndFacialAnim(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEfuncPlaySoundOnNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEfuncPlaySoundAndFacialAnimOnNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEfuncPlayIndexSound(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEfuncPlayIndexSoundOnNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFadeSubstreamVolume(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSoundStillPlaying(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDisableAnimBlending(ObjectHandle owner, const ScriptNativeRecord* record);
