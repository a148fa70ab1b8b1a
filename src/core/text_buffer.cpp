/*
 * Holds a single debug text buffer and its character set, which exist together or not at all.
 * TextBufferCreate obtains both before it fills g_buffer and raises g_exists, and TextBufferGet
 * answers null while that flag is down.
 */
#include "core/text_buffer.h"

#include "core/heap_layer.h"
#include "platform/rw/rt_charset.h"

namespace {
// The debug text buffer: one for the program, drawn by whoever prints.
TextBuffer g_buffer{};
bool g_exists = false;
}  // namespace

bool TextBufferCreate(std::uint32_t size) {
    // The old buffer goes first, so a failure below leaves none at all.
    TextBufferDestroy();
    // A size of 0 still allocates one byte, while the recorded size stays 0.
    auto* start = static_cast<char*>(MemAllocRaw(size ? size : 1));
    if (!start) return false;
    const RwRGBA foreground{255, 255, 255, 128};
    const RwRGBA background{0, 0, 0, 128};
    RtCharset* charset = RtCharsetCreate(&foreground, &background);
    if (!charset) {
        MemFreeRaw(start);
        return false;
    }
    g_buffer = TextBuffer{0, start, start, size, charset};
    g_exists = true;
    return true;
}

void TextBufferDestroy() {
    if (!g_exists) return;
    RtCharsetDestroy(g_buffer.charset);
    MemFreeRaw(g_buffer.start);
    g_buffer = TextBuffer{};
    g_exists = false;
}

const TextBuffer* TextBufferGet() { return g_exists ? &g_buffer : nullptr; }
