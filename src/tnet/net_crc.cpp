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

struct Table {
    std::uint32_t entry[256];
    Table() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = Reflect(i, 8) << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            entry[i] = Reflect(r, 32);
        }
    }
};

const Table& GetTable() {
    static const Table table;
    return table;
}

}  // namespace

std::uint32_t NetCrcTableEntry(int i) { return GetTable().entry[i & 0xFF]; }

std::uint32_t NetCrc32(const std::uint8_t* bytes, std::size_t length) {
    const Table& t = GetTable();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ t.entry[(crc ^ bytes[i]) & 0xFF];
    return crc;
}
