/*
 * Keeps a private copy of a string in the current language, split in place into up to three parts.
 * Read requests the strings of the known languages, but only the current one gets the callback
 * that leads to SetText. The getters return a part as it is or with a number filled into the
 * caller's buffer.
 */
#include "god/god_text.h"

#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "god/god_database.h"
#include "god/god_ref_entry.h"
#include "god/god_string.h"

#include <cstdio>
#include <cstring>

int GodText::LanguageOfKind(unsigned kind) {
    // Indexed by kind: kind 1 gives 14 and kind 4 gives 1. Kind 0 and kinds above 15 give -1,
    // which Read skips.
    static constexpr int kLanguages[kGodTextLanguages + 1] = {-1, 14, 10, 11, 1, 13, 12, 4, 3, 6, 8, 0, 2, 5, 7, 9};
    return kind <= static_cast<unsigned>(kGodTextLanguages) ? kLanguages[kind] : -1;
}

int GodText::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kGodTextLanguages];
    GodReadRefEntries(stream, header.BodyLength(), entries, kGodTextLanguages);
    int current = GetLanguage();
    for (const GodRefEntry& e : entries) {
        int language = LanguageOfKind(e.Kind());
        if (language < 0) continue;
        if (language == current) {
            GodAssetRequest(e.id, GodString::kType, GodTextStringArrived, this, nullptr);
        } else {
            GodAssetRequest(e.id, GodString::kType, nullptr, nullptr, nullptr);
        }
    }
    return 1;
}

void GodText::Release() {
    MemFree(text);
    // The second and third parts point into the same block as the text, so they are cleared with
    // it and not freed themselves.
    text = second = third = nullptr;
}

void GodText::SetText(const char* source) {
    // The old text is freed before the source is read, so the source must not point into it.
    Release();
    if (!source) return;
    std::size_t length = std::strlen(source);
    text = static_cast<char*>(MemAlloc(length + 1));
    if (!text) return;
    std::memcpy(text, source, length + 1);
    // The '}' has to be cut first. A{B}C becomes A{B and C, then A and B; cutting at '{' first
    // would end the string there and hide the '}' from the search.
    if (char* close = std::strchr(text, '}')) {
        *close = '\0';
        third = close + 1;
    }
    if (char* open = std::strchr(text, '{')) {
        *open = '\0';
        second = open + 1;
    }
}

namespace {

// The text copied into the buffer (cut to its size) with its first '#'
// replaced by the number; the text itself without a buffer.
const char* WithNumber(const char* source, char* buffer, std::size_t size, int number) {
    if (!buffer || size == 0) return source;
    const char* hash = std::strchr(source, '#');
    if (!hash) {
        std::snprintf(buffer, size, "%s", source);
        return buffer;
    }
    std::size_t prefix = static_cast<std::size_t>(hash - source);
    // Leaves room for the terminator: with size 4 and abcdef#, the prefix shrinks from 6 to 3 and
    // the result is abc.
    if (prefix >= size) prefix = size - 1;
    std::memcpy(buffer, source, prefix);
    buffer[prefix] = '\0';
    // Only the first '#' is replaced: "# of #" with 5 gives "5 of #".
    std::snprintf(buffer + prefix, size - prefix, "%d%s", number, hash + 1);
    return buffer;
}

}  // namespace

const char* GodText::GetText(char* buffer, std::size_t size, int number) const {
    if (!text) return kMissing;
    return WithNumber(text, buffer, size, number);
}

const char* GodText::GetText2(char* buffer, std::size_t size, int number) const {
    return second ? WithNumber(second, buffer, size, number) : nullptr;
}

const char* GodText::GetText3(char* buffer, std::size_t size, int number) const {
    return third ? WithNumber(third, buffer, size, number) : nullptr;
}

int GodTextStringArrived(GodAsset* record, void* user1, void*) {
    GodString* s = GodAsString(record);
    auto* text = static_cast<GodText*>(user1);
    if (s && text) text->SetText(s->text);
    return 1;
}
