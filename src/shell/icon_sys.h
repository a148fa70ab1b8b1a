#pragma once
// The console's save description "icon.sys" (964 bytes) and the Shift-JIS
// full-width title it holds.

#include <cstddef>
#include <cstdint>

constexpr std::size_t kIconSysSize = 964;
constexpr std::size_t kSjisTitleBytes = 64;
constexpr const char* kSaveTitle = "Tale Of Iron:Bright  Dawn";
constexpr const char* kSaveIconName = "zeb.ico";

// Converts up to 31 characters into `out` (64 bytes, cleared first), two
// bytes each, high byte first; a character outside 0x20..0x7E becomes a
// full-width space (8140).
void AsciiToSjis(std::uint8_t* out, const char* text);
// Fills the 964-byte image.
void IconSysBuild(std::uint8_t* out);
