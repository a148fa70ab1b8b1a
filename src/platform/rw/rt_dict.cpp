/*
 * Keeps an array of entries whose type is known only through the schema's callbacks. Each stored
 * pointer holds one reference, taken through addRef on adding and given back through destroy when
 * the entry is replaced or removed or the dictionary goes. Adding uses the same linear name search
 * as lookup, which keeps names unique, and reading a stream fills the dictionary through that same
 * path.
 */
#include "platform/rw/rt_dict.h"

#include <strings.h>

#include <cstring>
#include <new>

#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"

namespace {

constexpr RwUInt32 kMaxEntries = 4096;

// Moves the pointers to a larger block without touching their references. On failure the old array
// is left as it was.
bool Reserve(RtDict* dict, RwInt32 space) {
    if (space <= dict->space) {
        return true;
    }
    auto* grown = static_cast<void**>(RwMalloc(sizeof(void*) * static_cast<std::size_t>(space), rwMEMHINTDUR_EVENT));
    if (grown == nullptr) {
        return false;
    }
    // A new dictionary has a null array, which memcpy must not be given even for zero bytes.
    if (dict->numEntries > 0) {
        std::memcpy(grown, dict->entries, sizeof(void*) * static_cast<std::size_t>(dict->numEntries));
    }
    RwFree(dict->entries);
    dict->entries = grown;
    dict->space = space;
    return true;
}

RwInt32 IndexOfName(const RtDict* dict, const char* name) {
    for (RwInt32 i = 0; i < dict->numEntries; ++i) {
        if (strcasecmp(dict->schema->getName(dict->entries[i]), name) == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

RtDict* RtDictSchemaCreateDict(RtDictSchema* schema) {
    void* memory = RwMalloc(sizeof(RtDict), rwMEMHINTDUR_EVENT);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* dict = new (memory) RtDict{};
    dict->schema = schema;
    return dict;
}

RtDict* RtDictSchemaGetCurrentDict(const RtDictSchema* schema) {
    return schema->current;
}

RtDictSchema* RtDictSchemaSetCurrentDict(RtDictSchema* schema, RtDict* dict) {
    schema->current = dict;
    return schema;
}

RtDict* RtDictSchemaStreamReadDict(RtDictSchema* schema, RwStream* stream, RwUInt32 chunkLength) {
    RwChunkReader chunk(stream, chunkLength, schema->name);
    RwUInt32 count = 0;
    if (!chunk.ReadStruct(&count, sizeof count)) {
        return nullptr;
    }
    // The count is checked before the loop reads or allocates anything, so a corrupt one ends
    // here.
    if (count > kMaxEntries || !chunk.Fits(count, 12)) {
        chunk.Fail("entry count does not fit");
        return nullptr;
    }
    RtDict* dict = RtDictSchemaCreateDict(schema);
    if (dict == nullptr) {
        return nullptr;
    }
    for (RwUInt32 i = 0; i < count; ++i) {
        RwUInt32 length = 0;
        void* entry = nullptr;
        if (!chunk.Enter(schema->entryChunkType, &length) || (entry = schema->streamRead(stream, length)) == nullptr) {
            RtDictDestroy(dict);
            return nullptr;
        }
        // A later entry with an earlier one's name replaces it, so the dictionary can end up with
        // fewer entries than the count.
        RtDictAddEntry(dict, entry);
        schema->destroy(entry);  // the dictionary holds the only reference now
    }
    if (!chunk.Finish()) {
        RtDictDestroy(dict);
        return nullptr;
    }
    return dict;
}

bool RtDictDestroy(RtDict* dict) {
    if (dict == nullptr) {
        return false;
    }
    for (RwInt32 i = 0; i < dict->numEntries; ++i) {
        dict->schema->destroy(dict->entries[i]);
    }
    // Without this the schema would go on handing out a freed dictionary as its current one.
    if (dict->schema->current == dict) {
        dict->schema->current = nullptr;
    }
    RwFree(dict->entries);
    RwFree(dict);
    return true;
}

void* RtDictAddEntry(RtDict* dict, void* entry) {
    if (dict == nullptr || entry == nullptr) {
        return nullptr;
    }
    const RwInt32 existing = IndexOfName(dict, dict->schema->getName(entry));
    if (existing >= 0) {
        if (dict->entries[existing] == entry) {
            return entry;
        }
        // The new reference is taken before the old entry is released, in case releasing that one
        // also drops the new one.
        dict->schema->addRef(entry);
        dict->schema->destroy(dict->entries[existing]);
        dict->entries[existing] = entry;
        return entry;
    }
    // Space doubles from 8 (8, 16, 32) and lands exactly on the limit of 4096.
    if (static_cast<RwUInt32>(dict->numEntries) >= kMaxEntries ||
        (dict->numEntries == dict->space && !Reserve(dict, dict->space == 0 ? 8 : dict->space * 2))) {
        return nullptr;
    }
    dict->entries[dict->numEntries++] = dict->schema->addRef(entry);
    return entry;
}

bool RtDictRemoveEntry(RtDict* dict, void* entry) {
    for (RwInt32 i = 0; i < dict->numEntries; ++i) {
        if (dict->entries[i] == entry) {
            // Closes the gap and keeps the order: removing index 1 of 5 moves three pointers down.
            // The ranges overlap, hence memmove.
            std::memmove(&dict->entries[i], &dict->entries[i + 1],
                         sizeof(void*) * static_cast<std::size_t>(dict->numEntries - i - 1));
            --dict->numEntries;
            dict->schema->destroy(entry);
            return true;
        }
    }
    return false;
}

void* RtDictFindNamedEntry(const RtDict* dict, const char* name) {
    if (dict == nullptr || name == nullptr) {
        return nullptr;
    }
    const RwInt32 index = IndexOfName(dict, name);
    return index >= 0 ? dict->entries[index] : nullptr;
}

RtDict* RtDictForAllEntries(RtDict* dict, RtDictEntryCallBack callBack, void* data) {
    // A callback must not remove the entry it is given: the next one would slide into its slot and
    // be passed over.
    for (RwInt32 i = 0; i < dict->numEntries; ++i) {
        if (callBack(dict->entries[i], data) == nullptr) {
            break;
        }
    }
    return dict;
}
