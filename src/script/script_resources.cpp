/*
 * Supplies the resource tables' start, clear and stop hooks as empty functions.
 */
#include "script/script_resources.h"

void ScriptResourcesStart() {}
void ScriptResourcesClear() {}
void ScriptResourcesStop() {}
