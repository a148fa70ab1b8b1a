/*
 * Computes one CRC by up to three routes that must agree bit for bit. On x86-64, long input is
 * folded 16 bytes at a time with carry-less multiplies; what remains goes through eight tables 8
 * bytes at a time, then through one table byte by byte. The register passes from each route to the
 * next, so they can share one buffer.
 */
#include "tnet/net_crc.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Reverses the order of the low bits: Reflect(1, 8) is 0x80.
std::uint32_t Reflect(std::uint32_t value, int bits) {
    std::uint32_t out = 0;
    for (int i = 0; i < bits; ++i) {
        out = (out << 1) | (value & 1);
        value >>= 1;
    }
    return out;
}

// Table 0 is the byte-at-a-time table; table k advances a byte's effect by
// k further bytes, so eight bytes fold into the register at once.
struct Table {
    std::uint32_t entry[8][256];
    Table() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            // Works in unreflected form and turns the result round. For i = 128 the register
            // starts at 0x01000000, seven shifts bring it to 0x80000000, the eighth leaves
            // 0x04C11DB7, and reflected that is 0xEDB88320.
            std::uint32_t r = Reflect(i, 8) << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entry[0][i] = Reflect(r, 32);
        }
        for (int k = 1; k < 8; ++k) {
            for (std::uint32_t i = 0; i < 256; ++i) {
                std::uint32_t prior = entry[k - 1][i];
                // Runs the previous table's entry through one more zero byte, so each table must
                // be finished before the next.
                entry[k][i] = (prior >> 8) ^ entry[0][prior & 0xFF];
            }
        }
    }
};

const Table& GetTable() {
    static const Table table;
    return table;
}

// Builds the word from bytes, so neither alignment nor the host's byte order matters: 01 02 03 04
// gives 0x04030201.
std::uint32_t LoadLittle32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

#if defined(__x86_64__)
// The same CRC by folding with carry-less multiplies, 16 bytes a step (the
// reduction constants are powers of x modulo the polynomial, reflected):
// for a length that is a multiple of 16 and at least 64.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t FoldCrc(const std::uint8_t* buf, std::size_t len, std::uint32_t crc) {
    // k1k2 carries a lane over 64 bytes and k3k4 over 16; k5k0 and poly serve the final reduction.
    alignas(16) static const std::uint64_t k1k2[2] = {0x0154442bd4ULL, 0x01c6e41596ULL};
    alignas(16) static const std::uint64_t k3k4[2] = {0x01751997d0ULL, 0x00ccaa009eULL};
    alignas(16) static const std::uint64_t k5k0[2] = {0x0163cd6124ULL, 0x0000000000ULL};
    alignas(16) static const std::uint64_t poly[2] = {0x01db710641ULL, 0x01f7011641ULL};
    __m128i x0, x1, x2, x3, x4, x5, x6, x7, x8, y5, y6, y7, y8;
    x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
    x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
    x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
    x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
    // The starting register joins the first four bytes, just as in the table method.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    buf += 64;
    len -= 64;
    while (len >= 64) {
        // Each lane's low and high halves are multiplied separately, then combined with the data
        // 64 bytes further on. The low products come first because the high ones overwrite the
        // lanes.
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        y5 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x00));
        y6 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x10));
        y7 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x20));
        y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 0x30));
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), y5);
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), y6);
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), y7);
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), y8);
        buf += 64;
        len -= 64;
    }
    // Merges the four lanes into one, in data order, each fold moving the sum 16 bytes ahead.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);
    // Takes the blocks left over: of 112 bytes, 64 are loaded at the start and the other 48 take
    // three turns here.
    while (len >= 16) {
        x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf));
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
        buf += 16;
        len -= 16;
    }
    // Shrinks 128 bits to 64 in two steps; the mask x3 keeps the low 32 bits of each half.
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    x3 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_srli_si128(x1, 8);
    x1 = _mm_xor_si128(x1, x2);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, x3);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    // Barrett reduction: two multiplies produce the multiple of the polynomial that cancels the
    // low part, leaving the remainder in the second 32-bit word.
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_and_si128(x1, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
    x2 = _mm_and_si128(x2, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

// Asks the processor once and remembers the answer; FoldCrc would fault on one without these
// instructions.
bool CanFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}
#endif

}  // namespace

// The mask wraps the index, so 256 reads entry 0 and -1 entry 255.
std::uint32_t NetCrcTableEntry(int i) { return GetTable().entry[0][i & 0xFF]; }

std::uint32_t NetCrc32(const std::uint8_t* bytes, std::size_t length) {
    const Table& t = GetTable();
    std::uint32_t crc = 0;
    std::size_t i = 0;
#if defined(__x86_64__)
    if (length >= 64 && CanFold()) {
        // Rounds down to a multiple of 16: of 100 bytes, 96 are folded and the last 4 go through
        // the byte loop.
        i = length & ~static_cast<std::size_t>(15);
        crc = FoldCrc(bytes, i, 0);
    }
#endif
    for (; i + 8 <= length; i += 8) {
        // The register overlaps only the first four of the eight bytes.
        std::uint32_t lo = crc ^ LoadLittle32(bytes + i);
        std::uint32_t hi = LoadLittle32(bytes + i + 4);
        // The first byte has seven more after it, so it uses table 7; the last has none and uses
        // table 0.
        crc = t.entry[7][lo & 0xFF] ^ t.entry[6][(lo >> 8) & 0xFF] ^ t.entry[5][(lo >> 16) & 0xFF] ^
              t.entry[4][lo >> 24] ^ t.entry[3][hi & 0xFF] ^ t.entry[2][(hi >> 8) & 0xFF] ^
              t.entry[1][(hi >> 16) & 0xFF] ^ t.entry[0][hi >> 24];
    }
    for (; i < length; ++i) crc = (crc >> 8) ^ t.entry[0][(crc ^ bytes[i]) & 0xFF];
    return crc;
}
