// Found sessions of arbitrary bytes, as the search hands them to the
// session list: only this version's records on a listed map become rows,
// each row's texts stay inside its record, and sorted insertion by every
// key keeps the rows ordered.

#include "core/settings_record.h"
#include "input_balance.h"
#include "tnet/net_game_records.h"
#include "ui/list_box_widget.h"
#include "ui/named_value_list.h"
#include "ui/online/net_settings.h"
#include "ui/online/session_list_entry.h"
#include "ui/ui_list_source.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kMostRecords = 546;

// Comparator for SortedInsertIndex: it answers in both directions whether the new entry or row i
// comes first under one sort key.
struct Order {
    cListBoxWidget* box;
    const cSessionListEntry* entry;
    int key;
    const cSessionListEntry& row(int i) const { return *static_cast<const cSessionListEntry*>(box->itemAt(i)); }
    bool newBeforeRow(int i) const { return cSessionListEntry::orderedBefore(*entry, row(i), key); }
    bool rowBeforeNew(int i) const { return cSessionListEntry::orderedBefore(row(i), *entry, key); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (ProfileDefaults(), true);
    (void)started;
    // Only whole records count, so trailing bytes are dropped, and the cap bounds the insertion
    // work. For example, two and a half records' worth of bytes gives 2.
    const int count = static_cast<int>(std::min<std::size_t>(size / kServerRecordBytes, kMostRecords));
    // Allocated before InputBalance and freed after it, so this buffer stays out of the balance.
    std::vector<ServerRecord> records(static_cast<std::size_t>(count));
    if (count) std::memcpy(records.data(), data, static_cast<std::size_t>(count) * kServerRecordBytes);
    const InputBalance balance;
    // Each of the four sort keys starts with a new source, box and entry list, so every order is
    // built from nothing.
    for (int key = 0; key < 4; ++key) {
        cUiListSource source(4);
        cListBoxWidget box(nullptr, nullptr, nullptr, sUiRect{0, 0, 515, 280}, 10, 1, &source, 28.0f, nullptr);
        std::vector<std::unique_ptr<cSessionListEntry>> entries;
        for (const ServerRecord& r : records) {
            if (!SessionRecordListable(r)) continue;
            // The box is handed raw pointers. Holding entries through unique_ptr keeps their
            // addresses fixed when the vector grows.
            entries.push_back(std::make_unique<cSessionListEntry>(r));
            const Order order{&box, entries.back().get(), key};
            if (!box.insertItem(entries.back().get(), SortedInsertIndex(box.itemCount(), order))) std::abort();
        }
        for (int i = 0; i < box.itemCount(); ++i) {
            const auto& e = *static_cast<const cSessionListEntry*>(box.itemAt(i));
            if (e.record().mapIndex >= kNetSettingsMaps || !e.record().versionMatch) std::abort();
            // Equal size is allowed: a name may fill the whole field with no terminator, but must
            // not run beyond it.
            if (e.hostName().size() > sizeof e.record().hostName) std::abort();
            if (GetMapName(e.record().mapIndex).empty()) std::abort();
            // Asks whether a row belongs before its predecessor, not whether it belongs after, so
            // neighbours with equal keys pass.
            if (i > 0 && cSessionListEntry::orderedBefore(e, *static_cast<const cSessionListEntry*>(box.itemAt(i - 1)), key))
                std::abort();
        }
        // entries is declared after box and so destroyed first; clearing here keeps the box from
        // holding pointers to dead entries.
        box.clearItems();
    }
    return 0;
}
