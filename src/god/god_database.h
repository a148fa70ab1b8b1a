#pragma once
// The game object database: every loaded record by id, the requests that
// wait for records still to come, and their delivery from record streams.
// One module with static state; everything but the banks' record creation
// runs on the main thread.

#include "god/god_asset.h"
#include "god/god_id.h"
#include "god/god_record_header.h"
#include "god/god_stream.h"

#include <cstddef>
#include <cstdint>

// One request waiting in the pending list.
struct GodAssetRequestEntry {
    GodAsset* record;
    GodAssetCallback callback;
    GodAssetRequestEntry* next;
    GodAssetRequestEntry* previous;
    void* user1;
    void* user2;
};

constexpr int kGodAssetSizeClasses = 6;
constexpr int kGodAssetRequestsWhileLoading = 9000;
constexpr int kGodAssetRequestsAfterLoad = 50;
// Nested record groups deeper than this are refused.
constexpr int kGodAssetMaxGroupDepth = 16;

// Level-load steps still outstanding: the level load adds them as it asks
// for data, and the records, commands and bindings that complete a step take
// theirs; the game flow waits while it is above 0, as for the pending list.
// It lives here, with the lowest of the layers that count it.
extern std::int32_t PendingLoadSteps;

// Start hook: empties the pending list and creates the pools and tables.
void GodAssetPoolsInit();
// Whether the pools and tables exist (between the start and shutdown hooks).
bool GodAssetPoolsExist();
// Restart hook: everything survives a level restart.
void GodAssetStampTime();
// Shutdown hook: releases every record, drops the pending requests without
// running their callbacks, destroys the pools and tables.
void GodAssetPoolsShutdown();
// Shrinks the request pool for the rest of the level. Refused (with a log
// line) while requests are pending, since their entries would be lost.
void GodAssetRequestPoolReset();

int GodAssetPendingCount();
// The id of the newest pending request's record, or (0, 0).
void GodAssetFirstPending(GodID* out);

// The loaded record of an id; none for (0, 0).
GodAsset* GodAssetFind(GodID id);
// The same without the (0, 0) test.
GodAsset* GodAssetLookup(GodID id);
GodAsset* GodAssetFindPending(GodID id);
GodAssetRequestEntry* GodAssetFindRequest(GodID id);

// Gets a loaded record (running the callback at once) or creates it empty
// and queues a request. None for (0, 0), for a type the factory cannot make
// and when no request entry is free.
GodAsset* GodAssetRequest(GodID id, int type, GodAssetCallback callback, void* user1, void* user2);
GodAsset* GodAssetFindByName(const char* key);
GodAsset* GodAssetRequestByName(const char* key, int type, GodAssetCallback callback, void* user1, void* user2);

// Delivers the record whose header was just read and the records nested
// after it. False when the group had to stop (a bad header or length, a
// cut stream, nesting too deep): the stream is then no longer on a record.
bool GodAssetReadRecords(GodStream& stream, const GodRecordHeader& header);
// One record: read by its waiting requests' record, or skipped.
void GodAssetDeliver(GodStream& stream, const GodRecordHeader& header);
// A record of an asset set: created and registered by the caller, read in
// the set form of its type (the sound alias containers and stream aliases
// have one), else by Read. The stream is left after the record and what
// its set form consumes beyond it.
int GodAssetReadSetBody(GodAsset* record, GodStream& stream, const GodRecordHeader& header);

// Unloads a loaded record; nothing when the id is not loaded.
void GodAssetRelease(GodID id);
// Returns a record's memory to its size-class pool, after dropping the
// requests whose callbacks would write into it.
void GodAssetFreeRecord(GodAsset* record);
// Drops the pending requests whose callback data lies in the block (a
// record, or memory a record owns, about to be freed), so that no record
// arriving later writes there; a record left with no request is released.
// Deferred references still to come that would fill it ask for nothing.
void GodAssetDropRequestsInto(const void* block, std::size_t bytes);
// Gives up on every pending request: each record waited for is told to
// `missing` once (before it goes), its requests are dropped without their
// callbacks and the record is freed. The number of records given up.
int GodAssetDropPending(void (*missing)(const GodAsset* record));
// False (and nothing changes) when a record of the id is already loaded.
bool GodAssetRegister(GodAsset* record);
// A record's memory from the first size class that fits the size and has
// a free entry (the factory's step).
void* GodAssetPoolAlloc(int typeSize);

GodAssetRequestEntry* GodAssetQueueRequest(GodAsset* record, GodAssetCallback callback, void* user1, void* user2);
void GodAssetUnlinkRequest(GodAssetRequestEntry* request);
void GodAssetTakeRequest(GodAssetRequestEntry* request);

// Size-class pool figures (tests and reports).
int GodAssetSizeClassOf(const GodAsset* record);
int GodAssetSizeClassFree(int sizeClass);
int GodAssetRequestPoolCapacity();
