#pragma once
// What the parts of the matchmaking kit share: where the matchmaking
// service is, the kit's clock, its memory hooks and the proof of the
// secret key that its requests carry.

#include "platform/netstack/udp_socket.h"

#include <cstddef>
#include <cstdint>

// The service's address; port 0: none set (internet reporting, lists,
// negotiation and the availability check then fail; LAN play works).
void MmSetServiceAddress(const sUdpAddress& address);
const sUdpAddress& MmServiceAddress();
bool MmHasService();
bool MmIsServiceAddress(const sUdpAddress& from);
// "HOST:PORT" with a dotted address or "localhost"; false for anything else.
bool MmParseHostPort(const char* text, sUdpAddress& out);
// "a.b.c.d[:port]"; false for anything else (the port stays 0 without one).
bool MmParseAddress(const char* text, sUdpAddress& out);

// Milliseconds of the kernel stand-in's clock.
std::uint32_t MmNowMs();

// The kit allocates only through these (the game installs its arena's).
using MmAllocHook = void* (*)(std::size_t bytes);
using MmFreeHook = void (*)(void* block);
void MmSetMemoryHooks(MmAllocHook alloc, MmFreeHook release);
bool MmHasMemoryHooks();
void* MmAlloc(std::size_t bytes);
void MmFree(void* block);

// The key of the tags that prove a request was made with the secret key:
// a hash of the key and the game name, so the key itself never travels.
struct sMmProofKey {
    std::uint8_t bytes[16] = {};
    bool valid = false;
};
sMmProofKey MmMakeProofKey(const char* gameName, const char* secretKey);
// The tag of a message's bytes under the proof key.
std::uint64_t MmProofTag(const sMmProofKey& key, const std::uint8_t* bytes, std::uint32_t length);

// Copies at most capacity - 1 bytes and terminates.
void MmCopyText(char* to, std::size_t capacity, const char* from);
