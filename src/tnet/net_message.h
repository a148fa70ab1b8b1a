#pragma once
// A game message object as the messenger sees it: it packs its fields
// behind its id and reads them back. The classes are the game's.

#include <cstdint>

class cBitStream;

class cNetMessage {
public:
    virtual ~cNetMessage() = default;
    virtual void pack(cBitStream& stream) = 0;
    virtual void unpack(cBitStream& stream) = 0;
    // The message id (0 to 34), a constant of the class.
    virtual int getId(std::uint16_t players) = 0;
    // After unpack: false when a field was out of its range (or not a
    // finite number), and the message is dropped.
    virtual bool accepted() const { return true; }

    std::uint32_t word = 0;
};
