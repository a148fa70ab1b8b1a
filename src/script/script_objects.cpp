/*
 * Gives the start, pool creation, clear and stop hooks empty bodies.
 */
#include "script/script_objects.h"

void ScriptObjectsStart() {}
void ScriptObjectsCreatePools() {}
void ScriptObjectsClear() {}
void ScriptObjectsStop() {}
