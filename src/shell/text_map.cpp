/*
 * Turns comma-separated text files into the texts the program shows, in two ways that share the
 * column choice. TextMapLoad reads a file and hands its bytes to TextMapLoadImage, which runs Scan
 * twice: once to learn how many bytes the column needs, once to copy the texts into one block and
 * point the table's slots into it. The slots refer to that block from then on, so it has to
 * outlive them or they have to be emptied first with TextMapClearSlots. TextMapApplyToStrings
 * keeps no block: it walks the raw rows with RowStep and relabels objects as it goes.
 */
#include "shell/text_map.h"

#include "core/debug_printf.h"
#include "core/heap_layer.h"
#include "core/pack_file.h"
#include "core/settings_record.h"
#include "framework/level_load.h"
#include "platform/rw/rt2d_object_string.h"
#include "platform/rw/rw_file_functions.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// Static storage, not part of a loaded block: a slot that holds it stays valid when the block is
// freed.
const char kNoTranslation[] = "No Translation";

namespace {

// Both limits leave out the terminating zero, so the buffers are one larger. A table tag of 32
// characters or more can never match, since the file's tag is cut to 31 before the comparison.
constexpr std::size_t kTagMax = 31;
constexpr std::size_t kLabelMax = 1023;

// One pass over the rows: the first counts the texts' bytes, the second
// copies them into the block and fills the slots.
struct Pass {
    const TextMapEntry* table = nullptr;
    char* block = nullptr;  // none in the counting pass
    // The size needed in the counting pass, the write offset in the copying pass. It must grow
    // alike in both, or the block would not fit the texts.
    std::size_t used = 0;
};

// Walks the rows after the header; false when a quote is still open at the
// end of the file.
bool Scan(const char* name, const char* data, std::size_t size, int column, Pass& pass) {
    std::size_t at = 0;
    // The header row.
    while (at < size && data[at] != '\n') ++at;
    // A file that is empty or holds just a header passes with no rows and used at 0.
    if (at < size) ++at;
    while (at < size) {
        // The tag: up to the first comma or line feed.
        const std::size_t tagStart = at;
        while (at < size && data[at] != ',' && data[at] != '\n') ++at;
        const std::size_t tagLength = at - tagStart;
        if (at >= size) break;  // a last row without a column
        if (data[at] == '\n') {
            ++at;
            continue;
        }
        ++at;  // the comma
        // Over the columns before the wanted one.
        bool quoted = false;
        // A break leaves just the column loop, so this flag carries the decision to drop the row
        // out to the row loop.
        bool shortRow = false;
        // Skips as many commas as the column number: column 0 starts right behind the tag's comma,
        // while column 3 of "TAG,a,b,c,d" passes a, b and c and starts at d.
        for (int skipped = 0; skipped < column;) {
            if (at >= size) {
                if (quoted) return false;
                shortRow = true;
                break;
            }
            const char c = data[at];
            // The pair is stepped over whole so that an escaped quote does not switch quoting and
            // turn later commas into text.
            if (c == '\\' && at + 1 < size && data[at + 1] == '"') {
                at += 2;
                continue;
            }
            ++at;
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && c == ',') {
                ++skipped;
            } else if (!quoted && c == '\n') {
                shortRow = true;
                break;
            }
        }
        // The line feed is already consumed here, so the next round starts on a fresh row. A
        // dropped row adds no bytes and leaves its tag's slot alone.
        if (shortRow) continue;
        // The field: quotes drop out, \" is a quote, a comma or line feed
        // outside quotes ends it; it may end the file.
        const std::size_t textStart = pass.used;
        quoted = false;
        while (at < size) {
            const char c = data[at];
            if (c == '\\' && at + 1 < size && data[at + 1] == '"') {
                if (pass.block) pass.block[pass.used] = '"';
                ++pass.used;
                at += 2;
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
                ++at;
                continue;
            }
            // Stays on the comma or line feed without consuming it; the skip to the next row below
            // needs to see that line feed to know where this row stops.
            if (!quoted && (c == ',' || c == '\n')) break;
            if (pass.block) pass.block[pass.used] = c;
            ++pass.used;
            ++at;
        }
        if (quoted) return false;
        if (pass.block) pass.block[pass.used] = '\0';
        // The terminating zero counts too. The field "a,\"b" with its outer quotes gives the four
        // characters a,"b and takes 5 bytes. An empty field still takes 1 and yields an empty
        // text, not a missing one.
        ++pass.used;
        if (pass.block) {
            char tag[kTagMax + 1];
            const std::size_t n = tagLength < kTagMax ? tagLength : kTagMax;
            std::memcpy(tag, data + tagStart, n);
            tag[n] = '\0';
            if (tagLength > kTagMax) {
                DebugPrintf("ERROR: tag \"%s[...]\" was too long and thus truncated, which might cause it to be "
                            "assigned incorrectly or a match for it cannot be found at all",
                            tag);
            }
            // The search stops at the first entry with this tag, so a second table entry of the
            // same name is not filled. When the file repeats a tag, the later row wins; the
            // earlier text stays in the block without a slot.
            const TextMapEntry* e = pass.table;
            while (e->tag && std::strcmp(e->tag, tag) != 0) ++e;
            if (e->tag) {
                *e->slot = pass.block + textStart;
            } else {
                DebugPrintf("Localized string corresponding to tag \"%s\" is unused", tag);
            }
        }
        // On to the next row: quotes and backslash pairs keep it going.
        quoted = false;
        while (at < size) {
            const char c = data[at];
            // Unlike in the field, a backslash here takes any character along, so one before a
            // line feed joins the next line to this row.
            if (c == '\\' && at + 1 < size) {
                at += 2;
                continue;
            }
            ++at;
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && c == '\n') {
                break;
            }
        }
        // Without this check an unclosed quote in a later column would swallow the remaining rows
        // unnoticed.
        if (quoted && at >= size) return false;
    }
    (void)name;
    return true;
}

// Returns -1 when the size cannot be found or exceeds an int. A packed file's size comes from its
// slot; a zero there falls through to seeking, which moves to the end and back so that reading
// starts at the first byte.
int FileSizeOf(RwFileFunctions* fs, RwFileHandle file) {
    if (const std::uint32_t packed = PackSlotFileSize(file)) return static_cast<int>(packed);
    if (!fs->rwfseek || !fs->rwftell) return -1;
    if (fs->rwfseek(file, 0, SEEK_END) != 0) return -1;
    const long end = fs->rwftell(file);
    fs->rwfseek(file, 0, SEEK_SET);
    return end < 0 || end > 0x7FFFFFFF ? -1 : static_cast<int>(end);
}

// Reads the file at path (through the level path rules) whole into a block
// of the heap layer; none, with the loader's message, when it cannot.
char* ReadWhole(const char* path, std::size_t* size, char* name, std::size_t nameSize) {
    BuildLevelPath(name, nameSize, path);
    RwFileFunctions* fs = RwOsGetFileInterface();
    if (!fs || !fs->rwfopen || !fs->rwfread || !fs->rwfclose) {
        DebugPrintf("Failed to get OS file interface.");
        return nullptr;
    }
    RwFileHandle file = fs->rwfopen(name, "r");
    if (!file) {
        DebugPrintf("Failed to open text map for reading. Bailing out!");
        return nullptr;
    }
    const int bytes = FileSizeOf(fs, file);
    // An empty file still gets one byte, so that a null image means failure alone. The caller owns
    // the block and frees it with MemFree.
    char* image = bytes >= 0 ? static_cast<char*>(MemAlloc(bytes > 0 ? static_cast<std::size_t>(bytes) : 1)) : nullptr;
    if (!image) {
        DebugPrintf("ERROR: Unable to allocate %d bytes for message strings file", bytes);
        fs->rwfclose(file);
        return nullptr;
    }
    const bool read = fs->rwfread(image, 1, static_cast<std::size_t>(bytes), file) == static_cast<std::size_t>(bytes);
    fs->rwfclose(file);
    if (!read) {
        DebugPrintf("Failed to open text map for reading. Bailing out!");
        MemFree(image);
        return nullptr;
    }
    *size = static_cast<std::size_t>(bytes);
    return image;
}

// Steps over one character of a row; quotes switch quoting and a backslash
// takes the character after it along. False at a line feed outside quotes
// (the row's end, stepped over) or at a comma outside quotes (not stepped
// over when stopAtComma).
bool RowStep(const char* data, std::size_t size, std::size_t& at, bool& quoted, bool stopAtComma) {
    const char c = data[at];
    if (c == '\\' && at + 1 < size) {
        at += 2;
        return true;
    }
    if (c == '"') quoted = !quoted;
    // The position stays on the comma, whereas a line feed is stepped over before false is
    // returned. Callers that must tell the two apart test for the comma before they call.
    if (!quoted && c == ',' && stopAtComma) return false;
    ++at;
    return quoted || c != '\n';
}

}  // namespace

// The result doubles as the number of commas to skip behind the tag's own.
int TextMapColumn(int language) {
    switch (language) {
        case 1: return 1;
        case 2: return 2;
        case 5: return 3;
        case 6: return 4;
        default: return 0;
    }
}

// Accepts a null table. It frees nothing; the block remains the caller's to release.
void TextMapClearSlots(const TextMapEntry* table) {
    for (const TextMapEntry* e = table; e && e->tag; ++e) *e->slot = nullptr;
}

char* TextMapLoadImage(const char* name, const char* image, std::size_t size, const TextMapEntry* table,
                       char* textBlock, std::size_t textCapacity, bool allocate) {
    // Slots this load does not reach keep what an earlier load gave them.
    const int column = TextMapColumn(GetLanguage());
    Pass count;
    count.table = table;
    // The counting pass writes neither texts nor slots, so a badly quoted file is refused here
    // with the table untouched.
    if (!Scan(name, image, size, column, count)) {
        DebugPrintf("ERROR: Message strings file \"%s\" incorrectly delimited -- check for missing quotes or invalid "
                    "use of escape character (\\\\)",
                    name);
        return nullptr;
    }
    char* block = textBlock;
    if (allocate) {
        // At least one byte is asked for, so that a file without texts still returns a block and
        // not the null that means failure.
        block = static_cast<char*>(MemAlloc(count.used > 0 ? count.used : 1));
        if (!block) {
            DebugPrintf("ERROR: Unable to allocate %d bytes localized message strings", static_cast<int>(count.used));
            return nullptr;
        }
    } else if (!block || count.used > textCapacity) {
        DebugPrintf("ERROR: Unable to allocate %d bytes localized message strings", static_cast<int>(count.used));
        return nullptr;
    }
    Pass copy;
    copy.table = table;
    copy.block = block;
    // Both passes run the same code over the same bytes and must end at the same count; a
    // difference means that the texts cannot be relied on.
    if (!Scan(name, image, size, column, copy) || copy.used != count.used) {
        DebugPrintf("ERROR: %d bytes were allocated for localized strings and %d bytes were used, for some reason "
                    "the parser didn't read the CSV file correctly...",
                    static_cast<int>(count.used), static_cast<int>(copy.used));
        // No slot may point into the block that goes; the others keep theirs.
        for (const TextMapEntry* e = table; e->tag; ++e) {
            // Compared as integers because ordering pointers into unrelated blocks has no defined
            // result. A null slot lies below start and is passed over.
            const auto at = reinterpret_cast<std::uintptr_t>(*e->slot);
            const auto start = reinterpret_cast<std::uintptr_t>(block);
            if (at >= start && at - start < count.used) *e->slot = nullptr;
        }
        if (allocate) MemFree(block);
        return nullptr;
    }
    for (const TextMapEntry* e = table; e->tag; ++e) {
        // Runs after the copy, so a null slot means that neither this load nor an earlier one
        // filled it. Once it holds the placeholder it counts as filled: a later load replaces it
        // if it has the tag, but does not report it again.
        if (*e->slot) continue;
        *e->slot = kNoTranslation;
        DebugPrintf("ERROR: No localized string found in file \"%s\" for tag \"%s\"", name, e->tag);
    }
    return block;
}

char* TextMapLoad(const char* path, const TextMapEntry* table, void* buffer, std::size_t bufferSize) {
    char name[512];
    BuildLevelPath(name, sizeof name, path);
    RwFileFunctions* fs = RwOsGetFileInterface();
    if (!fs || !fs->rwfopen || !fs->rwfread || !fs->rwfclose) {
        DebugPrintf("Failed to get OS file interface.");
        return nullptr;
    }
    RwFileHandle file = fs->rwfopen(name, "r");
    if (!file) {
        DebugPrintf("Failed to open text map for reading. Bailing out!");
        return nullptr;
    }
    const int size = FileSizeOf(fs, file);
    char* image = nullptr;
    if (size >= 0 && buffer) {
        // A file larger than the buffer leaves image null and takes the failure path below; there
        // is no fallback to the heap.
        if (static_cast<std::size_t>(size) <= bufferSize) image = static_cast<char*>(buffer);
    } else if (size >= 0) {
        image = static_cast<char*>(MemAlloc(size > 0 ? static_cast<std::size_t>(size) : 1));
    }
    if (!image) {
        DebugPrintf("ERROR: Unable to allocate %d bytes for message strings file", size);
        fs->rwfclose(file);
        return nullptr;
    }
    const bool read = fs->rwfread(image, 1, static_cast<std::size_t>(size), file) == static_cast<std::size_t>(size);
    fs->rwfclose(file);
    char* block = nullptr;
    if (!read) {
        DebugPrintf("Failed to open text map for reading. Bailing out!");
    } else if (buffer) {
        // The texts get what the image leaves over: with a 1000-byte buffer and a 600-byte file
        // they start at offset 600 and may take 400 bytes. The returned pointer then lies inside
        // the caller's buffer and must not go to MemFree.
        block = TextMapLoadImage(name, image, static_cast<std::size_t>(size), table, image + size,
                                 bufferSize - static_cast<std::size_t>(size), false);
    } else {
        block = TextMapLoadImage(name, image, static_cast<std::size_t>(size), table, nullptr, 0, true);
    }
    // The image can go even after success, because the slots point at copies in the text block.
    if (!buffer) MemFree(image);
    return block;
}

// Null text or name counts as empty, and size 0 writes nothing. The inserted name is not searched
// again, so a "%name%" inside it stays as it is.
void TextMapFillName(char* out, std::size_t size, const char* text, const char* name) {
    if (size == 0) return;
    static constexpr char kPlaceholder[] = "%name%";
    constexpr std::size_t kPlaceholderLength = sizeof kPlaceholder - 1;
    std::size_t n = 0;
    auto put = [&](char c) {
        // Keeps one byte for the terminating zero. With size 8, "Hi %name%!" and "Anna" give "Hi
        // Anna": seven characters fit and the exclamation mark is dropped.
        if (n + 1 < size) out[n++] = c;
    };
    for (const char* p = text ? text : ""; *p;) {
        if (std::strncmp(p, kPlaceholder, kPlaceholderLength) == 0) {
            for (const char* q = name ? name : ""; *q; ++q) put(*q);
            p += kPlaceholderLength;
        } else {
            put(*p++);
        }
    }
    out[n] = '\0';
}

// Rows apply in file order, each compared with what the objects show at that moment. A null
// objects array changes nothing and still returns 1 if the file could be read.
int TextMapApplyToStrings(Rt2dObject** objects, int count, const char* path) {
    char name[512];
    std::size_t size = 0;
    char* data = ReadWhole(path, &size, name, sizeof name);
    if (!data) return 0;
    const int column = TextMapColumn(GetLanguage());
    std::size_t at = 0;
    while (at < size && data[at] != '\n') ++at;  // the header row
    if (at < size) ++at;
    while (at < size) {
        const std::size_t tagStart = at;
        while (at < size && data[at] != ',' && data[at] != '\n') ++at;
        char tag[kTagMax + 1];
        const std::size_t tagLength = at - tagStart < kTagMax ? at - tagStart : kTagMax;
        std::memcpy(tag, data + tagStart, tagLength);
        tag[tagLength] = '\0';
        if (at >= size) break;
        if (data[at++] == '\n') continue;  // no column at all
        // Over the columns before the wanted one; a row that ends first is skipped.
        bool quoted = false;
        bool inRow = true;
        for (int skipped = 0; skipped < column && inRow && at < size;) {
            // Commas are taken here before RowStep sees them, so a false from RowStep in this loop
            // can only mean the end of the row.
            if (!quoted && data[at] == ',') {
                ++at;
                ++skipped;
                continue;
            }
            inRow = RowStep(data, size, at, quoted, true);
        }
        // A field that would start at the very end of the file is skipped, whereas Scan would give
        // it an empty text.
        if (!inRow || at >= size) continue;
        // The field as it stands in the file, to a comma or the row's end.
        const std::size_t fieldStart = at;
        std::size_t fieldEnd = at;
        bool rowEnded = false;
        while (at < size) {
            // Set before the step so that a closing line feed stays out of the label, and again
            // after it so that a field ending with the file keeps its last character.
            fieldEnd = at;
            if (!quoted && data[at] == ',') break;
            if (!RowStep(data, size, at, quoted, true)) {
                rowEnded = true;
                break;
            }
            fieldEnd = at;
        }
        char label[kLabelMax + 1];
        const std::size_t labelLength = fieldEnd - fieldStart < kLabelMax ? fieldEnd - fieldStart : kLabelMax;
        std::memcpy(label, data + fieldStart, labelLength);
        label[labelLength] = '\0';
        // No break on a match: several objects may show the same tag, and each gets the label.
        for (int i = 0; i < count; ++i) {
            const char* shown = objects ? Rt2dObjectStringGetString(objects[i]) : nullptr;
            if (shown && std::strcmp(shown, tag) == 0) Rt2dObjectStringSetString(objects[i], label);
        }
        // On to the next row.
        while (!rowEnded && at < size && RowStep(data, size, at, quoted, false)) {
        }
    }
    MemFree(data);
    for (int i = 0; i < count && objects; ++i) {
        const char* shown = Rt2dObjectStringGetString(objects[i]);
        if (shown && std::strcmp(shown, "$builddate") == 0) {
            Rt2dObjectStringSetString(objects[i], " ");
            break;
        }
    }
    return 1;
}
