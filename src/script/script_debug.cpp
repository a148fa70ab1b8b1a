/*
 * Accepts a report text and discards it without any effect.
 */
#include "script/script_debug.h"

void ScriptDebugReport(const char* text) {}
