#pragma once
// The network front end's text buffer and its character set, made when the
// front end starts and gone when it stops.

#include <cstddef>
#include <cstdint>

struct RtCharset;

struct TextBuffer {
    std::uint32_t used;
    char* start;
    char* write;
    std::uint32_t size;
    RtCharset* charset;
};

// False when the buffer or its character set cannot be made (then there is none).
bool TextBufferCreate(std::uint32_t size);
void TextBufferDestroy();
// The buffer, none when it does not exist.
const TextBuffer* TextBufferGet();
