#pragma once
// Small text routines of the shared library: integer to decimal, 16-bit
// strings, and the string operations the text fields and message builders use.

#include <cstdint>
#include <string>

// Writes value in decimal, NUL-terminated, into buffer (at least 12 bytes).
char* IntToDecimal(int value, char* buffer);
int WideStrLen(const std::uint16_t* text);
// Copies the low byte of each unit up to the terminator, then a terminator.
void WideToNarrow(char* out, const std::uint16_t* text);

void StrInsert(std::string& s, std::size_t position, const char* text);
void StrAppendChar(std::string& s, std::size_t position, char c);
void StrErase(std::string& s, std::size_t position, std::size_t count);
void StrAssignEmpty(std::string& s);
void StrAppend(std::string& s, const std::string& other);
void StrAppendInt(std::string& s, int value);
std::string& StrAppendIntOp(std::string& s, int value);
void StrKeyCopy(const char*& key, const char* text);
void StrKeySet(const char*& key, const char* text);
bool StrEquals(const char* a, const char* b);
bool StrGreater(const char* a, const char* b);
