/*
 * Carves one region, obtained on first use, into blocks that lie side by side, each behind a
 * 16-byte header. Free blocks also hang in bins by size, with a bit mask showing which bins hold
 * any. Allocation finds a block, takes it out of its bin and splits off what is left; freeing
 * merges the block with free neighbours and files the result again. Thus no two free blocks stay
 * adjacent. The public functions take the mutex, and the functions ending in Locked expect it to
 * be held.
 */
#include "core/general_heap.h"

#include "core/more_core.h"

#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HEAP_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define HEAP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
// Extra bytes at the end of each block that stay poisoned, so that an overrun is reported.
constexpr std::size_t kRedZone = 16;
#else
#define HEAP_POISON(p, n) ((void)(p), (void)(n))
#define HEAP_UNPOISON(p, n) ((void)(p), (void)(n))
constexpr std::size_t kRedZone = 0;
#endif

namespace {

// Every block starts with this header; sizes include it and are multiples of 16.
struct Header {
    std::uint64_t prevSize;  // size of the block before, valid when that one is free
    std::uint64_t sizeFlags;
};
// Stored in the payload of a free block, so it costs nothing while the block is in use, but sets
// the least size a block may have.
struct FreeLinks {
    Header* next;
    Header* prev;
};

// Sizes are multiples of 16, which leaves the low four bits of sizeFlags free for flags.
constexpr std::uint64_t kInUse = 1;
constexpr std::uint64_t kPrevInUse = 2;
constexpr std::size_t kHeader = sizeof(Header);
constexpr std::size_t kMinBlock = 32;
constexpr int kBins = 128;

struct Heap {
    std::mutex mutex;  // for host threads outside the kernel's baton
    char* start = nullptr;
    char* end = nullptr;
    Header* bins[kBins] = {};
    // A bit is set exactly while its bin has a block; InsertFree and RemoveFree keep it so.
    std::uint64_t binMask[2] = {};
    // Counts whole blocks, headers included.
    std::size_t inUse = 0;
    bool initialised = false;
    bool failed = false;
};

// Never destroyed: globals may still free into it while the program exits.
Heap& H() {
    // The program's one heap, below every object that could own it.
    static Heap* h = new Heap;
    return *h;
}

std::size_t SizeOf(const Header* b) { return b->sizeFlags & ~std::uint64_t{15}; }
bool InUse(const Header* b) { return b->sizeFlags & kInUse; }
Header* NextBlock(Header* b) { return reinterpret_cast<Header*>(reinterpret_cast<char*>(b) + SizeOf(b)); }
FreeLinks* Links(Header* b) { return reinterpret_cast<FreeLinks*>(b + 1); }
void* Payload(Header* b) { return b + 1; }
Header* FromPayload(const void* p) { return const_cast<Header*>(static_cast<const Header*>(p) - 1); }

// Below 1024 each size has its own bin: 48 goes to bin 3. Above that, every power of two is cut
// into four bins: 1024 goes to bin 64 and 1536 to bin 66. The last bin also takes everything
// larger.
int BinOf(std::size_t size) {
    if (size < 1024) return static_cast<int>(size / 16);
    int log = 63 - __builtin_clzll(size);
    int bin = 64 + (log - 10) * 4 + static_cast<int>((size >> (log - 2)) & 3);
    return bin < kBins ? bin : kBins - 1;
}

void SetBit(Heap& h, int bin) { h.binMask[bin / 64] |= std::uint64_t{1} << (bin % 64); }
void ClearBit(Heap& h, int bin) { h.binMask[bin / 64] &= ~(std::uint64_t{1} << (bin % 64)); }

void InsertFree(Heap& h, Header* b) {
    int bin = BinOf(SizeOf(b));
    FreeLinks* l = Links(b);
    l->prev = nullptr;
    l->next = h.bins[bin];
    if (l->next) Links(l->next)->prev = b;
    h.bins[bin] = b;
    SetBit(h, bin);
}

// A free block's payload past its links is poisoned once, when the memory
// becomes free; splits and merges then touch only headers and links, so a
// large free block is never poisoned again as a whole.
void PoisonPayload(Header* b) {
    std::size_t rest = SizeOf(b) - kHeader - sizeof(FreeLinks);
    if (rest) HEAP_POISON(reinterpret_cast<char*>(Links(b) + 1), rest);
}

// The bin is worked out from the size, so a block must be removed before its size changes.
void RemoveFree(Heap& h, Header* b) {
    int bin = BinOf(SizeOf(b));
    FreeLinks* l = Links(b);
    if (l->prev)
        Links(l->prev)->next = l->next;
    else
        h.bins[bin] = l->next;
    if (l->next) Links(l->next)->prev = l->prev;
    if (!h.bins[bin]) ClearBit(h, bin);
}

// Marks the block's successor as following a free (or used) block.
void TellNext(Heap& h, Header* b) {
    Header* n = NextBlock(b);
    // The sentinel is never merged, so it needs no news of its neighbour.
    if (reinterpret_cast<char*>(n) >= h.end) return;
    if (InUse(b)) {
        n->sizeFlags |= kPrevInUse;
    } else {
        n->sizeFlags &= ~kPrevInUse;
        // Lets FreeLocked step back from the next block to this one's header.
        n->prevSize = SizeOf(b);
    }
}

bool Init(Heap& h) {
    if (h.initialised) return !h.failed;
    // Set before the attempt, so a failure is remembered and the region is not requested again.
    h.initialised = true;
    char* limit = static_cast<char*>(MoreCore(0));
    void* start = MoreCore(static_cast<std::ptrdiff_t>(MoreCoreRegionSize()));
    if (start == kMoreCoreFailed || !limit) {
        h.failed = true;
        return false;
    }
    std::uintptr_t s = (reinterpret_cast<std::uintptr_t>(start) + 15) & ~std::uintptr_t{15};
    std::uintptr_t e = reinterpret_cast<std::uintptr_t>(limit) & ~std::uintptr_t{15};
    // A final used sentinel header keeps NextBlock inside the region.
    e -= kHeader;
    h.start = reinterpret_cast<char*>(s);
    h.end = reinterpret_cast<char*>(e);
    Header* first = reinterpret_cast<Header*>(h.start);
    first->prevSize = 0;
    // Nothing lies before the first block; the flag stops a merge from reaching below the region.
    first->sizeFlags = (e - s) | kPrevInUse;
    Header* sentinel = reinterpret_cast<Header*>(h.end);
    sentinel->prevSize = e - s;
    sentinel->sizeFlags = kInUse;
    InsertFree(h, first);
    PoisonPayload(first);
    return true;
}

Header* FindFit(Heap& h, std::size_t need) {
    int bin = BinOf(need);
    // First fit within the exact bin.
    for (Header* b = h.bins[bin]; b; b = Links(b)->next) {
        // Bins from 64 up hold a range of sizes, so a block can be too small: a need of 1104
        // shares bin 64 with a block of 1040.
        if (SizeOf(b) >= need) return b;
    }
    // Then any block of a larger bin.
    for (int word = (bin + 1) / 64; word < 2; ++word) {
        std::uint64_t mask = h.binMask[word];
        int from = (word == (bin + 1) / 64) ? (bin + 1) % 64 : 0;
        // Drops the bins up to and including the one already searched. Every block in a higher bin
        // is large enough, so the first one found will do.
        if (from) mask &= ~((std::uint64_t{1} << from) - 1);
        if (mask) return h.bins[word * 64 + __builtin_ctzll(mask)];
    }
    return nullptr;
}

// Cuts `need` bytes off a free block (already removed from its list).
void Split(Heap& h, Header* b, std::size_t need) {
    std::size_t size = SizeOf(b);
    std::uint64_t prevFlag = b->sizeFlags & kPrevInUse;
    // A remainder too small for a header and links stays with the block. With 96 bytes, a need of
    // 48 leaves a free block of 48, while a need of 80 hands out all 96.
    if (size - need >= kMinBlock) {
        b->sizeFlags = need | kInUse | prevFlag;
        Header* rest = NextBlock(b);
        HEAP_UNPOISON(rest, kHeader + sizeof(FreeLinks));
        rest->sizeFlags = (size - need) | kPrevInUse;
        InsertFree(h, rest);
        // The block after the remainder still records the size from before the split.
        TellNext(h, rest);
    } else {
        b->sizeFlags = size | kInUse | prevFlag;
        TellNext(h, b);
    }
}

std::size_t BlockNeed(std::size_t size) {
    // Without a red zone, 20 bytes need 48: 36 with the header, rounded up to 16. A request for 0
    // bytes gets the minimum of 32.
    std::size_t need = (size + kRedZone + kHeader + 15) & ~std::size_t{15};
    return need < kMinBlock ? kMinBlock : need;
}

void* MallocLocked(Heap& h, std::size_t size) {
    if (!Init(h)) return nullptr;
    // Comes before BlockNeed, whose sum could wrap for a huge size.
    if (size > static_cast<std::size_t>(h.end - h.start)) return nullptr;
    std::size_t need = BlockNeed(size);
    Header* b = FindFit(h, need);
    if (!b) return nullptr;
    RemoveFree(h, b);
    Split(h, b, need);
    HEAP_UNPOISON(Payload(b), SizeOf(b) - kHeader);
    // Counted after Split, which settles the final size.
    h.inUse += SizeOf(b);
    std::size_t usable = SizeOf(b) - kHeader;
    if (usable > size) HEAP_POISON(static_cast<char*>(Payload(b)) + size, usable - size);
    return Payload(b);
}

void FreeLocked(Heap& h, void* p) {
    Header* b = FromPayload(p);
    // Uses the size before merging, the same amount that was added at allocation.
    h.inUse -= SizeOf(b);
    HEAP_UNPOISON(Payload(b), SizeOf(b) - kHeader);
    PoisonPayload(b);
    b->sizeFlags &= ~kInUse;
    // Merge with a free successor.
    Header* n = NextBlock(b);
    if (reinterpret_cast<char*>(n) < h.end && !InUse(n)) {
        RemoveFree(h, n);
        // One merge on each side is enough. Freeing 64 bytes between free blocks of 48 and 32
        // gives 96 here, then 144 starting at the predecessor.
        b->sizeFlags = (SizeOf(b) + SizeOf(n)) | (b->sizeFlags & kPrevInUse);
    }
    // Merge with a free predecessor.
    if (!(b->sizeFlags & kPrevInUse)) {
        // prevSize is valid only because the flag just tested says the predecessor is free.
        Header* prev = reinterpret_cast<Header*>(reinterpret_cast<char*>(b) - b->prevSize);
        RemoveFree(h, prev);
        prev->sizeFlags = (SizeOf(prev) + SizeOf(b)) | (prev->sizeFlags & kPrevInUse);
        b = prev;
    }
    InsertFree(h, b);
    TellNext(h, b);
}

}  // namespace

void* GeneralHeapMalloc(std::size_t size) {
    Heap& h = H();
    std::lock_guard<std::mutex> lock(h.mutex);
    return MallocLocked(h, size);
}

void GeneralHeapFree(void* block) {
    if (!block) return;
    Heap& h = H();
    std::lock_guard<std::mutex> lock(h.mutex);
    FreeLocked(h, block);
}

void* GeneralHeapRealloc(void* block, std::size_t size) {
    // These two cases run before the lock is taken, because the functions they call lock the same
    // non-recursive mutex.
    if (!block) return GeneralHeapMalloc(size);
    if (size == 0) {
        GeneralHeapFree(block);
        return nullptr;
    }
    Heap& h = H();
    std::lock_guard<std::mutex> lock(h.mutex);
    Header* b = FromPayload(block);
    std::size_t old = SizeOf(b) - kHeader;
    // A block that is already large enough stays where it is; shrinking does not return the rest
    // to the heap.
    if (BlockNeed(size) <= SizeOf(b)) {
        HEAP_UNPOISON(block, old);
        if (old > size) HEAP_POISON(static_cast<char*>(block) + size, old - size);
        return block;
    }
    void* fresh = MallocLocked(h, size);
    // On failure the old block stays allocated with its contents intact.
    if (!fresh) return nullptr;
    // The copy may read past the size last requested, into bytes that were poisoned.
    HEAP_UNPOISON(block, old);
    std::memcpy(fresh, block, old - kRedZone < size ? old - kRedZone : size);
    FreeLocked(h, block);
    return fresh;
}

void* GeneralHeapCalloc(std::size_t count, std::size_t size) {
    // Refuses a product that would wrap to a small size.
    if (size && count > SIZE_MAX / size) return nullptr;
    void* p = GeneralHeapMalloc(count * size);
    if (p) std::memset(p, 0, count * size);
    return p;
}

// The result can exceed the request: 20 bytes asked for give 32.
std::size_t GeneralHeapBlockSize(const void* block) {
    if (!block) return 0;
    return SizeOf(FromPayload(block)) - kHeader - kRedZone;
}

std::size_t GeneralHeapBytesInUse() {
    Heap& h = H();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.inUse;
}

std::size_t GeneralHeapRegionBytes() {
    Heap& h = H();
    std::lock_guard<std::mutex> lock(h.mutex);
    // Sets the bounds if nothing has been allocated yet; after a failed start both are null and
    // the result is 0.
    Init(h);
    return static_cast<std::size_t>(h.end - h.start);
}
