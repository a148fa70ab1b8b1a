/*
 * Takes one pool entry and asks the database for the string record that a copy callback writes
 * into it. The entry is taken first, because the request carries its address. Release withdraws
 * such requests before the entry returns to the pool.
 */
#include "god/god_string_buffer.h"

#include "core/host_log.h"
#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_ref_entry.h"
#include "god/god_string.h"
#include "god/god_string_pool.h"

namespace {

constexpr int kEntries = 3;

}  // namespace

int GodStringBuffer::Read(GodStream& stream, const GodRecordHeader& header) {
    // A repeated read keeps the entry already held.
    if (!buffer) buffer = GodAssetStringAlloc();
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    if (!buffer) {
        HostLog("god: text buffer (%x,%x) gets no database string; it holds no text\n", id.first, id.second);
        return 1;
    }
    for (const GodRefEntry& e : entries) {
        if (e.Kind() == 1) GodAssetRequest(e.id, GodString::kType, GodStringCopy, nullptr, buffer);
    }
    return 1;
}

void GodStringBuffer::Release() {
    // The strings still to come would be copied into the buffer.
    GodAssetDropRequestsInto(buffer, kGodAssetStringSize);
    GodAssetStringFree(buffer);
    buffer = nullptr;
}
