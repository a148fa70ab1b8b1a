#pragma once
// The script run-time's resource tables: script classes, task definitions,
// data files and performances by id. (Placeholder: only the data-file table
// exists, as a small fixed table.)

#include "script/script_image.h"

void ScriptResourcesStart();
void ScriptResourcesClear();
void ScriptResourcesStop();

// The entry already registered under the blob's id, if any (nothing else
// happens then); otherwise registers the blob and returns it.
const ScriptBlobHeader* RegisterScriptDataFile(ScriptBlobHeader* blob);
// Removes the blob's entry when it is the one registered under its id.
void UnregisterScriptDataFile(const ScriptBlobHeader* blob);
const ScriptBlobHeader* FindScriptDataFile(std::uint32_t id);
int ScriptDataFileCount();
