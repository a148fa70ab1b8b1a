/*
 * Draws nothing; GsLog2Ceil rounds up: 5 gives 3, 0 gives 0.
 */
#include "core/boot_splash.h"

void BootSplash() {}
void GsUploadImage(int, int, int, int, int, const void*) {}
void GsTextureFlush() {}

int GsLog2Ceil(std::uint32_t n) {
    int k = 0;
    while ((std::uint64_t{1} << k) < n) ++k;
    return k;
}
