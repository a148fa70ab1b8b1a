#pragma once
// Localised texts by key, and the two format services. A translated text is
// never a format string: "%1" and "%2" are replaced here and every other
// character is copied as it stands.

#include "core/loc_tables.h"

#include <string>

// Longest format taken and longest text made, in characters.
constexpr std::size_t kLocFormatChars = 255;
constexpr std::size_t kLocTextChars = 1023;

// Empty for an empty key; the key itself when no table has it; otherwise
// its text with each 16-bit unit cut to its low byte.
std::string LocGetText(int group, const char* key);
std::string LocText(const char* key, int group = eLocGroupGlobal);
std::string LocTextFormat1(const char* key, const char* argument, int group = eLocGroupGlobal);
std::string LocTextFormat2(const char* key, const char* first, const char* second, int group = eLocGroupGlobal);

// "%1" shows the argument.
void LocFormat1(std::string& out, const char* format, const char* argument);
// "%1" shows the first argument and "%2" the second, in whatever order they stand.
void LocFormat2(std::string& out, const char* format, const char* first, const char* second);

// Shared constant texts the pages build with.
const std::string& NewlineString();
const std::string& DotString();
const std::string& PercentString();
const std::string& SlashString();
const std::string& EllipsisString();
