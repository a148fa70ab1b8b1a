#pragma once
// The boot image shown while the program starts, drawn straight through
// the graphics synthesiser without the engine.

#include <cstdint>

void BootSplash();
// Copies an image into GS memory at (0, 0) of the given buffer.
void GsUploadImage(int pixelFormat, int gsBlock, int bufferWidth, int width, int height, const void* source);
void GsTextureFlush();
int GsLog2Ceil(std::uint32_t n);
