#pragma once
// Dictionaries of named entries under a schema (the UV-animation dictionary
// is one): a schema knows how to reference, destroy, name and read its
// entries and keeps a current dictionary.

#include "platform/rw/rw_types.h"

struct RwStream;
struct RtDict;

using RtDictEntryAddRefCallBack = void* (*)(void* entry);
using RtDictEntryDestroyCallBack = bool (*)(void* entry);
using RtDictEntryGetNameCallBack = const char* (*)(const void* entry);
using RtDictEntryStreamReadCallBack = void* (*)(RwStream* stream, RwUInt32 length);
using RtDictEntryCallBack = void* (*)(void* entry, void* data);

struct RtDictSchema {
    const char* name;
    RwUInt32 dictChunkType;
    RwUInt32 entryChunkType;
    RtDict* current;
    RtDictEntryAddRefCallBack addRef;
    RtDictEntryDestroyCallBack destroy;
    RtDictEntryGetNameCallBack getName;
    RtDictEntryStreamReadCallBack streamRead;
};

struct RtDict {
    RtDictSchema* schema;
    void** entries;
    RwInt32 numEntries;
    RwInt32 space;
};

RtDict* RtDictSchemaCreateDict(RtDictSchema* schema);
RtDict* RtDictSchemaGetCurrentDict(const RtDictSchema* schema);
RtDictSchema* RtDictSchemaSetCurrentDict(RtDictSchema* schema, RtDict* dict);
// The body of a dictionary chunk of the schema's type: a struct with the
// entry count, then that many entry chunks.
RtDict* RtDictSchemaStreamReadDict(RtDictSchema* schema, RwStream* stream, RwUInt32 chunkLength = 0xFFFFFFFFu);

// Drops the dictionary's reference to every entry; clears it as current.
bool RtDictDestroy(RtDict* dict);
// Adds a reference to the entry; an entry of the same name is replaced.
void* RtDictAddEntry(RtDict* dict, void* entry);
bool RtDictRemoveEntry(RtDict* dict, void* entry);
// Names compare without regard to letter case.
void* RtDictFindNamedEntry(const RtDict* dict, const char* name);
// A null return ends the walk.
RtDict* RtDictForAllEntries(RtDict* dict, RtDictEntryCallBack callBack, void* data);
inline RwInt32 RtDictGetNumEntries(const RtDict* dict) { return dict->numEntries; }
