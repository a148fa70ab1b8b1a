#pragma once
// The natives by which a character's script reads and steers its AI's
// target, following, firing, posture, action requests, go-go-go moves,
// line-of-fire checks, evasion from grenades and tanks, dodges and sight,
// and sets which hits may harm a scripted prop. They live beside the
// soldier, whose parts most of them reach.

#include "platform/rw/rw_v3d.h"
#include "script/objects/handle_table.h"

#include <cstdint>

struct ScriptNativeRecord;

#define AI_PERCEPTION_NATIVE(name) void AINative##name(ObjectHandle owner, const ScriptNativeRecord* record);
#include "actors/soldiers/ai_perception_native_list.h"
#undef AI_PERCEPTION_NATIVE

namespace AIPerception {

// The posture a script sees of a target: 18 crouched, 8 prone, 0 standing.
int TargetPosture(int code);
// The posture index of the line-of-fire tests: 1 crouched, 2 prone, 0 standing.
int PostureIndex(int code);
// The attack-stand posture: 18 crouched, 8 prone, 4 otherwise.
int AttackStandPosture(int code);

// A vehicle cover record as the tank dive reads it.
struct TankCoverRecord {
    std::uint32_t flags = 0;  // bit 0 enabled, bit 1 usable, bit 2 occupied
    RwV3d position{0.0f, 0.0f, 0.0f};
};
// The record a soldier at from dives to when no side of the tank is
// clear: the nearest free usable one, else the nearest usable one, else
// the nearest with any flag; -1 when none.
int ChooseTankCover(const TankCoverRecord* records, int count, const RwV3d& from);

}  // namespace AIPerception
