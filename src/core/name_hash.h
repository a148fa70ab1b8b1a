#pragma once
// The two name hashes: FNV-1 over a name in upper case (32 bits), and the
// 64-bit key of a pack-file path. Both upper-case as they go, so names of
// any length hash without a copy.

#include <cstdint>

constexpr std::uint32_t kFnv1Basis32 = 0x811C9DC5;
// The pack file's basis (the 64-bit FNV basis with its halves swapped).
constexpr std::uint64_t kPackKeyBasis = 0x84222325CBF29CE4ull;

std::uint32_t Fnv1Hash32(const char* name, std::uint32_t basis = kFnv1Basis32);

// Stops at the first ';' (the version suffix); '/' counts as '\'.
std::uint64_t PackNameKey(const char* path, std::uint64_t basis = kPackKeyBasis);
