/*
 * Allocates and frees a pair of colours copied from the caller; a missing colour or failed
 * allocation gives null.
 */
#include "platform/rw/rt_charset.h"

#include <new>

RtCharset* RtCharsetCreate(const RwRGBA* foreground, const RwRGBA* background) {
    if (!foreground || !background) return nullptr;
    return new (std::nothrow) RtCharset{*foreground, *background};
}

bool RtCharsetDestroy(RtCharset* charset) {
    if (!charset) return false;
    delete charset;
    return true;
}
