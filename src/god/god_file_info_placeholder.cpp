/*
 * Keeps up to 64 entries in a fixed array that is scanned from the start. Key 0 marks a free slot,
 * which is why lookup and removal turn that key away before scanning.
 */
#include "god/god_file_info_placeholder.h"

namespace {

struct Entry {
    std::uint32_t key;
    std::int32_t size;
    const void* object;
};

constexpr int kEntries = 64;
Entry g_entries[kEntries];

}  // namespace

std::int32_t GodAssetFileInfoLookup(std::uint32_t key, const void* object) {
    if (key == 0) {
        return -1;
    }
    for (const Entry& e : g_entries) {
        if (e.key == key && e.object == object) {
            return e.size;
        }
    }
    return -1;
}

void GodAssetFileInfoRemove(std::uint32_t key, std::int32_t size, const void* object) {
    if (key == 0) {
        return;
    }
    for (Entry& e : g_entries) {
        // A size of -1 matches whatever size is stored, so the key and object alone pick the
        // entry. Clearing it to key 0 frees the slot for the next add.
        if (e.key == key && (e.size == size || size == -1) && e.object == object) {
            e = Entry{0, 0, nullptr};
            return;
        }
    }
}

bool PlaceholderGodFileInfoAdd(std::uint32_t key, std::int32_t size, const void* object) {
    for (Entry& e : g_entries) {
        if (e.key == 0) {
            e = Entry{key, size, object};
            return true;
        }
    }
    return false;
}
