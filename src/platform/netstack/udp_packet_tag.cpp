#include "platform/netstack/udp_packet_tag.h"

#include "platform/netstack/sip_hash.h"

std::uint64_t UdpPacketTag(std::uint64_t secret, bool byInitiator, const std::uint8_t* packet, std::uint32_t length) {
    // The key: the secret, then its complement with the direction in the
    // last byte, so a packet sent one way is not taken coming back.
    std::uint8_t key[kSipHashKeyBytes];
    for (int i = 0; i < 8; ++i) {
        key[i] = static_cast<std::uint8_t>(secret >> (56 - 8 * i));
        key[8 + i] = static_cast<std::uint8_t>(~key[i]);
    }
    key[15] = static_cast<std::uint8_t>(key[15] ^ (byInitiator ? 0x01 : 0x02));
    return SipHash24(key, packet, length);
}

void PutUdpPacketTag(std::uint64_t tag, std::uint8_t* at) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(tag >> (56 - 8 * i));
}

std::uint64_t GetUdpPacketTag(const std::uint8_t* at) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | at[i];
    return v;
}
