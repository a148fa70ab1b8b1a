/*
 * Holds the state and helpers the matchmaking code shares: the service address, the allocation
 * hooks, address parsing, the millisecond clock and the proof key. The address and hooks are plain
 * globals that start unset, and the functions using them then report no service or return null.
 * The parsers fill a local address and copy it out only on success. MmMakeProofKey derives the key
 * that MmProofTag later applies to message bytes.
 */
#include "platform/matchmaking/mm_kit.h"

#include "platform/kernel/clock_source.h"
#include "platform/netstack/sip_hash.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

sUdpAddress g_service;
MmAllocHook g_alloc = nullptr;
MmFreeHook g_free = nullptr;

bool ParseDotted(const char* text, std::size_t length, std::uint8_t out[4]) {
    int part = 0;
    unsigned value = 0;
    int digits = 0;
    for (std::size_t i = 0; i <= length; ++i) {
        char c = i < length ? text[i] : '.';
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<unsigned>(c - '0');
            if (++digits > 3 || value > 255) return false;
        } else if (c == '.') {
            if (!digits || part > 3) return false;
            out[part++] = static_cast<std::uint8_t>(value);
            value = 0;
            digits = 0;
        } else {
            return false;
        }
    }
    return part == 4;
}

bool ParsePort(const char* text, std::uint16_t& out) {
    if (!*text) return false;
    unsigned value = 0;
    for (const char* p = text; *p; ++p) {
        // Five digits at most keep value to 99999, so the range check below sees the true number.
        if (*p < '0' || *p > '9' || p - text >= 5) return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    if (value > 65535) return false;
    out = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

void MmSetServiceAddress(const sUdpAddress& address) { g_service = address; }
const sUdpAddress& MmServiceAddress() { return g_service; }
bool MmHasService() { return g_service.port != 0; }
// Without the MmHasService test, an address equal to the unset g_service would count as the
// service.
bool MmIsServiceAddress(const sUdpAddress& from) { return MmHasService() && from == g_service; }

bool MmParseAddress(const char* text, sUdpAddress& out) {
    if (!text) return false;
    const char* colon = std::strchr(text, ':');
    std::size_t length = colon ? static_cast<std::size_t>(colon - text) : std::strlen(text);
    sUdpAddress a;
    if (!ParseDotted(text, length, a.address)) return false;
    if (colon && !ParsePort(colon + 1, a.port)) return false;
    out = a;
    return true;
}

bool MmParseHostPort(const char* text, sUdpAddress& out) {
    if (!text) return false;
    const char* colon = std::strchr(text, ':');
    if (!colon) return false;
    sUdpAddress a;
    std::size_t length = static_cast<std::size_t>(colon - text);
    // The length test makes the name match exactly, so "localhost2:80" goes on to ParseDotted and
    // fails there.
    if (length == 9 && std::strncmp(text, "localhost", 9) == 0) {
        a.address[0] = 127;
        a.address[3] = 1;
    } else if (!ParseDotted(text, length, a.address)) {
        return false;
    }
    // Port 0 is refused because MmHasService takes it to mean that no service is set.
    if (!ParsePort(colon + 1, a.port) || a.port == 0) return false;
    out = a;
    return true;
}

// The count is cut to 32 bits and can wrap to 0, so measure elapsed time as an unsigned
// difference.
std::uint32_t MmNowMs() { return static_cast<std::uint32_t>(ClockSourceNow() / (kBusClockHz / 1000)); }

// Blocks still held when the hooks change are later passed to the new release hook.
void MmSetMemoryHooks(MmAllocHook alloc, MmFreeHook release) {
    g_alloc = alloc;
    g_free = release;
}

bool MmHasMemoryHooks() { return g_alloc && g_free; }

void* MmAlloc(std::size_t bytes) { return g_alloc ? g_alloc(bytes) : nullptr; }

void MmFree(void* block) {
    if (block && g_free) g_free(block);
}

sMmProofKey MmMakeProofKey(const char* gameName, const char* secretKey) {
    sMmProofKey key;
    if (!gameName || !secretKey || !*gameName || !*secretKey) return key;
    std::uint8_t text[128] = {};
    int n = std::snprintf(reinterpret_cast<char*>(text), sizeof text, "mm proof/%s/%s", gameName, secretKey);
    // snprintf returns the length it needed, so a text that would be cut gives an invalid key and
    // not the hash of a shortened one. The longest checked names need 9 + 32 + 1 + 12 = 54 bytes.
    if (n <= 0 || n >= static_cast<int>(sizeof text)) return key;
    const std::uint8_t zero[kSipHashKeyBytes] = {};
    std::uint64_t a = SipHash24(zero, text, static_cast<std::size_t>(n));
    // Changing the first letter gives a second, different input, whose hash fills the other eight
    // bytes of the key.
    text[0] = 'M';
    std::uint64_t b = SipHash24(zero, text, static_cast<std::size_t>(n));
    std::memcpy(key.bytes, &a, 8);
    std::memcpy(key.bytes + 8, &b, 8);
    std::memset(text, 0, sizeof text);
    key.valid = true;
    return key;
}

// The key's bytes are used without a look at key.valid, so the caller has to check that first.
std::uint64_t MmProofTag(const sMmProofKey& key, const std::uint8_t* bytes, std::uint32_t length) {
    return SipHash24(key.bytes, bytes, length);
}

void MmCopyText(char* to, std::size_t capacity, const char* from) {
    if (!to || capacity == 0) return;
    std::size_t i = 0;
    // A null source gives an empty string.
    for (; from && from[i] && i + 1 < capacity; ++i) to[i] = from[i];
    to[i] = 0;
}
