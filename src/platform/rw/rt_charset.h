#pragma once
// Stand-in for the engine's debug character set toolkit: a character set
// records its two colours. Nothing draws with it yet.

#include "platform/rw/rw_types.h"

struct RtCharset {
    RwRGBA foreground;
    RwRGBA background;
};

RtCharset* RtCharsetCreate(const RwRGBA* foreground, const RwRGBA* background);
bool RtCharsetDestroy(RtCharset* charset);
