#pragma once
// GodAssetStringPool: the 256-byte texts that records hold (subtitles,
// text buffer records).

#include <cstddef>

constexpr std::size_t kGodAssetStringSize = 256;
constexpr int kGodAssetStringEntries = 40;

// An empty entry, or none when all are taken.
char* GodAssetStringAlloc();
void GodAssetStringFree(char* entry);
int GodAssetStringFreeCount();

// The database's start and shutdown steps.
void GodAssetStringPoolCreate();
void GodAssetStringPoolDestroy();
