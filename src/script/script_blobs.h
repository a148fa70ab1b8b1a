#pragma once
// Compiled script blobs handed over by the database: relocation and
// registration with the script run-time.
// (Placeholder: the run-time is not built yet. Relocation checks the blob's
// kind and size; only data files are kept, in a small table by id.)

#include <cstddef>
#include <cstdint>

// The blob's header (its second word is the blob's id), or none for a kind
// above 4 (byte 3) or a blob too short for its header.
void* RelocateScriptBlob(void* blob, std::size_t size);
void RegisterScriptClass(void* blob);
// Registers a data file unless one with its id is registered already.
void RegisterScriptDataFile(void* blob);
// Removes the blob's entry when it is the one registered under its id.
void UnregisterScriptDataFile(void* blob);
// The data file registered under an id (the blob's second word), or none.
void* FindScriptDataFile(std::uint32_t id);
void RegisterTaskDef(void* blob);
void RegisterPerformanceDef(void* blob);
