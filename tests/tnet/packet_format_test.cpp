// The wire form: primitives, the check field's CRC and packets byte for byte.

#include "net_test_game.h"

#include "tnet/net_crc.h"
#include "tnet/net_game_ep.h"
#include "tnet/packet_engine.h"
#include "tnet/player_mask.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

void FillPseudoRandom(std::uint8_t* data, std::size_t n, std::uint32_t seed) {
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 23 to 30, as the low bits of such a generator repeat after short periods. A
        // fixed seed gives the same bytes on every run.
        data[i] = static_cast<std::uint8_t>(seed >> 23);
    }
}

// The check field's CRC by its definition, a byte at a time.
std::uint32_t ByteFormCrc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) crc = (crc >> 8) ^ NetCrcTableEntry(static_cast<int>((crc ^ p[i]) & 0xFF));
    return crc;
}

}  // namespace

TEST(PacketPrimitives, VariableLengthNumbersTakeTheirBits) {
    // A number is written as three bits holding its count of hex digits less one, then the digits:
    // 16 is 0x10, two digits, so 3 + 8 = 11 bits, and 0xFFFFFFFF takes 3 + 32 = 35. The cases sit
    // on both sides of where a digit is added.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 7}, {15, 7}, {16, 11}, {255, 11}, {256, 15},
                                                             {0xFFFFFFFF, 35}};
    for (auto [value, bits] : cases) {
        std::uint8_t buffer[8] = {};
        cBitStream w(buffer, sizeof buffer);
        w.WriteVarUInt(value);
        EXPECT_EQ(w.Position(), bits) << value;
        cBitStream r(buffer, sizeof buffer);
        EXPECT_EQ(r.ReadVarUInt(), value);
    }
    std::uint8_t buffer[4] = {};
    cBitStream w(buffer, sizeof buffer);
    w.WriteVarUInt(16);
    EXPECT_EQ(BitText(buffer, 11), "00100010000");
    std::uint8_t minusOne[4] = {};
    cBitStream v(minusOne, sizeof minusOne);
    v.WriteVarInt(-1);
    // A sign bit, then the magnitude in the unsigned form: 1, then 000 for one digit, then 0001.
    EXPECT_EQ(BitText(minusOne, v.Position()), "10000001");
    cBitStream r(minusOne, sizeof minusOne);
    EXPECT_EQ(r.ReadVarInt(), -1);
}

TEST(PacketPrimitives, CheckFieldCrcStartsAtZeroWithoutFinalInversion) {
    EXPECT_EQ(NetCrcTableEntry(1), 0x77073096u);
    EXPECT_EQ(NetCrcTableEntry(128), 0xEDB88320u);
    EXPECT_EQ(NetCrcTableEntry(255), 0x2D02EF8Du);
    const char* text = "123456789";
    // The usual CRC-32, which starts from all ones and inverts at the end, gives 0xCBF43926 for
    // this text. From a start of zero, a zero byte leaves the CRC at 0, as the next check shows.
    EXPECT_EQ(NetCrc32(reinterpret_cast<const std::uint8_t*>(text), 9), 0x2DFD2D88u);
    const std::uint8_t zero = 0;
    EXPECT_EQ(NetCrc32(&zero, 1), 0u);
}

// The word-at-a-time CRC against the byte-at-a-time definition, at every
// length and start around the eight-byte steps.
TEST(PacketPrimitives, CheckFieldCrcByWordsMatchesTheByteForm) {
    std::uint8_t data[1200];
    FillPseudoRandom(data, sizeof data, 12345);
    auto byByte = ByteFormCrc;
    for (std::size_t start = 0; start < 9; ++start) {
        for (std::size_t n = 0; n <= 40; ++n) EXPECT_EQ(NetCrc32(data + start, n), byByte(data + start, n)) << start << " " << n;
    }
    EXPECT_EQ(NetCrc32(data, sizeof data), byByte(data, sizeof data));
}

// Longer bodies fold 16 bytes a step where the processor can: every length
// across the 64-byte start and the 16-byte steps, at unaligned starts,
// against the byte-at-a-time definition.
TEST(PacketPrimitives, CheckFieldCrcOfLongBodiesMatchesTheByteForm) {
    std::uint8_t data[1300];
    FillPseudoRandom(data, sizeof data, 777);
    auto byByte = ByteFormCrc;
    for (std::size_t start = 0; start < 4; ++start) {
        for (std::size_t n = 56; n <= 300; ++n) EXPECT_EQ(NetCrc32(data + start, n), byByte(data + start, n)) << start << " " << n;
        // Lengths around the 1152 bytes of the largest packet, and beyond. The furthest read ends
        // at 3 + 1296 = 1299, inside the 1300-byte buffer.
        for (std::size_t n : {1151u, 1152u, 1153u, 1216u, 1296u})
            EXPECT_EQ(NetCrc32(data + start, n), byByte(data + start, n)) << start << " " << n;
    }
}

TEST(PacketPrimitives, PlayerMasks) {
    EXPECT_EQ(HighestBitIndex16(0x8001), 15);
    EXPECT_EQ(LowestBitIndex16(0x8001), 0);
    EXPECT_EQ(HighestBitIndex16(0x0010), 4);
    EXPECT_EQ(LowestBitIndex16(0x0110), 4);
    EXPECT_EQ(CountBits16(0), 0);
    EXPECT_EQ(CountBits16(0xFFFF), 16);
    // A 16-bit mask has places for players 0 to 15 only, so 16 gives an empty mask and not a
    // wrapped bit.
    EXPECT_EQ(PlayerBit(16), 0);
}

TEST(PacketFormat, TheFirstJoinBeginAndItsAcknowledgementByteForByte) {
    TestNetGame host;
    TestNetGame client;
    host.reset();
    client.reset();
    std::uint32_t seq = 0;
    ASSERT_EQ(sNetGameEP::send(sNetGameEP::JoinBegin{3}, host, PlayerBit(3), &seq), 1);
    EXPECT_EQ(seq, 2u) << "the first endpoint message after start";
    AdvanceMs(50);
    host.step();
    std::vector<SentPacket> out = host.take(3);
    ASSERT_EQ(out.size(), 1u);
    // Byte 0 is the header, byte 1 the check byte, then eight zero bytes. The body reads 0 for no
    // acknowledgements, 1 for a message, 0000010 for sequence 2, 10000010 for prev - seq = -2,
    // 0001000 for nine bits less one, the nine message bits 000100011, and 0 0 to end both message
    // sections: 35 bits, so five bytes.
    EXPECT_EQ(Hex(out[0].bytes), "00 29 00 00 00 00 00 00 00 00 41 41 08 11 80");
    ASSERT_EQ(host.builtLengths.size(), 1u);
    EXPECT_EQ(host.builtLengths[0], 5u) << "the body after the check field";

    EXPECT_EQ(client.deliver(0, out[0].bytes), 1);
    AdvanceMs(1);
    client.step();
    std::vector<SentPacket> reply = client.take(0);
    ASSERT_EQ(reply.size(), 1u) << "the first packet to player 0 skips the gaps";
    // The body opens with 1 and 0000010, the acknowledgement of sequence 2; three 0 bits then end
    // the sections and the rest fills the byte.
    EXPECT_EQ(Hex(reply[0].bytes), "00 C9 00 00 00 00 00 00 00 00 82 00");
    EXPECT_EQ(host.packetEngine()->pendingMaskOf(seq), PlayerBit(3));
    host.deliver(3, reply[0].bytes);
    EXPECT_EQ(host.packetEngine()->pendingMaskOf(seq), 0) << "acknowledged";
}

TEST(PacketFormat, GuaranteedClassesShareOneSequenceSpace) {
    TestNetGame g;
    g.reset();
    std::uint8_t data[2] = {0x80, 0};
    // Each guaranteed send takes the next n, from 0, whatever its class; in-order messages are
    // numbered 4n + 1, unordered 4n + 4 and endpoint 4n + 2. So n = 0, 1, 2, 3 give 1, 8, 10 and
    // 13 here. The first argument is a player mask: 2 is player 1.
    EXPECT_EQ(g.sendGuaranteedInOrder(2, data, 8), 1u);
    EXPECT_EQ(g.sendGuaranteedUnordered(2, data, 8), 8u);
    EXPECT_EQ(g.sendEndpointMessage(2, data, 8), 10u);
    EXPECT_EQ(g.sendGuaranteedInOrder(2, data, 8), 13u);
    EXPECT_EQ(g.sendUnguaranteed(2, data, 8), 1u) << "own counter";
    EXPECT_EQ(g.sendUnguaranteed(2, data, 8), 2u);
    EXPECT_EQ(g.sendStream(2, data, 8), 1u) << "own counter";
    EXPECT_EQ(g.sendGuaranteedInOrder(0, data, 8), 0u) << "empty mask";
    EXPECT_EQ(g.packetEngine()->queueLength(1), 4u);
}

// The stream section starts after P mod 8 zero bits, P being where it begins.
TEST(PacketFormat, StreamPaddingAfterTheUnguaranteedSection) {
    struct Case {
        std::uint32_t unguaranteedBits;  // 0: no unguaranteed message
        std::uint32_t pMod8;
    };
    // Header, offset and check field: 96 bits; two empty sections: 3 bits.
    // One unguaranteed message of b bits adds 1 + 7 + 7 + b + ... bits.
    for (Case c : {Case{0, 3}, Case{6, 0}, Case{10, 4}}) {
        SCOPED_TRACE(c.unguaranteedBits);
        TestNetGame a;
        TestNetGame b;
        a.reset();
        b.reset();
        std::uint8_t data[4] = {0xA5, 0x5A, 0xC3, 0x3C};
        if (c.unguaranteedBits) a.sendUnguaranteed(2, data, c.unguaranteedBits);
        a.sendStream(2, data, 12);
        AdvanceMs(1);
        a.step();
        std::vector<SentPacket> out = a.take(1);
        ASSERT_EQ(out.size(), 1u) << "stream data goes out at once";
        const Bytes& p = out[0].bytes;
        EXPECT_EQ(p[0], 0x40);
        std::uint32_t offset = static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        // 96 is 8 header bits, 16 offset bits and 72 check field bits. Six message bits give P =
        // 120 and ten give 124; with no message P is 99.
        std::uint32_t P = c.unguaranteedBits ? 96 + 1 + 1 + 1 + 7 + 7 + c.unguaranteedBits + 1 : 96 + 3;
        EXPECT_EQ(P % 8, c.pMod8);
        EXPECT_EQ(offset, (P + 7) / 8);
        EXPECT_EQ(cBitStream::GetBits(p.data(), P, P % 8), 0u);
        // The padding is P mod 8 bits, not the distance to the next byte: with P = 99 the first
        // entry starts at bit 102.
        EXPECT_EQ(cBitStream::GetBits(p.data(), P + P % 8, 1), 1u) << "the first entry follows the padding";

        EXPECT_EQ(b.deliver(1, p), 1);
        ASSERT_FALSE(b.delivered.empty());
        EXPECT_EQ(b.delivered.back().what, 's');
        EXPECT_EQ(b.delivered.back().bits, 12u);
        EXPECT_EQ(Hex(b.delivered.back().data), "A5 50");

        if (P % 8) {
            Bytes bad = p;
            // One padding bit is set and the packet resealed; without Reseal() the check field
            // would already refuse it and the padding test would not be reached. With P = 120
            // there is no padding to change, so that case is left out.
            cBitStream::PutBits(bad.data(), P, 1, 1);
            Reseal(bad);
            std::size_t before = b.delivered.size();
            std::uint32_t badBefore = b.packetEngine()->traffic().badPackets;
            EXPECT_EQ(b.deliver(1, bad), 0) << "a 1 in the padding drops the rest";
            EXPECT_EQ(b.packetEngine()->traffic().badPackets, badBefore + 1);
            std::size_t streams = 0;
            for (std::size_t i = before; i < b.delivered.size(); ++i) streams += b.delivered[i].what == 's';
            EXPECT_EQ(streams, 0u);
        }
    }
}

TEST(PacketFormat, APacketHoldsAtMost1152Bytes) {
    TestNetGame a;
    a.reset();
    std::uint8_t data[1040] = {};
    for (std::size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    for (int i = 0; i < 40; ++i) a.sendGuaranteedInOrder(2, data, 1000);
    AdvanceMs(60);
    a.step();
    std::vector<SentPacket> out = a.take(1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LE(out[0].bytes.size(), 1152u);
    // Eight messages of 1000 bits fit (each needs 175 more in reserve), the rest wait.
    TestNetGame b;
    b.reset();
    b.deliver(1, out[0].bytes);
    // Header, check field and eight messages take at least 80 + 8000 of the 9216 bits. The 1136
    // left are short of the 1000 + 175 a ninth asks for.
    EXPECT_EQ(b.delivered.size(), 8u);
    EXPECT_EQ(a.packetEngine()->maxUnguaranteedBits(), 9216u - 138u - 82u) << "header byte, check field, two section ends";
}
