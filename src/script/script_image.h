#pragma once
// The compiled script image of the script run-time. (Placeholder until the
// run-time is built: the image is kept, not run.)

#include <cstdint>

// Installs the image as the running one, first unloading the one installed
// before; the block (from the heap layer's raw entries) is the script
// system's until the next image replaces it.
void LoadScriptImage(void* image, std::uint32_t size);
// Frees the installed image.
void UnloadScriptImage();
const void* CurrentScriptImage();

// Byte 3 of a script blob holds its kind; kind 3 is a script data file.
constexpr unsigned char kScriptBlobDataFile = 3;
