#pragma once
// The script run-time's report hook. It reports nothing.

void ScriptDebugReport(const char* text);
