#pragma once
// The script run-time's resource tables: script classes, task definitions,
// data files and performances by id. (Placeholder until the run-time is
// built; the data files are kept by script/script_blobs.)

void ScriptResourcesStart();
void ScriptResourcesClear();
void ScriptResourcesStop();
