#pragma once
// The script run-time's report hook: the run-time's notes ("Restart",
// "Out of Handles!", a faulting run) come here. Reports go to the host log
// only while reporting is on; the last one is kept for tests.

void ScriptDebugReport(const char* text);
void ScriptDebugSetLogging(bool on);
const char* ScriptDebugLastReport();
