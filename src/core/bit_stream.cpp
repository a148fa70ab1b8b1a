/*
 * Packs and unpacks bit fields at a running bit position, most significant bit first. The public
 * calls test the space with Fits, then take a fast path over one 64-bit word or, near the end of
 * the buffer, a path over single bytes; both must produce the same bits. Overflow is sticky: after
 * it, writes store nothing and number reads give 0 or the minimum, so a caller can check once
 * after a whole message. No types or widths are stored, so reads must mirror the writes in order
 * and arguments.
 */
#include "core/bit_stream.h"

#include <bit>
#include <cstring>

namespace {

// A width of 32 is handled apart because shifting a 32-bit value by 32 is undefined.
std::uint32_t LowMask(std::uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

std::uint64_t LoadBig64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // In big-endian order the first bit of the stream becomes the top bit of the word, so fields
    // can be cut out with plain shifts.
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

void StoreBig64(std::uint8_t* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// Whether the eight bytes from the one holding bit position lie in the
// buffer: a field of up to 57 bits there is read or merged as one word.
bool WordFits(std::uint32_t position, std::uint32_t capacity) {
    // Up to 7 bits may precede the field in its first byte, and 7 + 57 fills the 64-bit word.
    return static_cast<std::uint64_t>(position / 8) + 8 <= capacity;
}

// n (1 to 57) bits at position from the word there.
std::uint64_t GetWord(const std::uint8_t* buffer, std::uint32_t position, std::uint32_t n) {
    // For position 3 and n 5, the left shift by 3 drops the earlier bits and the right shift by 59
    // leaves the five wanted. An n of 0 would shift by 64, so callers keep it out.
    return (LoadBig64(buffer + position / 8) << (position % 8)) >> (64 - n);
}

// n (1 to 57) bits at position merged into the word there; the other bits
// of the word are stored back as they were.
void PutWord(std::uint8_t* buffer, std::uint32_t position, std::uint64_t value, std::uint32_t n) {
    // The distance from the field's last bit to the end of the word: position 3 and n 5 give 56,
    // so the field ends with the first byte.
    const std::uint32_t shift = 64 - position % 8 - n;
    const std::uint64_t low = (std::uint64_t{1} << n) - 1;
    std::uint8_t* at = buffer + position / 8;
    StoreBig64(at, (LoadBig64(at) & ~(low << shift)) | ((value & low) << shift));
}

}  // namespace

std::uint32_t BitWidth(std::uint32_t value) { return static_cast<std::uint32_t>(std::bit_width(value)); }

// Does no bounds check; the caller must have passed Fits. A 32-bit field that starts inside a byte
// touches five bytes, which is why the accumulator has 64 bits.
std::uint32_t cBitStream::GetBits(const std::uint8_t* buffer, std::uint32_t position, std::uint32_t n) {
    if (n == 0) return 0;
    std::uint32_t first = position / 8;
    std::uint32_t last = (position + n - 1) / 8;
    std::uint64_t acc = 0;
    for (std::uint32_t i = first; i <= last; ++i) acc = (acc << 8) | buffer[i];
    // Bits after the field in its last byte: position 6 and n 4 touch bytes 0 and 1 and leave 16 -
    // 10 = 6.
    std::uint32_t trailing = (last + 1) * 8 - (position + n);
    return static_cast<std::uint32_t>(acc >> trailing) & LowMask(n);
}

void cBitStream::PutBits(std::uint8_t* buffer, std::uint32_t position, std::uint32_t value, std::uint32_t n) {
    if (n == 0) return;
    std::uint32_t first = position / 8;
    std::uint32_t last = (position + n - 1) / 8;
    std::uint32_t trailing = (last + 1) * 8 - (position + n);
    std::uint64_t mask = static_cast<std::uint64_t>(LowMask(n)) << trailing;
    std::uint64_t bits = static_cast<std::uint64_t>(value & LowMask(n)) << trailing;
    // Goes from the last byte to the first, taking the low byte of mask and bits each time.
    // Testing before the decrement lets the unsigned index stop properly when first is 0.
    for (std::uint32_t i = last + 1; i-- > first;) {
        auto m = static_cast<std::uint8_t>(mask);
        buffer[i] = static_cast<std::uint8_t>((buffer[i] & ~m) | (static_cast<std::uint8_t>(bits) & m));
        mask >>= 8;
        bits >>= 8;
    }
}

bool cBitStream::Fits(std::uint32_t n) {
    // The sum is made in 64 bits so that a huge n cannot wrap round and seem to fit. With a 4-byte
    // buffer, position 30 plus 3 bits ends at 33, past 32, and fails.
    std::uint64_t end = static_cast<std::uint64_t>(m_position) + n;
    if (m_overflow || !m_buffer || end > static_cast<std::uint64_t>(m_capacity) * 8) {
        m_overflow = true;
        return false;
    }
    return true;
}

namespace {

// A field of up to 57 bits in one pass over its bytes, as PutBits.
void PutWide(std::uint8_t* buffer, std::uint32_t position, std::uint64_t value, std::uint32_t n) {
    std::uint32_t first = position / 8;
    std::uint32_t last = (position + n - 1) / 8;
    std::uint32_t trailing = (last + 1) * 8 - (position + n);
    std::uint64_t low = (std::uint64_t{1} << n) - 1;
    std::uint64_t mask = low << trailing;
    std::uint64_t bits = (value & low) << trailing;
    for (std::uint32_t i = last + 1; i-- > first;) {
        auto m = static_cast<std::uint8_t>(mask);
        buffer[i] = static_cast<std::uint8_t>((buffer[i] & ~m) | (static_cast<std::uint8_t>(bits) & m));
        mask >>= 8;
        bits >>= 8;
    }
}

std::uint32_t VarGroups(std::uint32_t value) {
    // Rounds the width up to groups of four bits: 300 needs 9 bits and so 3 groups. Zero still
    // takes one group.
    std::uint32_t groups = (BitWidth(value) + 3) / 4;
    return groups ? groups : 1;
}

}  // namespace

void cBitStream::WriteBits(std::uint32_t value, std::uint32_t n) {
    // A refused write leaves the position where it was.
    if (n > 32 || !Fits(n)) {
        m_overflow = true;
        return;
    }
    if (n && WordFits(m_position, m_capacity)) PutWord(m_buffer, m_position, value, n);
    else PutBits(m_buffer, m_position, value, n);
    m_position += n;
}

std::uint32_t cBitStream::ReadBits(std::uint32_t n) {
    if (n > 32 || !Fits(n)) {
        m_overflow = true;
        return 0;
    }
    const std::uint32_t v = n && WordFits(m_position, m_capacity)
                                ? static_cast<std::uint32_t>(GetWord(m_buffer, m_position, n))
                                : GetBits(m_buffer, m_position, n);
    m_position += n;
    return v;
}

void cBitStream::WriteBool(bool flag) { WriteBits(flag ? 1 : 0, 1); }

bool cBitStream::ReadBool() { return ReadBits(1) != 0; }

void cBitStream::WriteFloat(float value) {
    std::uint32_t bits;
    // The raw bit pattern is sent, so negative zero and NaN payloads are kept in the stream.
    std::memcpy(&bits, &value, sizeof bits);
    WriteBits(bits, 32);
}

float cBitStream::ReadFloat() {
    std::uint32_t bits = ReadBits(32);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void cBitStream::WriteQuantised(std::uint32_t n, float value, float min, float max) {
    if (n < 1 || n > 30) {
        m_overflow = true;
        return;
    }
    auto steps = static_cast<float>(LowMask(n));
    // The scaled value is cut down, not rounded: 0.5 in the range 0 to 1 with 8 bits gives 127.5,
    // is stored as 127 and reads back as about 0.498.
    float q = (value - min) * steps / (max - min);
    // Out-of-range or undefined results stay within the field.
    std::uint32_t stored = 0;
    if (q >= steps) {
        stored = LowMask(n);
    } else if (q > 0.0f) {
        stored = static_cast<std::uint32_t>(q);
    }
    WriteBits(stored, n);
}

float cBitStream::ReadQuantised(std::uint32_t n, float min, float max) {
    if (n < 1 || n > 30) {
        m_overflow = true;
        return min;
    }
    // After an overflow ReadBits gives 0, so the result is min.
    auto q = static_cast<float>(ReadBits(n));
    return q / static_cast<float>(LowMask(n)) * (max - min) + min;
}

void cBitStream::WriteSigned(std::int32_t value, std::uint32_t n) {
    // The field takes n + 1 bits: a sign, n - 1 bits of magnitude and one skipped bit. Testing the
    // whole width first means the parts below cannot fail halfway.
    if (n < 2 || n > 32 || !Fits(n + 1)) {
        m_overflow = true;
        return;
    }
    bool negative = value < 0;
    // Negating as unsigned also works for the lowest 32-bit integer, whose magnitude has no signed
    // form.
    std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    WriteBool(negative);
    // The magnitude must fit n - 1 bits, as higher bits are dropped: -5 with n 4 is stored as sign
    // 1 and 101.
    WriteBits(magnitude & LowMask(n - 1), n - 1);
    ++m_position;  // the last bit is left as it was
}

std::int32_t cBitStream::ReadSigned(std::uint32_t n) {
    if (n < 2 || n > 32 || !Fits(n + 1)) {
        m_overflow = true;
        return 0;
    }
    bool negative = ReadBool();
    std::uint32_t magnitude = ReadBits(n - 1);
    // Steps over the bit WriteSigned skipped; without this the following fields would be read one
    // bit early.
    ++m_position;
    return negative ? -static_cast<std::int32_t>(magnitude) : static_cast<std::int32_t>(magnitude);
}

void cBitStream::WriteRanged(std::int32_t value, std::int32_t min, std::int32_t max) {
    // The range is taken in unsigned arithmetic, so even the full 32-bit span gives a valid width.
    // From -10 to 20 the range is 30 and the width 5, and a value of 5 is sent as 15. The value
    // must lie within the limits. Equal limits take no bits.
    std::uint32_t width = BitWidth(static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min));
    WriteBits(static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(min), width);
}

std::int32_t cBitStream::ReadRanged(std::int32_t min, std::int32_t max) {
    const std::uint32_t range = static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min);
    std::uint32_t offset = ReadBits(BitWidth(range));
    // The 0 returned here may lie outside min to max, so callers have to check for overflow.
    if (m_overflow) return 0;
    // The field is wider than the range unless the range is 2^n - 1: what a
    // peer sends past the maximum reads as the maximum.
    if (offset > range) offset = range;
    return static_cast<std::int32_t>(offset + static_cast<std::uint32_t>(min));
}

void cBitStream::WriteVarUInt(std::uint32_t value) {
    // The group count and the value in one field.
    const std::uint32_t groups = VarGroups(value);
    // One to eight groups are stored as 0 to 7 in three bits. The value 300 has 3 groups: a count
    // of 2, then 12 bits of value, 15 in all. The longest field is 35 bits, more than WriteBits
    // takes.
    const std::uint32_t n = 3 + 4 * groups;
    if (!Fits(n)) return;
    const std::uint64_t field = static_cast<std::uint64_t>(groups - 1) << (4 * groups) | value;
    if (WordFits(m_position, m_capacity)) PutWord(m_buffer, m_position, field, n);
    else PutWide(m_buffer, m_position, field, n);
    m_position += n;
}

std::uint32_t cBitStream::ReadVarUInt() {
    std::uint32_t groups = ReadBits(3) + 1;
    if (m_overflow) return 0;
    return ReadBits(4 * groups);
}

void cBitStream::WriteVarInt(std::int32_t value) {
    bool negative = value < 0;
    std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    const std::uint32_t groups = VarGroups(magnitude);
    // The layout is a sign bit followed by what WriteVarUInt would write, since ReadVarInt reads
    // it back as those two parts. The value -300 takes 16 bits.
    const std::uint32_t n = 1 + 3 + 4 * groups;
    if (!Fits(n)) return;
    std::uint64_t field = static_cast<std::uint64_t>(negative) << (3 + 4 * groups) |
                          static_cast<std::uint64_t>(groups - 1) << (4 * groups) | magnitude;
    if (WordFits(m_position, m_capacity)) PutWord(m_buffer, m_position, field, n);
    else PutWide(m_buffer, m_position, field, n);
    m_position += n;
}

std::int32_t cBitStream::ReadVarInt() {
    bool negative = ReadBool();
    std::uint32_t magnitude = ReadVarUInt();
    if (m_overflow) return 0;
    // Negating as unsigned lets a magnitude of 0x80000000 come back as the lowest integer.
    return static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
}

void cBitStream::WriteBytes(const void* buffer, std::uint32_t bits) {
    // The length is in bits, and a run that does not fit is refused as a whole.
    if (!Fits(bits)) return;
    auto* src = static_cast<const std::uint8_t*>(buffer);
    std::uint8_t* dst = m_buffer + m_position / 8;
    const std::uint32_t shift = m_position % 8;
    const std::uint32_t whole = bits / 8;
    std::uint32_t i = 0;
    if (shift == 0) {
        std::memcpy(dst, src, whole);
        i = whole;
    } else {
        // Whole source words, each ending in a byte the field fills; the
        // source's low bits wait in carry for the next destination byte.
        std::uint32_t carry = dst[0] & (0xFFu << (8 - shift)) & 0xFFu;
        std::uint32_t d = 0;
        for (; i + 8 <= whole; i += 8, d += 8) {
            std::uint64_t v = LoadBig64(src + i);
            // With a shift of 3, the word holds 3 carried bits and the top 61 bits of the source
            // word; its low 3 bits become the next carry.
            StoreBig64(dst + d, (static_cast<std::uint64_t>(carry) << 56) | (v >> shift));
            carry = static_cast<std::uint32_t>(v << (8 - shift)) & 0xFFu;
        }
        for (; i < whole; ++i, ++d) {
            dst[d] = static_cast<std::uint8_t>(carry | (src[i] >> shift));
            carry = (static_cast<std::uint32_t>(src[i]) << (8 - shift)) & 0xFFu;
        }
        // The carried bits go back through the tail below.
        m_position += i * 8;
        std::uint32_t tail = bits - i * 8;
        std::uint32_t tailBits = tail ? src[i] >> (8 - tail) : 0;
        // Backs up to the byte boundary where the carried bits belong, then writes them and the
        // tail as one field of at most 14 bits.
        std::uint32_t at = m_position - shift;
        PutBits(m_buffer, at, (carry >> (8 - shift)) << tail | tailBits, shift + tail);
        m_position += tail;
        return;
    }
    m_position += i * 8;
    if (std::uint32_t tail = bits - i * 8) {
        // A partial last byte supplies its top bits, so a tail of 3 takes the upper three bits of
        // src[i].
        PutBits(m_buffer, m_position, src[i] >> (8 - tail), tail);
        m_position += tail;
    }
}

void cBitStream::ReadBytes(void* buffer, std::uint32_t bits) {
    // Past the data the destination is left alone: its length may be as bad as the data.
    if (!Fits(bits)) return;
    auto* dst = static_cast<std::uint8_t*>(buffer);
    const std::uint8_t* src = m_buffer + m_position / 8;
    const std::uint32_t shift = m_position % 8;
    const std::uint32_t whole = bits / 8;
    std::uint32_t i = 0;
    if (shift == 0) {
        std::memcpy(dst, src, whole);
        i = whole;
    } else {
        // Every byte read holds bits of the field: the ninth byte of a word
        // holds its last shift bits.
        for (; i + 8 <= whole; i += 8) {
            std::uint64_t v = LoadBig64(src + i) << shift | src[i + 8] >> (8 - shift);
            StoreBig64(dst + i, v);
        }
        for (; i < whole; ++i) dst[i] = static_cast<std::uint8_t>(src[i] << shift | src[i + 1] >> (8 - shift));
    }
    m_position += i * 8;
    if (std::uint32_t tail = bits - i * 8) {
        // The tail lands in the top bits of the last destination byte, and the lower bits of that
        // byte keep what they held.
        PutBits(dst, i * 8, GetBits(m_buffer, m_position, tail), tail);
        m_position += tail;
    }
}
