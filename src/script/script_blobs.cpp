/*
 * Screens a blob by size and kind, and hands back the same address unchanged when it passes.
 */
#include "script/script_blobs.h"

namespace {

constexpr std::size_t kBlobHeaderSize = 8;
constexpr unsigned kHighestKind = 4;

}  // namespace

void* RelocateScriptBlob(void* blob, std::size_t size) {
    // The size test comes first because the kind is read from byte 3.
    if (!blob || size < kBlobHeaderSize) return nullptr;
    if (static_cast<const unsigned char*>(blob)[3] > kHighestKind) return nullptr;
    return blob;
}

void RegisterScriptClass(void*) {}
void RegisterScriptDataFile(void*) {}
void RegisterTaskDef(void*) {}
void RegisterPerformanceDef(void*) {}
