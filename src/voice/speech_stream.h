#pragma once
// The caller's descriptor of one talker's samples and circular byte ring.
// The caller fills it; the codec reads and moves its cursors.

#include <cstdint>

struct SpeechStream {
    std::int16_t* samples;  // encoder: the 160 input samples; decoder: where 80 go
    std::uint16_t produced; // samples written by the last decode call
    std::uint8_t* bytes;    // the ring of encoded frames
    std::uint16_t length;   // ring size in bytes
    std::uint16_t readPos;
    std::uint8_t readBit;
    std::uint16_t writePos;
    std::uint8_t writeBit;
};
