#pragma once
// Text maps: comma-separated files of a tag and five language columns
// (English, German, French, Italian, Spanish) after a header row. A load
// reads the current language's column into one block of texts and points
// each tag's text slot of a table at its text.

#include <cstddef>

struct Rt2dObject;

struct TextMapEntry {
    const char* tag;     // none ends the table
    const char** slot;   // the text variable the tag fills
};

// The text of a tag that the file does not hold.
extern const char kNoTranslation[];

// The column read for a language index: 1 German, 2 French, 5 Italian,
// 6 Spanish, English for every other index.
int TextMapColumn(int language);

// Loads `path` (through the level path rules) into the table's slots and
// returns the block of texts, or none. A slot whose tag the file lacks
// keeps what it held (an earlier load's text); only a slot still none
// becomes "No Translation". A failed load sets no slot: those it had set are
// none again, the others keep theirs. Without a buffer the loader
// allocates the block (MemAlloc; the caller frees it with MemFree); with
// one, the file image goes to its start and the texts behind it, and a
// file that does not fit in bufferSize fails the load.
char* TextMapLoad(const char* path, const TextMapEntry* table, void* buffer, std::size_t bufferSize);
// The same over a file image in memory (the loader's parser).
char* TextMapLoadImage(const char* name, const char* image, std::size_t size, const TextMapEntry* table,
                       char* textBlock, std::size_t textCapacity, bool allocate);
// Sets every slot of the table to none (its block is being freed).
void TextMapClearSlots(const TextMapEntry* table);
// Copies text into out (size bytes, cut to fit) with each "%name%" replaced
// by name, plainly: neither text is read as a format.
void TextMapFillName(char* out, std::size_t size, const char* text, const char* name);

// Relabels 2D string objects from a text map of the same row layout: every
// object whose text is a row's tag shows that row's field of the current
// language's column instead, quotes and all (cut at 1023 characters); then
// the first object showing "$builddate" shows a space. 0 when the file
// cannot be read, else 1.
int TextMapApplyToStrings(Rt2dObject** objects, int count, const char* path);
