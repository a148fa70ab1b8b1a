#pragma once
// The packet check field's CRC: the reflected CRC-32 of polynomial
// 0x04C11DB7 in its table-driven form, with the register starting at 0 and
// no final inversion (so "123456789" gives 0x2DFD2D88, not 0xCBF43926).

#include <cstddef>
#include <cstdint>

// Entry i of the 256-entry table, built on first use.
std::uint32_t NetCrcTableEntry(int i);
std::uint32_t NetCrc32(const std::uint8_t* bytes, std::size_t length);
