#pragma once
// Single images from texture dictionary files (".txd"), for the UI: the
// engine's stream reader pulls its bytes from a cFileIn (so through the pack
// file) while the engine's file-function table is hooked for the one load.
// Main thread only: during the load every file the engine opens by name
// goes through the hook.

#include "platform/rw/rw_file_functions.h"

struct RwTexture;

// The first texture of the dictionary in the named file (its dictionary
// keeps the others), or none when the file cannot be opened or read.
RwTexture* LoadTextureDictionaryFile(const char* name);

// Saves the whole file-function table and installs the hook's entries,
// which answer for names containing the extension; false (and nothing
// changes) when the hook is in already. The hooked file reads forward
// only, and tells its place and (through seek to its end) its size, so
// that the engine's stream over it knows its length and bounds every read.
bool HookTxdFileInterface(const char* extension);
// Puts the saved table back; false when the hook is not in.
bool UnhookTxdFileInterface();
bool TxdFileInterfaceHooked();
// The file the hooked entries read from (the load in progress sets it),
// read from its start; its size is learned through its own table.
void TxdFileInterfaceSetFile(class cFileIn* file);
