/*
 * Pins down the bit layout and the limits of the stream that packs numbers into a byte buffer. A
 * stream has a position, a capacity and an overflow flag, and it fills each byte from the top bit
 * down. A typical test writes with one stream and reads back with a second one over the same
 * buffer, often comparing the raw bits with a string as well. Two tests repeat this at eight start
 * bits against a simpler reference, and the last covers what happens once a field does not fit.
 */
#include "core/bit_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using Bytes = std::array<std::uint8_t, 16>;

// Shows the first n bits as text, bit 0 being the top bit of byte 0, so that expected layouts can
// be written as strings. n may be at most 128.
std::string Bits(const Bytes& b, std::uint32_t n) {
    std::string s;
    for (std::uint32_t i = 0; i < n; ++i) s.push_back(((b[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0');
    return s;
}

}  // namespace

TEST(BitWidth, CountsSignificantBits) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {15, 4}, {16, 5}, {255, 8}, {256, 9}, {0xFFFF, 16}, {0x10000, 17}, {0xFFFFFFFF, 32}};
    // Zero needs no bits. Pairs such as 255 and 256 stand on the two sides of a step: 8 bits and
    // 9.
    for (auto [value, width] : cases) EXPECT_EQ(BitWidth(value), width) << value;
}

TEST(BitStream, BoolsAndBitsFillFromTheMostSignificantBit) {
    Bytes b{};
    cBitStream s(b.data(), b.size());
    s.WriteBool(true);
    s.WriteBool(false);
    s.WriteBool(true);
    // 1, 0, 1 from the top down give 1010 0000, which is 0xA0.
    EXPECT_EQ(b[0], 0xA0);
    EXPECT_EQ(s.Position(), 3u);

    Bytes c{};
    // The third argument is the start bit. Twelve bits from bit 4 leave the upper half of byte 0
    // alone and end at 16.
    cBitStream t(c.data(), c.size(), 4);
    t.WriteBits(0xABC, 12);
    EXPECT_EQ(c[0], 0x0A);
    EXPECT_EQ(c[1], 0xBC);
    EXPECT_EQ(t.Position(), 16u);
}

TEST(BitStream, FieldsChangeOnlyTheirOwnBits) {
    Bytes b;
    b.fill(0xFF);
    // Bits 30 to 37 are the last two of byte 3 and the first six of byte 4, so clearing them
    // leaves 0xFC and 0x03.
    cBitStream::PutBits(b.data(), 30, 0, 8);
    EXPECT_EQ(b[3], 0xFC);
    EXPECT_EQ(b[4], 0x03);
    EXPECT_EQ(b[2], 0xFF);
    EXPECT_EQ(b[5], 0xFF);
    b.fill(0);
    cBitStream s(b.data(), b.size(), 30);
    s.WriteBits(0xA5, 8);
    cBitStream r(b.data(), b.size(), 30);
    EXPECT_EQ(r.ReadBits(8), 0xA5u) << "a field across two 32-bit words";
    cBitStream w(b.data(), b.size(), 0);
    // The full width of the value has a check of its own, because a mask made by shifting a 32-bit
    // 1 by 32 would be undefined.
    w.WriteBits(0xFFFFFFFF, 32);
    cBitStream q(b.data(), b.size(), 0);
    EXPECT_EQ(q.ReadBits(32), 0xFFFFFFFFu);
}

TEST(BitStream, SignedFieldsTakeOneMoreBitThanTheirWidth) {
    Bytes b{};
    b[1] = 0x80;  // the untouched bit at position 8
    cBitStream s(b.data(), b.size());
    // -5 goes out as the sign bit 1 and then 5 in seven bits, 0000101. The position moves on one
    // bit more, and that ninth bit keeps the 1 set above, which gives 1 0000101 1.
    s.WriteSigned(-5, 8);
    EXPECT_EQ(s.Position(), 9u);
    EXPECT_EQ(Bits(b, 9), "100001011");
    cBitStream r(b.data(), b.size());
    EXPECT_EQ(r.ReadSigned(8), -5);
    EXPECT_EQ(r.Position(), 9u);
    for (std::int32_t v : {0, 1, -1, 63, -63, 1000000, -1000000}) {
        Bytes c{};
        cBitStream w(c.data(), c.size());
        // Width 24 leaves 23 bits for the magnitude, up to 8388607, so a million fits.
        w.WriteSigned(v, 24);
        cBitStream rr(c.data(), c.size());
        EXPECT_EQ(rr.ReadSigned(24), v);
    }
}

TEST(BitStream, RangedValuesTakeTheWidthOfTheirRange) {
    Bytes b{};
    cBitStream s(b.data(), b.size());
    // A range of one value takes no bits; the reader gets the value from the limits alone.
    s.WriteRanged(5, 5, 5);
    EXPECT_EQ(s.Position(), 0u);
    // What is stored is the offset from the minimum, in the width of maximum minus minimum: 26 of
    // 35 as 011010, and -3 + 10 = 7 of 20 as 00111.
    s.WriteRanged(26, 0, 35);  // 6 bits
    s.WriteRanged(-3, -10, 10);  // 5 bits
    EXPECT_EQ(s.Position(), 11u);
    EXPECT_EQ(Bits(b, 11), "01101000111");
    cBitStream r(b.data(), b.size());
    EXPECT_EQ(r.ReadRanged(5, 5), 5);
    EXPECT_EQ(r.ReadRanged(0, 35), 26);
    EXPECT_EQ(r.ReadRanged(-10, 10), -3);
    Bytes c{};
    cBitStream full(c.data(), c.size());
    // The widest range there is: maximum minus minimum is 0xFFFFFFFF, which only unsigned
    // arithmetic can hold, and takes all 32 bits.
    full.WriteRanged(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(full.Position(), 32u);
    cBitStream fr(c.data(), c.size());
    EXPECT_EQ(fr.ReadRanged(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()),
              std::numeric_limits<std::int32_t>::max());
}

TEST(BitStream, RangedReadsAreHeldToTheirRange) {
    // The width rounds the range up to a power of two, so a peer can send
    // offsets past the maximum; they read as the maximum.
    const struct {
        std::int32_t min, max;
        std::uint32_t raw, width;
        std::int32_t read;
    } cases[] = {
        {3, 9, 7, 3, 9},      // 3 + 7 would be 10
        {3, 9, 6, 3, 9},      // the maximum itself
        {3, 9, 5, 3, 8},
        {0, 35, 63, 6, 35},
        {-10, 10, 31, 5, 10},
        {-10, 10, 21, 5, 10},
        {-10, 10, 20, 5, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.raw) + " in " + std::to_string(c.min) + ".." + std::to_string(c.max));
        Bytes b{};
        cBitStream w(b.data(), b.size());
        // Written as plain bits so that offsets past the maximum can be tried. -10 + 21 = 11 reads
        // as 10, but the read still consumes the full width and sets no overflow flag, so the next
        // field stays in step.
        w.WriteBits(c.raw, c.width);
        cBitStream r(b.data(), b.size());
        EXPECT_EQ(r.ReadRanged(c.min, c.max), c.read);
        EXPECT_EQ(r.Position(), c.width);
        EXPECT_FALSE(r.Overflowed());
    }
    // What is written is not held: an out-of-range value keeps its bits.
    Bytes b{};
    cBitStream w(b.data(), b.size());
    // The offset 10 - 3 = 7 just fits the three bits that a range of 6 needs.
    w.WriteRanged(10, 3, 9);
    EXPECT_EQ(Bits(b, 3), "111");
}

TEST(BitStream, VariableLengthValues) {
    struct Case {
        std::uint32_t value;
        const char* bits;
    };
    // Three bits give the number of 4-bit groups less one, and even zero takes a group. 300 is
    // 0x12C, three groups: 010, then 0001 0010 1100. The largest value takes 3 + 8 x 4 = 35 bits.
    const Case cases[] = {
        {0, "0000000"},
        {5, "0000101"},
        {300, "010000100101100"},
        {0xFFFFFFFF, "11111111111111111111111111111111111"},
    };
    for (const Case& c : cases) {
        Bytes b{};
        cBitStream s(b.data(), b.size());
        s.WriteVarUInt(c.value);
        EXPECT_EQ(Bits(b, s.Position()), c.bits) << c.value;
        cBitStream r(b.data(), b.size());
        EXPECT_EQ(r.ReadVarUInt(), c.value);
        EXPECT_EQ(r.Position(), s.Position());
    }
    // The lowest 32-bit number is included because its magnitude, 2147483648, does not fit a
    // signed 32-bit integer.
    for (std::int32_t v : {0, 7, -7, 300, -300, std::numeric_limits<std::int32_t>::min()}) {
        Bytes b{};
        cBitStream s(b.data(), b.size());
        s.WriteVarInt(v);
        cBitStream r(b.data(), b.size());
        EXPECT_EQ(r.ReadVarInt(), v);
        EXPECT_EQ(r.Position(), s.Position());
    }
    Bytes n{};
    cBitStream neg(n.data(), n.size());
    // The signed form puts the sign in front: 1, then 000 for one group, then 0101.
    neg.WriteVarInt(-5);
    EXPECT_EQ(Bits(n, neg.Position()), "10000101");
}

TEST(BitStream, QuantisedValuesTruncate) {
    Bytes b{};
    cBitStream s(b.data(), b.size());
    // Four bits give steps of 1/15, and 0.5 x 15 = 7.5 is cut to 7. The value therefore comes back
    // as about 0.467, lower by less than one step.
    s.WriteQuantised(4, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(Bits(b, 4), "0111") << "7.5 truncated to 7";
    cBitStream r(b.data(), b.size());
    EXPECT_FLOAT_EQ(r.ReadQuantised(4, 0.0f, 1.0f), 7.0f / 15.0f);

    // Out of range stays within the field.
    Bytes c{};
    cBitStream o(c.data(), c.size());
    // Below the range gives 0000 and above it 1111. A range whose ends are equal has no size to
    // divide by, and gives 0000 too.
    o.WriteQuantised(4, -3.0f, 0.0f, 1.0f);
    o.WriteQuantised(4, 9.0f, 0.0f, 1.0f);
    o.WriteQuantised(4, 1.0f, 2.0f, 2.0f);
    EXPECT_EQ(Bits(c, 12), "000011110000");
    EXPECT_FALSE(o.Overflowed());

    Bytes d{};
    cBitStream f(d.data(), d.size());
    // -1.25 is 0xBFA00000 as an IEEE float, and its top bits go out first, so byte 0 is 0xBF.
    f.WriteFloat(-1.25f);
    cBitStream fr(d.data(), d.size());
    EXPECT_EQ(fr.ReadFloat(), -1.25f);
    EXPECT_EQ(d[0], 0xBF);
    EXPECT_EQ(d[1], 0xA0);
}

TEST(BitStream, BlocksAreCopiedBitForBit) {
    std::uint8_t block[28];
    for (int i = 0; i < 28; ++i) block[i] = static_cast<std::uint8_t>(i * 37 + 1);
    std::array<std::uint8_t, 40> b{};
    // Starting at bit 3 keeps the copied bytes off the byte boundaries of the buffer. 28 x 8 = 224
    // bits then end at 227.
    cBitStream s(b.data(), b.size(), 3);
    s.WriteBytes(block, 224);
    EXPECT_EQ(s.Position(), 227u);
    std::uint8_t back[28] = {};
    cBitStream r(b.data(), b.size(), 3);
    r.ReadBytes(back, 224);
    EXPECT_EQ(std::memcmp(block, back, 28), 0);

    std::uint8_t odd[2] = {0xFF, 0xFF};
    cBitStream part(b.data(), b.size(), 0);
    // Five bits replace only the top of the byte: 0xF8 marks those from the stream, 0x07 the three
    // ones that were there before.
    part.ReadBytes(odd, 5);
    EXPECT_EQ(odd[0], static_cast<std::uint8_t>((b[0] & 0xF8) | 0x07)) << "the rest of the last byte stays";
    EXPECT_EQ(odd[1], 0xFF);
}

// Block copies go by words and bytes; against the bit-at-a-time definition
// at every start bit and many lengths, with the bits around the field kept
// and a buffer that ends exactly with the field.
TEST(BitStream, BlockCopiesByWordsMatchTheBitForm) {
    std::uint8_t source[40];
    for (int i = 0; i < 40; ++i) source[i] = static_cast<std::uint8_t>(i * 73 + 29);
    auto bit = [](const std::uint8_t* b, std::uint32_t i) { return (b[i / 8] >> (7 - i % 8)) & 1; };
    for (std::uint32_t start = 0; start < 8; ++start) {
        // Lengths rise one by one to 80, past two 32-bit words, then by 13 to 288. The capacity is
        // rounded up to the byte in which the field ends.
        for (std::uint32_t bits = 0; bits <= 300; bits += (bits < 80 ? 1 : 13)) {
            const std::uint32_t size = (start + bits + 7) / 8;
            std::uint8_t out[48];
            std::memset(out, 0xA5, sizeof out);
            cBitStream w(out, size, start);
            w.WriteBytes(source, bits);
            ASSERT_FALSE(w.Overflowed());
            ASSERT_EQ(w.Position(), start + bits);
            // All 48 bytes are compared, so a word written past the capacity shows as a changed
            // 0xA5. Each byte has the same fill, which is why i % 8 is enough to look it up.
            for (std::uint32_t i = 0; i < sizeof out * 8; ++i) {
                bool inField = i >= start && i < start + bits;
                int want = inField ? bit(source, i - start) : bit(std::array<std::uint8_t, 1>{0xA5}.data(), i % 8);
                ASSERT_EQ(bit(out, i), want) << start << " " << bits << " bit " << i;
            }
            std::uint8_t back[40];
            std::memset(back, 0x5A, sizeof back);
            cBitStream r(out, size, start);
            r.ReadBytes(back, bits);
            ASSERT_FALSE(r.Overflowed());
            ASSERT_EQ(r.Position(), start + bits);
            for (std::uint32_t i = 0; i < sizeof back * 8; ++i) {
                int want = i < bits ? bit(source, i) : bit(std::array<std::uint8_t, 1>{0x5A}.data(), i % 8);
                ASSERT_EQ(bit(back, i), want) << start << " " << bits << " bit " << i;
            }
        }
    }
}

// Variable-length numbers go out as one field; against their definition
// (sign bit, group count in 3 bits, the value in 4 bits a group) at every
// start bit, with the bits around them kept.
TEST(BitStream, VariableLengthNumbersMatchTheirFieldByField) {
    const std::int32_t values[] = {0, 1, -1, 15, -16, 16, 255, 256, -4095, 65535, 0x7FFFFFFF, -0x7FFFFFFF - 1};
    for (std::uint32_t start = 0; start < 8; ++start) {
        for (std::int32_t v : values) {
            // Taken from 0 in unsigned arithmetic, since negating the lowest int would overflow.
            // Its magnitude comes out as 0x80000000.
            auto magnitude = v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
            // Rounds up to whole groups: 15 is 4 bits wide and takes one, 16 takes two, and 256
            // with 9 bits takes three. Zero has width 0 and is raised to one group below.
            std::uint32_t groups = (BitWidth(magnitude) + 3) / 4;
            if (groups == 0) groups = 1;
            std::array<std::uint8_t, 8> want{};
            want.fill(0x96);
            cBitStream d(want.data(), want.size(), start);
            d.WriteBits(v < 0, 1);
            d.WriteBits(groups - 1, 3);
            d.WriteBits(magnitude, 4 * groups);
            std::array<std::uint8_t, 8> got{};
            got.fill(0x96);
            cBitStream w(got.data(), got.size(), start);
            w.WriteVarInt(v);
            EXPECT_EQ(w.Position(), d.Position()) << v;
            EXPECT_EQ(got, want) << start << " " << v;
            cBitStream r(got.data(), got.size(), start);
            EXPECT_EQ(r.ReadVarInt(), v);

            std::array<std::uint8_t, 8> wantU{};
            // The unsigned form lacks the sign bit. Its background is 0x96 with every bit flipped,
            // so the kept bits are tried the other way round.
            wantU.fill(0x69);
            cBitStream du(wantU.data(), wantU.size(), start);
            du.WriteBits(groups - 1, 3);
            du.WriteBits(magnitude, 4 * groups);
            std::array<std::uint8_t, 8> gotU{};
            gotU.fill(0x69);
            cBitStream wu(gotU.data(), gotU.size(), start);
            wu.WriteVarUInt(magnitude);
            EXPECT_EQ(gotU, wantU) << start << " " << magnitude;
        }
    }
    std::array<std::uint8_t, 2> tight{};
    cBitStream t(tight.data(), tight.size(), 5);
    // Only 11 bits are left. The 3-bit group count would fit, but the number goes out as one
    // field, so not even the count is written.
    t.WriteVarUInt(0xFFF);  // 15 bits past bit 5 of 16
    EXPECT_TRUE(t.Overflowed());
    EXPECT_EQ(t.Position(), 5u);
    EXPECT_EQ(tight[0], 0) << "a refused number writes nothing";
}

TEST(BitStream, RunningPastTheCapacitySetsTheOverflowFlag) {
    std::array<std::uint8_t, 4> b{};
    // The stream is given two of the four bytes, so a write past its end would show in b[2].
    cBitStream s(b.data(), 2);
    s.WriteBits(0x3FFF, 14);
    EXPECT_FALSE(s.Overflowed());
    // Two bits are left for a field of three. It is refused as a whole, not cut short, and the
    // position stays at 14.
    s.WriteBits(0x7, 3);
    EXPECT_TRUE(s.Overflowed());
    EXPECT_EQ(s.Position(), 14u);
    EXPECT_EQ(b[1], 0xFC) << "nothing of the refused field was written";
    EXPECT_EQ(b[2], 0x00);
    // A single bit would still fit, but once the flag is set further writes are dropped.
    s.WriteBits(1, 1);
    EXPECT_EQ(b[1], 0xFC) << "the flag is sticky";

    cBitStream r(b.data(), 2);
    EXPECT_EQ(r.ReadBits(14), 0x3FFFu);
    EXPECT_EQ(r.ReadBits(3), 0u);
    EXPECT_TRUE(r.Overflowed());
    // With the flag set, reads give zero. The ranged read returns 0 although its range is 3 to 9,
    // so a caller has to look at Overflowed before using a value.
    EXPECT_EQ(r.ReadBool(), false);
    EXPECT_EQ(r.ReadVarUInt(), 0u);
    EXPECT_EQ(r.ReadSigned(8), 0);
    EXPECT_EQ(r.ReadRanged(3, 9), 0);
    // The position stayed at 14, so clearing the flag makes the last two bits readable again.
    r.ClearOverflow();
    EXPECT_EQ(r.ReadBits(2), 0u);
    EXPECT_FALSE(r.Overflowed()) << "two bits were still there";

    std::uint8_t dest[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    cBitStream block(b.data(), 2);
    // 64 bits are asked of 16. Not even the two bytes that are there get copied.
    block.ReadBytes(dest, 64);
    EXPECT_TRUE(block.Overflowed());
    EXPECT_EQ(dest[0], 1) << "a refused block read leaves the destination";

    cBitStream signedEnd(b.data(), 1, 0);
    signedEnd.WriteSigned(3, 8);  // 9 bits do not fit one byte
    EXPECT_TRUE(signedEnd.Overflowed());
    cBitStream bad(b.data(), 4);
    // 33 bits are more than a 32-bit value can supply and more than the four bytes can hold.
    bad.WriteBits(0, 33);
    EXPECT_TRUE(bad.Overflowed());
}
