/*
 * Formats integers, measures and narrows 16-bit strings, and wraps std::string edits so that a
 * position past the end is tolerated instead of throwing.
 */
#include "core/text_format.h"

#include <cstring>

// Digits come out lowest first and are then reversed in place: -120 is written as 0, 2, 1, - and
// turned round. The longest result, -2147483648, takes 11 characters and the terminator, hence the
// 12 bytes.
char* IntToDecimal(int value, char* buffer) {
    // Work in unsigned so the most negative value has its digits too.
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    int n = 0;
    // The body runs before the test so that 0 still yields one digit.
    do {
        buffer[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) buffer[n++] = '-';
    buffer[n] = '\0';
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        char t = buffer[i];
        buffer[i] = buffer[j];
        buffer[j] = t;
    }
    return buffer;
}

int WideStrLen(const std::uint16_t* text) {
    int n = 0;
    while (text[n]) ++n;
    return n;
}

// out needs room for WideStrLen(text) + 1 bytes.
void WideToNarrow(char* out, const std::uint16_t* text) {
    while (*text) *out++ = static_cast<char>(*text++ & 0xFF);
    *out = '\0';
}

void StrInsert(std::string& s, std::size_t position, const char* text) {
    if (position > s.size()) position = s.size();
    s.insert(position, text ? text : "");
}

void StrAppendChar(std::string& s, std::size_t position, char c) {
    if (position > s.size()) position = s.size();
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(position), c);
}

void StrErase(std::string& s, std::size_t position, std::size_t count) {
    // std::string::erase throws for a position beyond the size; a count that is too large is cut
    // to what remains.
    if (position >= s.size()) return;
    s.erase(position, count);
}

void StrAssignEmpty(std::string& s) { s.clear(); }

void StrAppend(std::string& s, const std::string& other) { s += other; }

void StrAppendInt(std::string& s, int value) {
    char buffer[12];
    s += IntToDecimal(value, buffer);
}

std::string& StrAppendIntOp(std::string& s, int value) {
    StrAppendInt(s, value);
    return s;
}

// Only the pointer is stored, so text must outlive key.
void StrKeyCopy(const char*& key, const char* text) { key = text; }
void StrKeySet(const char*& key, const char* text) { key = text; }

bool StrEquals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool StrGreater(const char* a, const char* b) { return std::strcmp(a, b) > 0; }
