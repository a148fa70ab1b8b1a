#pragma once
// Placeholder for the game object database's file-info table (the sharing
// of engine objects between records) until the database keeps it: a small
// table of {key, size, object} entries.

#include <cstdint>

// The size stored with (key, object), or -1 (also for key 0).
std::int32_t GodAssetFileInfoLookup(std::uint32_t key, const void* object);
// Removes the matching entry; nothing for key 0.
void GodAssetFileInfoRemove(std::uint32_t key, std::int32_t size, const void* object);
// Enters an object under a key (what the model asset reader does).
bool PlaceholderGodFileInfoAdd(std::uint32_t key, std::int32_t size, const void* object);
