/*
 * Takes everything left in the stream as one text and owns the copy. Read frees an earlier text
 * first, so it may run again.
 */
#include "god/god_string.h"

#include "core/heap_layer.h"
#include "core/host_log.h"

int GodString::Read(GodStream& stream, const GodRecordHeader& header) {
    Release();
    std::size_t length = stream.Remaining();
    // The extra byte is for the terminator; an empty body gives an empty text, not null.
    text = static_cast<char*>(MemAllocRaw(length + 1));
    if (!text) {
        HostLog("god: no memory for the %zu-byte text (%x,%x)\n", length, id.first, id.second);
        return 1;
    }
    std::size_t n = stream.Read(text, length);
    // Ends the text after the bytes really read, which may be fewer than asked for.
    text[n] = '\0';
    return 1;
}

void GodString::Release() {
    MemFreeRaw(text);
    text = nullptr;
}

GodString* GodAsString(GodAsset* record) {
    return record && record->GetType() == GodString::kType ? static_cast<GodString*>(record) : nullptr;
}
