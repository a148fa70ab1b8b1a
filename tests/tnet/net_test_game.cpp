/*
 * Gives the tests a network game without a network and a clock that they move by hand. A test
 * advances the clock and calls step(), and the packets the game then sends pile up in sent. take()
 * or Exchange() carries them to another game's deliver(), which passes them to the packet engine;
 * the messages that come out are copied into delivered. The clock is shared by every game in the
 * process, so one AdvanceMs() moves time for both ends.
 */
#include "net_test_game.h"

#include "platform/kernel/clock_source.h"
#include "tnet/net_crc.h"
#include "tnet/net_time.h"
#include "tnet/packet_engine.h"

#include <cstring>

void AdvanceMs(std::int32_t ms) {
    // Below the 14.6 s at which the cycle counter wraps, in steps.
    for (; ms > 0; ms -= 1000) {
        std::int32_t piece = ms < 1000 ? ms : 1000;
        ClockSourceAdvance(static_cast<std::uint64_t>(piece) * (kBusClockHz / 1000));
        // The result is thrown away; the call lets the network clock take in each piece before the
        // counter can wrap. 2500 ms goes as 1000, 1000 and 500.
        GetNetTimeMs();
    }
}

std::int32_t NowMs() { return static_cast<std::int32_t>(GetNetTimeMs()); }

// Bits fill each byte from the top and the unused ones stay 0: twelve bits of A5 5A give A5 50.
Bytes TakeBits(cBitStream stream, std::uint32_t bits) {
    Bytes out((bits + 7) / 8, 0);
    for (std::uint32_t i = 0; i < bits; ++i) {
        if (stream.ReadBool()) out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | (0x80 >> (i % 8)));
    }
    return out;
}

std::string BitText(const std::uint8_t* data, std::uint32_t bits) {
    std::string s;
    for (std::uint32_t i = 0; i < bits; ++i) s.push_back(cBitStream::GetBits(data, i, 1) ? '1' : '0');
    return s;
}

std::string Hex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) s.push_back(' ');
        s.push_back(digits[bytes[i] >> 4]);
        s.push_back(digits[bytes[i] & 15]);
    }
    return s;
}

// The check field follows the header byte, or the two offset bytes when bit 0x40 says they are
// there. Only its first byte, the CRC's low eight bits, is rewritten; the other eight are left as
// they are, and a packet with nothing after the field is not touched.
void Reseal(Bytes& packet) {
    std::size_t check = (packet[0] & 0x40) ? 3 : 1;
    std::size_t body = check + 9;
    if (packet.size() <= body) return;
    packet[check] = static_cast<std::uint8_t>(NetCrc32(packet.data() + body, packet.size() - body) & 0xFF);
}

TestNetGame::TestNetGame() {
    setMessageReceiver(this);
    setStreamReceiver(this);
}

TestNetGame::~TestNetGame() = default;

int TestNetGame::receiveOtherEndpointMessage(int kind, std::uint32_t seq, int player, cBitStream& stream,
                                             std::uint32_t bits) {
    Delivery d{'e', seq, 0, player, bits, TakeBits(stream, bits)};
    (void)kind;
    delivered.push_back(d);
    // The handler gets the local copy, so it may change delivered without spoiling what it is
    // reading.
    if (onDelivery) onDelivery(*this, d);
    return 1;
}

void TestNetGame::fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) { std::memset(block, 0, length); }

void TestNetGame::sendPacket(int player, const std::uint8_t* bytes, std::uint32_t length, int, int) {
    sent.push_back(SentPacket{player, NowMs(), Bytes(bytes, bytes + length)});
}

int TestNetGame::receive(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits, int guaranteed, int) {
    Delivery d{guaranteed ? 'g' : 'u', seq, 0, player, bits, TakeBits(stream, bits)};
    delivered.push_back(d);
    if (onDelivery) onDelivery(*this, d);
    return 1;
}

int TestNetGame::receive(std::uint32_t seq, std::uint32_t prev, int player, cBitStream& stream, std::uint32_t bits) {
    Delivery d{'s', seq, prev, player, bits, TakeBits(stream, bits)};
    delivered.push_back(d);
    if (onDelivery) onDelivery(*this, d);
    return 1;
}

int TestNetGame::step() { return update(NowMs()); }

int TestNetGame::deliver(int player, const Bytes& packet) {
    // The packet engine stamps receipts with the time of the last update.
    m_now = NowMs();
    return packetEngine()->receivePacket(player, packet.data(), static_cast<std::uint32_t>(packet.size()), 0, 0);
}

std::vector<SentPacket> TestNetGame::take(int player) {
    std::vector<SentPacket> out, keep;
    for (SentPacket& p : sent) (player < 0 || p.player == player ? out : keep).push_back(p);
    sent = keep;
    return out;
}

// b's packets are taken after it has handled a's, so answers sent at once travel back in the same
// call; what a sends on receiving them waits for the next.
void Exchange(TestNetGame& a, int aIndexAtB, TestNetGame& b, int bIndexAtA) {
    for (const SentPacket& p : a.take(bIndexAtA)) b.deliver(aIndexAtB, p.bytes);
    for (const SentPacket& p : b.take(aIndexAtB)) a.deliver(bIndexAtA, p.bytes);
}
