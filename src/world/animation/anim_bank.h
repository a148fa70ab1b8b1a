#pragma once
// An animation bank in memory: named clips with their key frames and timed
// events, found by the hash of their name. A bank is built in one block: a
// 300-byte header with 64 bucket heads, then everything else bump-allocated
// behind it. Every reference inside the block is a 32-bit offset from the
// bank's start (0 for none), so a bank keeps the byte layout that its slot's
// size was chosen for. A bank built in a slot buffer never grows: an
// allocation that would reach or pass the buffer's size fails. A bank built
// without a buffer (heap mode) lives in a heap block that grows as it fills.
//
// The file (a chunk of type 0x42A1) is documented in docs/formats.md.

#include "god/god_stream.h"

#include <cstddef>
#include <cstdint>

constexpr std::uint32_t kAnimBankChunkType = 0x42A1;
constexpr std::uint32_t kAnimBankEntryChunkType = 1;
constexpr std::uint32_t kAnimBankTag = 0x41445354;
constexpr std::uint32_t kAnimBankVersion = 0x1000;
constexpr std::uint32_t kAnimClipVersion = 0x101;
constexpr std::uint32_t kAnimBankHeaderBytes = 300;
constexpr int kAnimBankBuckets = 64;
// Room for remembering clips by entry index for shared tracks; a reference
// names one of the first 512.
constexpr int kAnimBankSharedEntries = 1024;
constexpr int kAnimNameBytes = 32;

struct AnimBank {
    std::uint32_t valid;
    std::uint32_t tag;
    std::uint32_t version;
    std::uint32_t fileWord1;
    std::uint32_t fileWord2;
    std::uint32_t used;  // bytes used from the bank's start: the next allocation goes here
    std::uint32_t bucketCount;
    std::uint32_t bucketMask;
    std::uint32_t nextFree;  // offset of the first free byte; 0 for a heap bank
    std::uint32_t capacity;  // the buffer's size; 0 for a heap bank
    std::uint32_t heapRoom;  // a heap bank's block size; 0 in a buffer
    std::uint32_t buckets[kAnimBankBuckets];  // offsets of each chain's first entry
};
static_assert(sizeof(AnimBank) == kAnimBankHeaderBytes, "the bank header is 300 bytes");

struct AnimBankEntry {
    std::uint32_t hash;
    char name[kAnimNameBytes];  // cut at its first '.', upper case, at most 31 characters
    std::uint32_t next;         // the next entry of the bucket
    std::uint32_t clip;
    std::uint32_t events;  // 0 when the animation has no events
};
static_assert(sizeof(AnimBankEntry) == 48, "a bank entry is 48 bytes");

struct AnimClip {
    std::uint32_t schemeId;  // the registered scheme that plays it
    std::uint32_t keyFrameCount;
    std::uint32_t flags;
    float duration;  // seconds, above 0
    std::uint32_t owned;  // 1 in a heap bank
    std::uint32_t keyBlock;  // offset of the 16-byte aligned key frame block; 0 for none
    std::uint32_t keyBlockSize;
    std::uint32_t self;  // this record's own offset, which leads back to the bank's start
};
static_assert(sizeof(AnimClip) == 32, "a clip record is 32 bytes");

struct AnimEvent {
    std::uint32_t id;
    float time;  // seconds
    std::uint32_t data[4];
};
static_assert(sizeof(AnimEvent) == 24, "an event is 24 bytes");

// A count word followed by that many events in file order.
struct AnimEventList {
    std::uint32_t count;
};

// The bank's start, from one of its clips.
const std::uint8_t* AnimClipBankBase(const AnimClip* clip);
// None when the clip has no key frames.
const std::uint8_t* AnimClipKeyBlock(const AnimClip* clip);
const AnimEvent* AnimEventsOf(const AnimEventList* list);

// A bank in the buffer (at least 300 bytes), or an empty heap bank without
// one; reset either way. None when the buffer is too small or the heap has
// no room.
AnimBank* AnimBankCreate(void* buffer, std::uint32_t size);
// Valid, tag, version, mask 63, 64 empty buckets, nothing used but the header.
void AnimBankReset(AnimBank* bank);
// Frees a heap bank; a bank in a buffer is left to the buffer's owner.
void AnimBankFree(AnimBank* bank);
bool AnimBankIsHeap(const AnimBank* bank);
// Offset of size bytes (rounded up to 4) from the bank, or 0 when they do not
// fit. A heap bank may move: the pointer is updated.
std::uint32_t AnimBankAlloc(AnimBank** bank, std::uint32_t size);

// The name as the entry keeps it (cut at the first '.', upper case, at most
// 31 characters) and its hash.
std::uint32_t AnimBankNameHash(const char* name, std::size_t length, char cut[kAnimNameBytes]);

// Parses a bank from the stream into the buffer, or on the heap when the
// buffer is none. Returns the bank, or none on failure (a heap bank is then
// freed; a bank in a buffer keeps the animations that were complete).
AnimBank* AnimBankParse(GodStream& stream, void* buffer, std::uint32_t size);
// A parse that failed says why here (until the next parse).
const char* AnimBankLastParseError();

// The clip and events of the animation whose name hash is key: the first
// entry of its bucket with that hash.
bool AnimBankFind(const AnimBank* bank, std::uint32_t key, const AnimClip** clip, const AnimEventList** events);
// Calls back for every entry in bucket order.
void AnimBankForAllEntries(const AnimBank* bank, void (*callback)(const AnimBankEntry& entry, void* data),
                           void* data);

// The first event in list order at or after time with the id (any id for
// -1); none when there is none.
const AnimEvent* AnimEventFind(const AnimEventList* events, std::int32_t id, float time);
// The event after the given one, or none at the end.
const AnimEvent* AnimEventFindNext(const AnimEventList* events, const AnimEvent* event);
