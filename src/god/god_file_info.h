#pragma once
// Sharing of engine objects between records: records whose header carries
// the same file key and length share what the first of them read.

#include "god/god_record_header.h"

#include <cstdint>

// A size of this value in a search means any size.
constexpr std::uint32_t kGodFileInfoAnySize = 0xFFFFFFFF;
constexpr int kGodFileInfoEntries = 300;

struct GodFileInfo {
    std::uint32_t key;
    std::uint32_t size;
    void* object;
};

// Shares the object under the header's file key and the size (nothing for
// key 0, for an equal entry already there, or when the table is full, which
// only stops sharing). Answers the object.
void* GodAssetFileInfoAdd(const GodRecordHeader& header, void* object, std::uint32_t size);
// The object shared under (the header's file key, size), or none.
void* GodAssetFileInfoFind(const GodRecordHeader& header, std::uint32_t size);
// The size stored with (key, object), or kGodFileInfoAnySize.
std::uint32_t GodAssetFileInfoLookup(std::uint32_t key, const void* object);
void GodAssetFileInfoRemove(std::uint32_t key, std::uint32_t size, const void* object);
int GodAssetFileInfoCount();

// The database's start and shutdown steps.
void GodFileInfoPoolCreate();
void GodFileInfoPoolDestroy();
void GodFileInfoTableCreate();
void GodFileInfoTableDestroy();
