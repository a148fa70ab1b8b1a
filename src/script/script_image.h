#pragma once
// The compiled script image and the script blobs of the script run-time.
// (Placeholder until the run-time exists: the image is kept, not run; blobs
// are not relocated.)

#include <cstdint>

// Installs the image as the running one, first unloading the one installed
// before; the block (from the heap layer's raw entries) is the script
// system's until the next image replaces it.
void LoadScriptImage(void* image, std::uint32_t size);
// Frees the installed image.
void UnloadScriptImage();
const void* CurrentScriptImage();

// Kinds 0 to 4 are known; byte 3 of a blob holds its kind.
struct ScriptBlobHeader {
    std::uint8_t bytes[4];
    std::uint32_t id;
    std::uint8_t Kind() const { return bytes[3]; }
};
constexpr std::uint8_t kScriptBlobDataFile = 3;

// The blob's header, none for a kind above 4 or a blob smaller than its
// header. Calling it again on a relocated blob changes nothing.
ScriptBlobHeader* RelocateScriptBlob(void* blob, std::uint32_t size);
