#pragma once
// Compiled script blobs handed over by the database: relocation and
// registration with the script run-time.
// (Placeholder: the run-time is not built yet. Relocation checks the blob's
// kind and size and registration keeps nothing.)

#include <cstddef>
#include <cstdint>

// The blob's header (its second word is the blob's id), or none for a kind
// above 4 (byte 3) or a blob too short for its header.
void* RelocateScriptBlob(void* blob, std::size_t size);
void RegisterScriptClass(void* blob);
void RegisterScriptDataFile(void* blob);
void RegisterTaskDef(void* blob);
void RegisterPerformanceDef(void* blob);
