/*
 * Bounded string copy for fixed buffers; a zero size leaves dst untouched, since no terminator
 * fits.
 */
#include "platform/rw/rw_text.h"

#include <cstring>

void RwTextCopy(char* dst, std::size_t size, const char* src) {
    if (size == 0) {
        return;
    }
    const std::size_t length = src != nullptr ? strnlen(src, size - 1) : 0;
    if (length != 0) {
        std::memcpy(dst, src, length);
    }
    dst[length] = '\0';
}
