#pragma once
// The natives of the level's flow (restart, quit, next level, frame and
// restart counts, difficulty), entity counts, scene transitions and how far
// they move a character, and a few hooks of the owner (end-of-level
// trigger, update callback, frustum check).

#include "script/natives/core/script_natives.h"

void NativeRestartLevel(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeQuitLevel(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeQuitAndLoadNextLevel(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetGameFrame(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetNumberOfRestarts(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetGameDifficulty(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetNumberOfActiveObjects(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEnableEndLevelTrigger(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDoesSceneHaveTranstion(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetTransitionDistance(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDoesNameHaveOrientation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetLastPerformanceTypePlayed(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeBreakpoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetUpdateCallBack(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEnableFrustumCheck(ObjectHandle owner, const ScriptNativeRecord* record);

// The root movement of a transition record of the transition map (a word
// whose low byte is the signed animation count, then that many animation
// name hashes, of which the map holds words in all): its length plus 33, 0
// when it does not move, and 0 when an animation is not loaded or has no
// translation event. A negative count is 0 and the count never reaches
// past the words.
float TransitionRootDistance(const std::uint32_t* record, std::uint32_t words);
