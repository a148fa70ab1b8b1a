/*
 * Reads a bank file front to back: the header, the entry table, then each model inside a window of
 * its listed length. ReadBankFile passes over models already loaded; ReadModel checks, creates,
 * fills and registers the others, and counts the outcome in the shared result. A malformed model
 * costs only itself, since the next one is placed by the entry's length. The asset semaphore is
 * held while a model is created and noted, and again while it is registered, but not while its
 * parts are read.
 */
#include "world/banks/bank_file.h"

#include "core/host_log.h"
#include "framework/loader_thread.h"
#include "god/god_asset_factory.h"
#include "god/god_body_stream.h"
#include "god/god_database.h"
#include "god/god_record_header.h"
#include "god/god_semaphore.h"
#include "platform/rw/rw_memory.h"
#include "world/banks/bank_record_table.h"

#include <algorithm>

namespace {

struct Entry {
    GodID id;
    std::uint32_t length;
};

constexpr std::uint32_t kYieldCountsPerModel = 1024;

// Reads one model whose data the window holds; answers whether it was made.
bool ReadModel(GodStream& window, const Entry& entry, const BankFileTarget& target, BankFileResult& result) {
    GodRecordHeader header;
    if (!GodReadRecordHeader(window, &header) || !header.HasValidLength() ||
        header.BodyLength() > window.Remaining()) {
        HostLog("%s: the model (%x,%x) has no whole record header; passed over by its length\n", target.name,
                entry.id.first, entry.id.second);
        ++result.refused;
        return false;
    }
    if (header.id.IsNone()) {
        HostLog("%s: the model of entry (%x,%x) has the id (0,0), which no table can note; passed over by its length\n",
                target.name, entry.id.first, entry.id.second);
        ++result.refused;
        return false;
    }
    // The body is read before any record exists, because its references decide how many table
    // entries the model needs.
    GodRefEntry body[GodClump::kBodyEntries];
    {
        GodBodyStream entries(window, header.BodyLength());
        GodReadRefEntries(entries, header.BodyLength(), body, GodClump::kBodyEntries);
    }
    // The caller looked up the id from the entry table; this checks the id in the model's own
    // header, which may differ.
    if (GodAssetLookup(header.id)) {
        ++result.passedOver;
        return false;
    }
    // A model the table cannot take whole is not made at all: nothing of it
    // may outlive the window, and only what is noted is released with it.
    const int needed = GodClump::BankEntriesNeeded(body);
    if (target.table->FreeCount() < needed) {
        HostLog("%s: no room in its table for the model (%x,%x) (%d entries wanted, %d free); passed over by its "
                "length\n",
                target.name, header.id.first, header.id.second, needed, target.table->FreeCount());
        ++result.refused;
        return false;
    }
    GodClump* model = nullptr;
    {
        GodAssetSemaphoreLock lock;
        model = GodAsClump(GodAssetCreate(header.id, GodClump::kType));
        if (model) {
            // Noted under the same lock that covers the creation, so other holders of the lock do
            // not see the model without its note.
            target.table->Add(header.id, GodClump::kType);
            model->state = 2;
            model->memoryWindow = target.window;
            model->subRecordCallback = target.noteSubRecord;
            model->subRecordUser = target.user;
        }
    }
    if (!model) {
        HostLog("%s: no record free for the model (%x,%x); passed over by its length\n", target.name, header.id.first,
                header.id.second);
        ++result.refused;
        return false;
    }
    // The parts follow the body in the same window, so the body has to be read first.
    model->ReadBankParts(window, body);
    GodAssetSemaphoreLock lock;
    if (!GodAssetRegister(model)) {
        model->Release();
        GodAssetFreeRecord(model);
        ++result.refused;
        return false;
    }
    ++result.models;
    return true;
}

}  // namespace

BankFileResult ReadBankFile(GodStream& stream, const BankFileTarget& target) {
    BankFileResult result;
    std::uint32_t count = 0, unused = 0;
    if (!stream.ReadU32(&count) || !stream.ReadU32(&unused)) {
        HostLog("%s: the file is shorter than its header\n", target.name);
        return result;
    }
    result.headerRead = true;
    // With 40 bytes left there is room for two 16-byte entries, so a header claiming five is cut
    // to two. This also bounds the allocation below.
    const std::size_t room = stream.Remaining() / kBankFileEntrySize;
    if (count > room) {
        HostLog("%s: the header counts %u models; the file holds entries for %zu\n", target.name,
                static_cast<unsigned>(count), room);
        count = static_cast<std::uint32_t>(room);
    }
    if (count == 0) return result;
    auto* entries = static_cast<Entry*>(RwMalloc(sizeof(Entry) * count, rwMEMHINTDUR_FUNCTION));
    if (!entries) {
        HostLog("%s: no memory for its %u entries\n", target.name, static_cast<unsigned>(count));
        return result;
    }
    std::uint32_t read = 0;
    // read ends as the number of whole entries; a table cut short leaves the rest unused.
    for (; read < count; ++read) {
        std::uint32_t spare = 0;
        Entry& e = entries[read];
        if (!stream.ReadId(&e.id) || !stream.ReadU32(&e.length) || !stream.ReadU32(&spare)) break;
    }
    // Lengths of models passed over add up, and are skipped before the next one read.
    std::uint64_t skip = 0;
    for (std::uint32_t i = 0; i < read; ++i) {
        const Entry& e = entries[i];
        if (GodAssetLookup(e.id)) {
            skip += e.length;
            ++result.passedOver;
            continue;
        }
        if (skip > 0 && !stream.SkipExact(static_cast<std::size_t>(skip))) {
            // Cleared so that the final skip after the loop does not run on a stream that has
            // already ended.
            skip = 0;
            HostLog("%s: the file ends inside the models it passes over\n", target.name);
            break;
        }
        skip = 0;
        {
            // Each model is read inside its length, and the next starts where
            // the length says, whatever the model's records claimed.
            GodBodyStream window(stream, e.length);
            // The return value is not needed here, as the counts in result already record what
            // happened.
            ReadModel(window, e, target, result);
            if (!window.Finish()) {
                HostLog("%s: the file ends inside the model (%x,%x)\n", target.name, e.id.first, e.id.second);
                break;
            }
        }
        // Reached only after a model's window is closed; entries passed over continue above
        // without yielding.
        LoaderYieldPoint(kYieldCountsPerModel);
    }
    // Models passed over at the end of the file have no later read to trigger their skip. It is
    // held to the bytes left, so a short file just ends here.
    if (skip > 0) stream.Skip(static_cast<std::size_t>(std::min<std::uint64_t>(skip, stream.Remaining())));
    RwFree(entries);
    return result;
}
