#pragma once
// The natives by which scripts man an anti-aircraft gun: a soldier takes a
// crew role, the script reads who holds one, sets a member's status and
// empties a role. Scripts name roles by code: 50 the gunner, 51 the loader,
// 52 the reserve.

#include "script/objects/handle_table.h"

struct ScriptNativeRecord;

void FlakNativeSetCrewMember(ObjectHandle owner, const ScriptNativeRecord* record);
void FlakNativeGetCrewMember(ObjectHandle owner, const ScriptNativeRecord* record);
void FlakNativeSetCrewMemberStatus(ObjectHandle owner, const ScriptNativeRecord* record);
void FlakNativeClearCrewMember(ObjectHandle owner, const ScriptNativeRecord* record);

namespace FlakNatives {
constexpr int kFirstRoleCode = 50;
// The role of a script's role code; -1 for a code that names none.
int RoleOfCode(int code);
}  // namespace FlakNatives
