#pragma once
// The tag that ends every packet datagram on a made connection: a keyed
// hash of the packet under the connection's secret and the direction it
// goes. Without the secret no one can make a packet a console takes from a
// player's address, and a damaged datagram is caught (the packet's own
// check is one byte of CRC).

#include <cstdint>

constexpr std::uint32_t kUdpPacketTagBytes = 8;

// byInitiator: sent by the side that opened the connection (the joining
// client to its host, the joining client to a peer).
std::uint64_t UdpPacketTag(std::uint64_t secret, bool byInitiator, const std::uint8_t* packet, std::uint32_t length);
// Writes the tag after the packet's bytes (the buffer holds length + 8).
void PutUdpPacketTag(std::uint64_t tag, std::uint8_t* at);
std::uint64_t GetUdpPacketTag(const std::uint8_t* at);
