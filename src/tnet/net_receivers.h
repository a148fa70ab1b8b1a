#pragma once
// The two receivers the game sets on a network game: game messages and
// stream (voice) data. The stream is positioned at the message's first bit
// and ends at most seven bits past its last; the packet engine moves past
// the message whatever the receiver read.

#include <cstdint>

class cBitStream;

class cNetMessageReceiver {
public:
    virtual ~cNetMessageReceiver() = default;
    // guaranteed: 1 for delivery classes 1 and 4, 0 for unguaranteed ones.
    virtual int receive(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits, int guaranteed,
                        int ordered) = 0;
};

class cNetStreamReceiver {
public:
    virtual ~cNetStreamReceiver() = default;
    virtual int receive(std::uint32_t seq, std::uint32_t prev, int player, cBitStream& stream, std::uint32_t bits) = 0;
};
