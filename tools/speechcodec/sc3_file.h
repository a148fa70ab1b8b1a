#pragma once
// .sc3 files: speech codec frames as the tool writes them. A 12-byte
// header (magic "SC3F", u16 version 1, u16 0, u32 frame count, all
// little-endian) and the frames, 8 bytes each, nothing after them.

#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint16_t kSc3Version = 1;
constexpr std::size_t kSc3HeaderSize = 12;

// frames receives count x 8 bytes.
bool Sc3Parse(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& frames, std::string& error);
std::vector<std::uint8_t> Sc3Build(const std::vector<std::uint8_t>& frames);
