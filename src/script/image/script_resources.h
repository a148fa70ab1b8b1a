#pragma once
// The script run-time's resource tables: script classes, task definitions,
// script data files and performance definitions, each a tavihash keyed by
// the blob's id. Registering a class, data file or task also requests the
// assets it depends on from the game object database.

#include "script/image/script_blobs.h"

#include <cstdint>

// Each returns the blob now registered under the id: an earlier one with
// the same id stays (its dependencies are not requested again); null when
// the blob has no view of the table's type or the table is full.
const ScriptBlob* RegisterScriptClass(const ScriptBlob* blob);
const ScriptBlob* RegisterScriptDataFile(const ScriptBlob* blob);
const ScriptBlob* RegisterTaskDef(const ScriptBlob* blob);
const ScriptBlob* RegisterPerformanceDef(const ScriptBlob* blob);

// Each removes the entry of the blob's id only when it is this blob.
void UnregisterScriptClass(const ScriptBlob* blob);
void UnregisterScriptDataFile(const ScriptBlob* blob);
void UnregisterTaskDef(const ScriptBlob* blob);
void UnregisterPerformanceDef(const ScriptBlob* blob);
// Whichever table the blob's type belongs to.
void UnregisterScriptBlob(const ScriptBlob* blob);

const ScriptBlob* FindScriptClass(std::uint32_t id);
const ScriptBlob* FindScriptDataFile(std::uint32_t id);
const ScriptBlob* FindTaskDef(std::uint32_t id);
const ScriptBlob* FindPerformanceDef(std::uint32_t id);

// A script class as a script cell holds it: a nonzero token for a
// registered class, 0 for none.
std::uint32_t ScriptClassToken(std::uint32_t classId);
const ScriptBlob* ScriptClassFromToken(std::uint32_t token);

// Requests what a dependency list names: tag 1 a script data file, tag 2 a
// task definition, tag 0 a typed asset by the image's type record.
void ResolveScriptBlobDependencies(const ScriptBlob& blob);
void ResolveTypedDependency(std::uint32_t idFirst, std::uint32_t idSecond, const char* typeName);

// Module hooks: start creates the four tables, clear keeps them, stop
// destroys them.
void ScriptResourcesStart();
void ScriptResourcesClear();
void ScriptResourcesStop();
