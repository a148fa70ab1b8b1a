#pragma once
// Packs values into a byte buffer at bit granularity: the wire format of
// every game message. Bit p is bit 7 - p % 8 of byte p / 8; a field of n
// bits is stored most significant bit first.
//
// Every operation checks the capacity. A read past it returns 0, a write
// past it writes nothing; both set a sticky overflow flag, and the owner
// drops such a message.

#include <cstddef>
#include <cstdint>

std::uint32_t BitWidth(std::uint32_t value);

class cBitStream {
public:
    cBitStream(void* buffer, std::uint32_t capacityBytes, std::uint32_t position = 0)
        : m_buffer(static_cast<std::uint8_t*>(buffer)), m_capacity(capacityBytes), m_position(position) {}

    std::uint32_t Position() const { return m_position; }
    void SetPosition(std::uint32_t bits) { m_position = bits; }
    std::uint32_t Capacity() const { return m_capacity; }
    std::uint8_t* Buffer() const { return m_buffer; }
    bool Overflowed() const { return m_overflow; }
    void ClearOverflow() { m_overflow = false; }

    void WriteBits(std::uint32_t value, std::uint32_t n);
    std::uint32_t ReadBits(std::uint32_t n);
    void WriteBool(bool flag);
    bool ReadBool();
    void WriteFloat(float value);
    float ReadFloat();
    void WriteQuantised(std::uint32_t n, float value, float min, float max);
    float ReadQuantised(std::uint32_t n, float min, float max);
    // n + 1 bits: sign, magnitude in n - 1 bits, one bit left as it was.
    void WriteSigned(std::int32_t value, std::uint32_t n);
    std::int32_t ReadSigned(std::uint32_t n);
    void WriteRanged(std::int32_t value, std::int32_t min, std::int32_t max);
    std::int32_t ReadRanged(std::int32_t min, std::int32_t max);
    void WriteVarUInt(std::uint32_t value);
    std::uint32_t ReadVarUInt();
    void WriteVarInt(std::int32_t value);
    std::int32_t ReadVarInt();
    // The length is in bits.
    void WriteBytes(const void* buffer, std::uint32_t bits);
    void ReadBytes(void* buffer, std::uint32_t bits);

    // The primitives: n (0 to 32) bits at a bit position. PutBits changes
    // only those bits; neither touches a byte beyond the field's last bit.
    static std::uint32_t GetBits(const std::uint8_t* buffer, std::uint32_t position, std::uint32_t n);
    static void PutBits(std::uint8_t* buffer, std::uint32_t position, std::uint32_t value, std::uint32_t n);

private:
    // True when n more bits fit; sets the flag otherwise.
    bool Fits(std::uint32_t n);

    std::uint8_t* m_buffer;
    std::uint32_t m_capacity;
    std::uint32_t m_position;
    bool m_overflow = false;
};
