/*
 * Requests a text record for each reference entry it can read, without a callback, and keeps no
 * list of its own.
 */
#include "god/god_text_list.h"

#include "god/god_database.h"
#include "god/god_ref_entry.h"
#include "god/god_text.h"

int GodTextList::Read(GodStream& stream, const GodRecordHeader& header) {
    std::size_t n = header.BodyLength() / kGodRefEntrySize;
    GodRefEntry e;
    for (std::size_t i = 0; i < n && GodReadRefEntry(stream, &e); ++i) {
        GodAssetRequest(e.id, GodText::kType, nullptr, nullptr, nullptr);
    }
    return 1;
}
