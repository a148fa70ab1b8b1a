/*
 * Builds a bank of animations from a stream and looks up clips and events in it by name hash.
 * AnimBankParse has AnimBankCreate lay out an empty bank, then runs a BankParser that appends each
 * animation's clip, events and entry through AnimBankAlloc and last of all links the entry into
 * its bucket. Links are offsets from the bank's start, because a heap bank can move at an
 * allocation. The releasing stores to the bucket heads pair with the acquiring load in
 * AnimBankFind, so a lookup can run while a bank fills.
 */
#include "world/animation/anim_bank.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "core/name_hash.h"
#include "framework/loader_thread.h"
#include "world/animation/anim_keys.h"
#include "world/animation/anim_scheme.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::uint32_t kHeapBankFirstRoom = 4096;
// Offsets keep bit 31 free for shared-track references.
constexpr std::uint64_t kHeapBankLimit = 0x40000000;
constexpr std::uint32_t kClipAllocExtra = sizeof(AnimClip) + 12;  // record and 16-byte alignment
// The largest key frame block a clip's room can be had for: checked before
// the size is rounded, which would wrap the sizes just below 2^32.
constexpr std::uint32_t kMaxKeyBlockBytes = static_cast<std::uint32_t>(kHeapBankLimit) - kClipAllocExtra - 3;
// Two bytes of id, two of time and 16 of data; in memory id and time widen to four bytes each,
// which makes 24.
constexpr std::uint32_t kFileEventBytes = 20;
constexpr float kEventTicksPerSecond = 120.0f;

// The last parse error of any bank, read after a free call returns.
char g_error[192] = "";

// Text past 191 characters is cut; the attribute lets the compiler check the arguments against the
// format.
void SetError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_error, sizeof g_error, format, args);
    va_end(args);
}

// 5 becomes 8 and 8 stays 8. The sum wraps for n above 2^32 - 4, so Entry bounds the block size
// before calling this.
std::uint32_t Round4(std::uint32_t n) { return (n + 3u) & ~3u; }

std::uint8_t* Base(AnimBank* bank) { return reinterpret_cast<std::uint8_t*>(bank); }
const std::uint8_t* Base(const AnimBank* bank) { return reinterpret_cast<const std::uint8_t*>(bank); }

template <typename T>
T* At(AnimBank* bank, std::uint32_t offset) {
    return reinterpret_cast<T*>(Base(bank) + offset);
}
template <typename T>
const T* At(const AnimBank* bank, std::uint32_t offset) {
    return reinterpret_cast<const T*>(Base(bank) + offset);
}

// Gives back the newest allocations: everything from offset on.
void Rollback(AnimBank* bank, std::uint32_t offset) {
    // Only the fill mark moves back; the bytes stay until AnimBankAlloc zeroes them for their next
    // use. Nothing behind offset may be linked from a bucket yet.
    bank->used = offset;
    if (!AnimBankIsHeap(bank)) bank->nextFree = offset;
}

bool ReadWords(GodStream& in, std::uint32_t* out, int count) {
    for (int i = 0; i < count; ++i)
        if (!in.ReadU32(&out[i])) return false;
    return true;
}

// Run stops at kFailed alone; kRefused leaves one animation out and lets the parse go on.
enum class EntryResult { kDone, kRefused, kFailed };

void LogRefused(const char* name, const char* why) {
    HostLog("animation bank: animation %s is left out: %s\n", name, why);
}

// Carries one parse from the bank header to the last entry. Run may move a heap bank, so the
// caller has to ask Bank() for its address afterwards.
class BankParser {
public:
    BankParser(GodStream& in, AnimBank* bank) : m_in(in), m_bank(bank) {}

    AnimBank* Bank() const { return m_bank; }

    bool Run() {
        // Of a chunk header's three words only the type is tested; the other two are read past.
        std::uint32_t chunk[3];
        if (!ReadWords(m_in, chunk, 3) || chunk[0] != kAnimBankChunkType) {
            SetError("the file does not start with an animation bank chunk");
            return false;
        }
        std::uint32_t words[3];
        if (!ReadWords(m_in, words, 3)) {
            SetError("the bank header is cut short");
            return false;
        }
        // A count with its top bit set comes out negative, so the loop does not run and the bank
        // stays empty.
        const auto count = static_cast<std::int32_t>(words[1]);
        for (std::int32_t i = 0; i < count; ++i) {
            const std::size_t before = m_in.Position();
            if (Entry(i) == EntryResult::kFailed) return false;
            // The figure grows with the bytes consumed: an entry of 8000 bytes gives 64 + 1000 =
            // 1064.
            LoaderYieldPoint(64 + static_cast<std::uint32_t>((m_in.Position() - before) / 8));
        }
        // Set only once all entries have gone through; after a failed parse both words keep the 0
        // from AnimBankReset.
        m_bank->fileWord1 = words[0];
        m_bank->fileWord2 = words[2];
        return true;
    }

private:
    EntryResult Truncated(std::int32_t i) {
        SetError("entry %d is cut short", static_cast<int>(i));
        return EntryResult::kFailed;
    }

    // Takes room for each part as the stream reaches it and links the entry last, so a failure on
    // the way leaves nothing half-built in a bucket.
    EntryResult Entry(std::int32_t i) {
        std::uint32_t chunk[3];
        if (!ReadWords(m_in, chunk, 3)) return Truncated(i);
        if (chunk[0] != kAnimBankEntryChunkType) return EntryResult::kDone;
        char rawName[kAnimNameBytes];
        std::uint32_t ignored[2], animChunk[3], header[7];
        if (!m_in.ReadExact(rawName, sizeof rawName) || !ReadWords(m_in, ignored, 2) || !ReadWords(m_in, animChunk, 3) ||
            !ReadWords(m_in, header, 7))
            return Truncated(i);
        const std::uint32_t version = header[0], schemeId = header[1], keyFrames = header[2], blockSize = header[3];
        const std::uint32_t secondSize = header[4], flags = header[5];
        float duration;
        // The seventh word holds the float's bits; copying them avoids reading an integer through
        // a float pointer.
        std::memcpy(&duration, &header[6], sizeof duration);
        const AnimScheme* scheme = AnimSchemeFind(schemeId);
        // A wrong version or a scheme without a stream reader ends the whole parse, unlike the
        // refusals further down, which cost one animation.
        if (version != kAnimClipVersion || !scheme || !scheme->streamRead) {
            SetError("entry %d has clip version %#x and scheme %#x, which cannot be read", static_cast<int>(i),
                     static_cast<unsigned>(version), static_cast<unsigned>(schemeId));
            return EntryResult::kFailed;
        }
        char name[kAnimNameBytes];
        const std::uint32_t hash = AnimBankNameHash(rawName, sizeof rawName, name);
        // Both size tests come before the allocation, so a size the stream cannot back never makes
        // a heap bank grow.
        if (blockSize > kMaxKeyBlockBytes) return OutOfRoom(i);
        if (blockSize > m_in.Remaining()) return Truncated(i);
        // The negated test refuses NaN along with 0 and negative durations.
        if (!(duration > 0.0f)) {
            LogRefused(name, "its duration is not above 0");
            return SkipRefused(i, blockSize);
        }

        const std::uint32_t mark = m_bank->used;
        const std::uint32_t clipAt = AnimBankAlloc(&m_bank, Round4(blockSize) + kClipAllocExtra);
        if (!clipAt) return OutOfRoom(i);
        // Good only until the next AnimBankAlloc, which may move a heap bank; clipAt stays valid
        // across the move.
        auto* clip = At<AnimClip>(m_bank, clipAt);
        clip->schemeId = schemeId;
        clip->keyFrameCount = keyFrames;
        clip->flags = flags;
        clip->duration = duration;
        clip->owned = AnimBankIsHeap(m_bank) ? 1 : 0;
        clip->self = clipAt;
        clip->keyBlockSize = blockSize;
        // Aligned by offset from the bank's start: a clip at 300 ends at 332 and its block starts
        // at 336. Clip offsets are multiples of 4, so at most 12 bytes are lost, and
        // kClipAllocExtra has room for them.
        clip->keyBlock = blockSize ? ((clipAt + static_cast<std::uint32_t>(sizeof(AnimClip)) + 15u) & ~15u) : 0;
        if (blockSize) {
            if (!scheme->streamRead(m_in, Base(m_bank) + clip->keyBlock, blockSize, secondSize)) return Truncated(i);
            if (const char* why = AnimKeyBlockCheck(Base(m_bank) + clip->keyBlock, blockSize)) {
                LogRefused(name, why);
                // The clip's index stays 0 in m_clipAt, so later shared tracks find no clip here.
                // SkipRefused gets a size of 0 because streamRead has already taken the key
                // frames.
                Rollback(m_bank, mark);
                return SkipRefused(i, 0);
            }
        }
        // Registered before its own tracks are resolved; Resolve turns down an index that is not
        // below the current one, so a clip cannot share from itself.
        if (i < kAnimBankSharedEntries) m_clipAt[i] = clipAt;
        if (blockSize) ResolveSharedTracks(i, clipAt);

        std::uint32_t eventsAt = 0;
        // This call may move the bank, so clip must not be used below it.
        if (Events(&eventsAt) == EntryResult::kFailed) return OutOfRoom(i);
        const std::uint32_t entryAt = AnimBankAlloc(&m_bank, sizeof(AnimBankEntry));
        if (!entryAt) return OutOfRoom(i);
        auto* entry = At<AnimBankEntry>(m_bank, entryAt);
        entry->hash = hash;
        std::memcpy(entry->name, name, sizeof entry->name);
        entry->clip = clipAt;
        entry->events = eventsAt;
        // New entries go to the front of the chain: when two names hash alike, the one read later
        // is found first.
        std::uint32_t& head = m_bank->buckets[hash & m_bank->bucketMask];
        // next has to be in place before the head is stored, so that a reader who gets the new
        // head can still walk on to the older entries.
        entry->next = head;
        // Readers on the main thread see the whole entry or nothing.
        std::atomic_ref<std::uint32_t>(head).store(entryAt, std::memory_order_release);
        return EntryResult::kDone;
    }

    EntryResult OutOfRoom(std::int32_t i) {
        SetError("entry %d does not fit the bank's room", static_cast<int>(i));
        return EntryResult::kFailed;
    }

    // The clip is left out; its key frames and events are passed over.
    EntryResult SkipRefused(std::int32_t i, std::uint32_t blockBytes) {
        if (blockBytes && !m_in.SkipExact(blockBytes)) return Truncated(i);
        std::uint32_t word;
        if (!m_in.ReadU32(&word)) return Truncated(i);
        // The count is the low 16 bits, signed: 0xFFFF reads as -1 and skips nothing, while 3
        // skips 60 bytes.
        const auto count = static_cast<std::int16_t>(word & 0xFFFF);
        if (count > 0 && !m_in.SkipExact(static_cast<std::size_t>(count) * kFileEventBytes)) return Truncated(i);
        return EntryResult::kRefused;
    }

    // Fails only when the list cannot be had room for in a buffer. A list cut
    // short keeps the events read in a buffer; a heap bank drops it.
    EntryResult Events(std::uint32_t* out) {
        *out = 0;
        // A stream that ends before the count word gives an animation without events, not a failed
        // parse.
        std::uint32_t word;
        if (!m_in.ReadU32(&word)) return EntryResult::kDone;
        const auto declared = static_cast<std::int16_t>(word & 0xFFFF);
        if (declared <= 0) return EntryResult::kDone;
        const auto count = static_cast<std::uint32_t>(declared);
        const std::uint32_t mark = m_bank->used;
        // Three events take 4 + 3 * 24 = 76 bytes.
        const std::uint32_t listAt =
            AnimBankAlloc(&m_bank, 4 + count * static_cast<std::uint32_t>(sizeof(AnimEvent)));
        if (!listAt) return AnimBankIsHeap(m_bank) ? EntryResult::kDone : EntryResult::kFailed;
        std::uint32_t read = 0;
        for (; read < count; ++read) {
            std::uint8_t raw[kFileEventBytes];
            if (!m_in.ReadExact(raw, sizeof raw)) break;
            AnimEvent& e = At<AnimEvent>(m_bank, listAt + static_cast<std::uint32_t>(sizeof(AnimEventList)))[read];
            e.id = static_cast<std::uint32_t>(raw[0] | raw[1] << 8);
            // The time is a signed count of ticks: 90 becomes 0.75 s and -60 becomes -0.5 s.
            e.time = static_cast<float>(static_cast<std::int16_t>(raw[2] | raw[3] << 8)) / kEventTicksPerSecond;
            std::memcpy(e.data, raw + 4, sizeof e.data);
        }
        if (read < count && (AnimBankIsHeap(m_bank) || read == 0)) {
            Rollback(m_bank, mark);
            return EntryResult::kDone;
        }
        // Holds the number of events actually read, which in a buffer can be below the declared
        // one.
        At<AnimEventList>(m_bank, listAt)->count = read;
        *out = listAt;
        return EntryResult::kDone;
    }

    // A reference is kept only to a track of a clip read earlier in this
    // bank; any other turns into a track without keys.
    void ResolveSharedTracks(std::int32_t self, std::uint32_t clipAt) {
        // Expects a block that AnimKeyBlockCheck has accepted; the walk tests no bounds itself.
        // Only rotation tracks are visited. A reference takes one word, while a track with 10 keys
        // of its own takes 4 + 10 * kAnimKeyBytes bytes.
        const auto* clip = At<AnimClip>(m_bank, clipAt);
        std::uint8_t* block = Base(m_bank) + clip->keyBlock;
        AnimKeyBlockHeader h;
        if (!AnimKeyBlockReadHeader(block, clip->keyBlockSize, &h)) return;
        std::uint32_t at = kAnimKeyBlockHeaderBytes;
        for (int t = 0; t < h.rotationTracks; ++t) {
            const std::uint32_t d = AnimLoadU32(block + at);
            if (d & kAnimTrackShared) {
                // Overwritten in place, so the tracks behind it keep their positions even when the
                // reference resolves to no keys.
                AnimStoreU32(block + at, Resolve(self, d));
                at += 4;
            } else {
                at += 4 + (d & kAnimTrackCountMask) * kAnimKeyBytes;
            }
        }
    }

    // Turns the file's reference into the word the track keeps: the shared flag with the keys'
    // offset, or 0 for no keys. The entry index sits in bits 15 to 23 and the track in bits 24 to
    // 29, so 0x05018000, flag and count bits left out, names track 5 of entry 3.
    std::uint32_t Resolve(std::int32_t self, std::uint32_t d) const {
        if (!(d & kAnimTrackUnresolved) || !(d & kAnimTrackCountMask)) return 0;
        const std::uint32_t entry = (d >> 15) & 511;
        const int track = static_cast<int>((d >> 24) & 63);
        // The index is at most 511 and so fits the table. An offset of 0 there marks an entry that
        // left no clip, such as a refused one.
        if (static_cast<std::int32_t>(entry) >= self || !m_clipAt[entry]) return 0;
        const auto* other = At<AnimClip>(m_bank, m_clipAt[entry]);
        if (!other->keyBlock) return 0;
        const std::uint8_t* block = Base(m_bank) + other->keyBlock;
        const std::int32_t at = AnimTrackFind(block, other->keyBlockSize, track);
        if (at < 0) return 0;
        // Earlier clips have already been through ResolveSharedTracks, so a shared target holds a
        // final offset and no chain of references builds up.
        const std::uint32_t target = AnimLoadU32(block + at);
        AnimKeyBlockHeader h;
        AnimKeyBlockReadHeader(block, other->keyBlockSize, &h);
        // A reference to a reference shares the keys that one names.
        if (track < h.rotationTracks && (target & kAnimTrackShared)) return target;
        if (!(target & kAnimTrackCountMask)) return 0;
        // Counted from the bank's start and past the track's own word: a block at 336 with the
        // track at 40 gives 336 + 40 + 4 = 380.
        return kAnimTrackShared | (other->keyBlock + static_cast<std::uint32_t>(at) + 4);
    }

    GodStream& m_in;
    // Replaced by AnimBankAlloc when a heap bank moves.
    AnimBank* m_bank;
    // Clip offsets by entry index, 0 where no clip was kept. Offsets outlast a move of the bank;
    // pointers would not.
    std::uint32_t m_clipAt[kAnimBankSharedEntries] = {};
};

}  // namespace

// The clip must not be null. Since self is an offset, this also holds after a heap bank has moved.
const std::uint8_t* AnimClipBankBase(const AnimClip* clip) {
    return reinterpret_cast<const std::uint8_t*>(clip) - clip->self;
}

const std::uint8_t* AnimClipKeyBlock(const AnimClip* clip) {
    return clip && clip->keyBlock ? AnimClipBankBase(clip) + clip->keyBlock : nullptr;
}

const AnimEvent* AnimEventsOf(const AnimEventList* list) {
    return reinterpret_cast<const AnimEvent*>(reinterpret_cast<const std::uint8_t*>(list) + sizeof(AnimEventList));
}

// size counts only with a buffer. capacity and heapRoom are set before the reset because
// AnimBankIsHeap, which the reset asks, decides by them.
AnimBank* AnimBankCreate(void* buffer, std::uint32_t size) {
    AnimBank* bank;
    if (buffer) {
        if (size < kAnimBankHeaderBytes) return nullptr;
        bank = static_cast<AnimBank*>(buffer);
        bank->capacity = size;
        bank->heapRoom = 0;
    } else {
        void* memory = MemAllocRaw(kHeapBankFirstRoom);
        if (!memory) return nullptr;
        bank = static_cast<AnimBank*>(memory);
        bank->capacity = 0;
        bank->heapRoom = kHeapBankFirstRoom;
    }
    AnimBankReset(bank);
    return bank;
}

// Leaves capacity, heapRoom and the bytes behind the header as they are.
void AnimBankReset(AnimBank* bank) {
    // The buckets go first: a reader on the main thread finds nothing from now on.
    for (std::uint32_t& head : bank->buckets) std::atomic_ref<std::uint32_t>(head).store(0, std::memory_order_release);
    bank->valid = 1;
    bank->tag = kAnimBankTag;
    bank->version = kAnimBankVersion;
    bank->fileWord1 = 0;
    bank->fileWord2 = 0;
    bank->used = kAnimBankHeaderBytes;
    bank->bucketCount = kAnimBankBuckets;
    bank->bucketMask = kAnimBankBuckets - 1;
    bank->nextFree = AnimBankIsHeap(bank) ? 0 : kAnimBankHeaderBytes;
}

void AnimBankFree(AnimBank* bank) {
    if (bank && AnimBankIsHeap(bank)) MemFreeRaw(bank);
}

bool AnimBankIsHeap(const AnimBank* bank) { return bank->capacity == 0 && bank->heapRoom != 0; }

// Takes room at the end of the block and hands it out zeroed, so fields the caller leaves alone
// read 0. An offset of 0 can stand for failure because the header fills the first 300 bytes.
std::uint32_t AnimBankAlloc(AnimBank** bankp, std::uint32_t size) {
    AnimBank* bank = *bankp;
    // Summed in 64 bits, so a size close to 2^32 comes out as too large instead of wrapping to a
    // small one.
    const std::uint64_t end = static_cast<std::uint64_t>(bank->used) + ((static_cast<std::uint64_t>(size) + 3) & ~3ull);
    if (!AnimBankIsHeap(bank)) {
        if (end >= bank->capacity) return 0;
    } else if (end > bank->heapRoom) {
        if (end > kHeapBankLimit) return 0;
        // Doubling keeps moves rare: from 4096, a need of 5000 gives 8192, and a need of 10000
        // gives exactly 10000.
        std::uint64_t room = static_cast<std::uint64_t>(bank->heapRoom) * 2;
        if (room < end) room = end;
        if (room > kHeapBankLimit) room = kHeapBankLimit;
        void* moved = MemReallocRaw(bank, static_cast<std::size_t>(room));
        if (!moved) return 0;
        bank = *bankp = static_cast<AnimBank*>(moved);
        bank->heapRoom = static_cast<std::uint32_t>(room);
    }
    const std::uint32_t at = bank->used;
    std::memset(Base(bank) + at, 0, static_cast<std::size_t>(end - at));
    bank->used = static_cast<std::uint32_t>(end);
    if (!AnimBankIsHeap(bank)) bank->nextFree = bank->used;
    return at;
}

// walk.anm becomes WALK. Only a to z change case. The rest of cut is zeroed, which ends the string
// for the hash and gives equal names equal bytes.
std::uint32_t AnimBankNameHash(const char* name, std::size_t length, char cut[kAnimNameBytes]) {
    std::size_t n = 0;
    while (n < length && n < kAnimNameBytes - 1 && name[n] != '\0' && name[n] != '.') {
        const char c = name[n];
        cut[n] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        ++n;
    }
    std::memset(cut + n, 0, kAnimNameBytes - n);
    return Fnv1Hash32(cut, kFnv1Basis32);
}

AnimBank* AnimBankParse(GodStream& stream, void* buffer, std::uint32_t size) {
    g_error[0] = '\0';
    // Creating the bank empties the buffer, so whatever bank it held is gone even if the parse
    // then fails.
    AnimBank* bank = AnimBankCreate(buffer, size);
    if (!bank) {
        SetError(buffer ? "the slot holds less than a bank header" : "no memory for a bank");
        return nullptr;
    }
    // The shared-track table is large for a loader thread's stack.
    auto* parser = static_cast<BankParser*>(MemAllocRaw(sizeof(BankParser)));
    if (!parser) {
        SetError("no memory to parse a bank");
        AnimBankFree(bank);
        return nullptr;
    }
    // Constructed in raw heap memory, so its destructor is called by hand before the memory goes
    // back.
    new (parser) BankParser(stream, bank);
    const bool ok = parser->Run();
    // Run can have moved a heap bank, which leaves the pointer from AnimBankCreate stale.
    bank = parser->Bank();
    parser->~BankParser();
    MemFreeRaw(parser);
    if (ok) return bank;
    AnimBankFree(bank);
    return nullptr;
}

const char* AnimBankLastParseError() { return g_error; }

// clip and events may each be null when not wanted, and stay untouched when the key is not found.
// Key 0x1234 looks in bucket 0x34, which is 52, and the whole hash is compared along the chain.
bool AnimBankFind(const AnimBank* bank, std::uint32_t key, const AnimClip** clip, const AnimEventList** events) {
    if (!bank || bank->valid != 1 || bank->tag != kAnimBankTag) return false;
    // Acquiring the head makes its entry and those behind it visible as the parser left them, so
    // next can be read plainly.
    std::uint32_t at =
        std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(bank->buckets[key & (kAnimBankBuckets - 1)]))
            .load(std::memory_order_acquire);
    while (at) {
        const auto* entry = At<AnimBankEntry>(bank, at);
        if (entry->hash == key) {
            if (clip) *clip = At<AnimClip>(bank, entry->clip);
            if (events) *events = entry->events ? At<AnimEventList>(bank, entry->events) : nullptr;
            return true;
        }
        at = entry->next;
    }
    return false;
}

void AnimBankForAllEntries(const AnimBank* bank, void (*callback)(const AnimBankEntry& entry, void* data),
                           void* data) {
    if (!bank || bank->valid != 1 || bank->tag != kAnimBankTag) return;
    // Within a bucket the newest entry comes first. next is read after the callback returns, so
    // the callback must leave the entry in place.
    for (std::uint32_t head : bank->buckets) {
        for (std::uint32_t at = head; at; at = At<AnimBankEntry>(bank, at)->next) callback(*At<AnimBankEntry>(bank, at), data);
    }
}

// Does not assume that the list is sorted by time: with events at 2.0 and then 1.0, a search from
// 0.5 gives the one at 2.0. An event exactly at time counts.
const AnimEvent* AnimEventFind(const AnimEventList* events, std::int32_t id, float time) {
    if (!events) return nullptr;
    const AnimEvent* e = AnimEventsOf(events);
    for (std::uint32_t i = 0; i < events->count; ++i) {
        if (e[i].time >= time && (id == -1 || e[i].id == static_cast<std::uint32_t>(id))) return &e[i];
    }
    return nullptr;
}

// event must point into this same list, since its index comes from pointer subtraction.
const AnimEvent* AnimEventFindNext(const AnimEventList* events, const AnimEvent* event) {
    if (!events || !event) return nullptr;
    const AnimEvent* first = AnimEventsOf(events);
    const auto index = static_cast<std::uint32_t>(event - first);
    return index + 1 < events->count ? event + 1 : nullptr;
}
