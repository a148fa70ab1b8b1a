#include "tnet/net_crc.h"

namespace {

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
            std::uint32_t r = Reflect(i, 8) << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entry[0][i] = Reflect(r, 32);
        }
        for (int k = 1; k < 8; ++k) {
            for (std::uint32_t i = 0; i < 256; ++i) {
                std::uint32_t prior = entry[k - 1][i];
                entry[k][i] = (prior >> 8) ^ entry[0][prior & 0xFF];
            }
        }
    }
};

const Table& GetTable() {
    static const Table table;
    return table;
}

std::uint32_t LoadLittle32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::uint32_t NetCrcTableEntry(int i) { return GetTable().entry[0][i & 0xFF]; }

std::uint32_t NetCrc32(const std::uint8_t* bytes, std::size_t length) {
    const Table& t = GetTable();
    std::uint32_t crc = 0;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint32_t lo = crc ^ LoadLittle32(bytes + i);
        std::uint32_t hi = LoadLittle32(bytes + i + 4);
        crc = t.entry[7][lo & 0xFF] ^ t.entry[6][(lo >> 8) & 0xFF] ^ t.entry[5][(lo >> 16) & 0xFF] ^
              t.entry[4][lo >> 24] ^ t.entry[3][hi & 0xFF] ^ t.entry[2][(hi >> 8) & 0xFF] ^
              t.entry[1][(hi >> 16) & 0xFF] ^ t.entry[0][hi >> 24];
    }
    for (; i < length; ++i) crc = (crc >> 8) ^ t.entry[0][(crc ^ bytes[i]) & 0xFF];
    return crc;
}
