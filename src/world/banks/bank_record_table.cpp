/*
 * Keeps the list of records a bank has made, in an array the caller supplies, and releases them
 * together. Add fills the lowest free entry, and ReleaseAll hands entries back as it goes. An
 * entry is free when its id is (0, 0), whatever its type field holds.
 */
#include "world/banks/bank_record_table.h"

#include "god/god_database.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/entity/entity_pools.h"
#include "world/banks/god_clump.h"
#include "world/banks/god_dff_clump.h"
#include "world/banks/god_model_record.h"
#include "world/banks/god_tex_dictionary.h"

#include <initializer_list>

int BankRecordTable::FindFree() const {
    for (int i = 0; i < m_capacity; ++i)
        if (m_entries[i].id.IsNone()) return i;
    return -1;
}

int BankRecordTable::FreeCount() const {
    int n = 0;
    for (int i = 0; i < m_capacity; ++i) n += m_entries[i].id.IsNone() ? 1 : 0;
    return n;
}

bool BankRecordTable::Add(GodID id, std::uint32_t type) {
    // (0, 0) marks a free entry: a record of that id could not be released.
    if (id.IsNone()) return false;
    const int i = FindFree();
    if (i < 0) return false;
    m_entries[i] = BankRecordEntry{id, type};
    return true;
}

void BankRecordTable::Clear() {
    for (int i = 0; i < m_capacity; ++i) m_entries[i] = BankRecordEntry{};
}

int BankRecordTable::ReleaseAll(bool destroyEntities) {
    int released = 0;
    // The list sets the release order, so the table is walked once per type. An entry of a type
    // outside this list stays as it is.
    for (int type : {GodDffClump::kType, GodTexDictionary::kType, GodClump::kType, GodModelRecord::kType}) {
        for (int i = 0; i < m_capacity; ++i) {
            BankRecordEntry& e = m_entries[i];
            if (e.type != static_cast<std::uint32_t>(type) || e.id.IsNone()) continue;
            if (destroyEntities && GodAssetLookup(e.id)) DestroyEntitiesUsingAsset(e.id);
            // Looked up again because destroying the entities may already have taken the record;
            // its entry is then cleared without being counted.
            if (GodAsset* record = GodAssetLookup(e.id)) {
                if (GodTexDictionary* dict = GodAsTexDictionary(record); dict && dict->dictionary) {
                    RwTexDictionaryDestroy(dict->dictionary);
                    dict->dictionary = nullptr;
                }
                GodAssetRelease(e.id);
                ++released;
            }
            e = BankRecordEntry{};
        }
    }
    return released;
}
