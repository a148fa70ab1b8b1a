/*
 * Turns table texts into byte strings and fills in their arguments. The LocTextFormat functions
 * look up a key with LocText and pass the result through Substitute, so a key without a text
 * serves as the format itself.
 */
#include "core/loc_text.h"

#include <cstring>

namespace {

const char* OrEmpty(const char* s) { return s ? s : ""; }

// Copies the format (cut at its longest), putting the arguments where
// "%1" and "%2" stand; the text is cut at its longest.
void Substitute(std::string& out, const char* format, const char* first, const char* second) {
    // Cleared first, so neither the format nor an argument may point into out.
    out.clear();
    format = OrEmpty(format);
    std::size_t n = strnlen(format, kLocFormatChars);
    for (std::size_t i = 0; i < n && out.size() < kLocTextChars; ++i) {
        char c = format[i];
        if (c == '%' && i + 1 < n) {
            // Only "%1" and "%2" with an argument are replaced: "%1 of %2" with "3" and "5" gives
            // "3 of 5". LocFormat1 has no second argument, so "%2" stays as it stands, as does a
            // "%" at the end.
            const char* argument = format[i + 1] == '1' ? first : format[i + 1] == '2' ? second : nullptr;
            if (argument) {
                // The loop condition leaves room for at least one character here. The argument
                // goes straight to out and is not scanned again, so a "%1" inside it is not
                // replaced.
                out.append(argument, strnlen(argument, kLocTextChars - out.size()));
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
}

}  // namespace

std::string LocGetText(int group, const char* key) {
    if (!key || !*key) return std::string();
    const std::uint16_t* text = LocFind(group, key);
    if (!text) return std::string(key);
    std::string out;
    for (std::size_t i = 0; text[i] && i < kLocTextChars; ++i) out.push_back(static_cast<char>(text[i] & 0xFF));
    return out;
}

std::string LocText(const char* key, int group) { return LocGetText(group, key); }

std::string LocTextFormat1(const char* key, const char* argument, int group) {
    std::string out;
    // The format limit is the shorter one: a looked-up text of 300 characters loses its last 45
    // before the arguments go in.
    LocFormat1(out, LocText(key, group).c_str(), argument);
    return out;
}

std::string LocTextFormat2(const char* key, const char* first, const char* second, int group) {
    std::string out;
    LocFormat2(out, LocText(key, group).c_str(), first, second);
    return out;
}

void LocFormat1(std::string& out, const char* format, const char* argument) {
    Substitute(out, format, OrEmpty(argument), nullptr);
}

void LocFormat2(std::string& out, const char* format, const char* first, const char* second) {
    Substitute(out, format, OrEmpty(first), OrEmpty(second));
}

const std::string& NewlineString() {
    static const std::string s = "\n";
    return s;
}
const std::string& DotString() {
    static const std::string s = ".";
    return s;
}
const std::string& PercentString() {
    static const std::string s = "%";
    return s;
}
const std::string& SlashString() {
    static const std::string s = "/";
    return s;
}
const std::string& EllipsisString() {
    static const std::string s = "...";
    return s;
}
