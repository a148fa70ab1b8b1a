#pragma once
// Seed inputs for the network fuzz harnesses, made with the library's own
// writers: real packets of a packet engine, every endpoint message, every
// set-up datagram, game message frames. Each harness's input layout is
// described with its seeds.

#include <cstdint>
#include <string>
#include <vector>

struct NetSeed {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Byte 0: the receiving console (bit 4 set: the host) and the sending
// player (low 4 bits); then one datagram.
std::vector<NetSeed> PacketDecodeSeeds();
// Byte 0: the sending player (low 4 bits; bit 4 set: the receiver hosts);
// byte 1: the bits unused in the last byte (low 3 bits); then the message,
// its kind first.
std::vector<NetSeed> EndpointMessageSeeds();
// Byte 0: bit 0 set: the receiver hosts (else it is joining the console at
// source 0); then records {source, length, that many bytes}: the source in
// bits 0-1, bit 2 to take bytes 4-19 from what the game last sent that
// source, bit 3 to append that connection's packet tag (fuzz/udp_setup.cpp).
std::vector<NetSeed> UdpSetupSeeds();
// Byte 0: the sending player (low 4 bits); bit 4 set: guaranteed; then a
// game message, its 6-bit id first.
std::vector<NetSeed> GameMessageSeeds();

// Byte 0: the sending player (low 4 bits); byte 1: the receiving console's
// own player index (low 4 bits); byte 2: the bits unused in the last byte
// (low 3 bits); then one voice message as the voice packet scheduler writes
// it (fuzz/voice_message.cpp).
std::vector<NetSeed> VoiceMessageSeeds();

// Writes every seed of every harness below root (root/<harness>/<seed>);
// false with a message when a file cannot be written.
bool WriteNetSeeds(const std::string& root, std::string& error);
