#include "core/private_heap.h"

#include "core/host_log.h"

#include <cerrno>
#include <cstring>

// Boundary-tagged chunks with exact-size bins for small chunks and
// half-octave bins with best fit for large ones, carved from a top chunk
// that grows through HeapArenaMoreCore. Every link is a 32-bit offset from
// the arena's start, so the whole state fits the arena header.
//
// Chunk at offset c: u32 size of the chunk before (valid while that one is
// free), u32 size with flags; the payload follows at c + 8 and is 16-byte
// aligned. A free chunk keeps its list links in the payload. Free chunks
// never touch each other or the top chunk.

struct HeapArena {
    std::uint32_t magic;
    std::uint32_t blockSize;
    std::uint32_t firstChunk;  // 0 until the state is set up
    std::uint32_t top;         // the top chunk runs from here to regionNext
    std::uint32_t trimThreshold;
    std::uint32_t topPad;
    std::uint32_t bytesInUse;
    std::uint32_t peakInUse;
    std::uint32_t binMap[4];
    std::uint32_t bins[128];
    std::uint32_t regionNext;
    std::uint32_t regionRemaining;
};
static_assert(sizeof(HeapArena) <= kHeapArenaHeaderBytes);

namespace {

constexpr std::uint32_t kMagic = 0x41524E41;  // "ARNA"
constexpr std::uint32_t kInUse = 1;
constexpr std::uint32_t kPrevInUse = 2;
constexpr std::uint32_t kFlags = 15;
constexpr std::uint32_t kHeader = 8;
constexpr std::uint32_t kMinChunk = 16;
constexpr std::uint32_t kAlign = 16;
constexpr std::uint32_t kSmallLimit = 1024;
constexpr int kBinCount = 128;
constexpr std::size_t kLargestRequest = 0xFFFFFFE0u;

// The arena allocations go to, switched by callers of every area, as the console's was.
HeapArena* g_current = nullptr;

char* Base(HeapArena* a) { return reinterpret_cast<char*>(a); }

std::uint32_t Word(HeapArena* a, std::uint32_t off) {
    std::uint32_t v;
    std::memcpy(&v, Base(a) + off, 4);
    return v;
}

void SetWord(HeapArena* a, std::uint32_t off, std::uint32_t v) { std::memcpy(Base(a) + off, &v, 4); }

std::uint32_t PrevSize(HeapArena* a, std::uint32_t c) { return Word(a, c); }
void SetPrevSize(HeapArena* a, std::uint32_t c, std::uint32_t v) { SetWord(a, c, v); }
std::uint32_t Head(HeapArena* a, std::uint32_t c) { return Word(a, c + 4); }
void SetHead(HeapArena* a, std::uint32_t c, std::uint32_t v) { SetWord(a, c + 4, v); }
std::uint32_t SizeOf(HeapArena* a, std::uint32_t c) { return Head(a, c) & ~kFlags; }
std::uint32_t NextLink(HeapArena* a, std::uint32_t c) { return Word(a, c + 8); }
std::uint32_t PrevLink(HeapArena* a, std::uint32_t c) { return Word(a, c + 12); }
void SetNextLink(HeapArena* a, std::uint32_t c, std::uint32_t v) { SetWord(a, c + 8, v); }
void SetPrevLink(HeapArena* a, std::uint32_t c, std::uint32_t v) { SetWord(a, c + 12, v); }

int BinIndex(std::uint32_t size) {
    if (size < kSmallLimit) return static_cast<int>(size >> 4);
    int p = 31 - __builtin_clz(size);
    int half = static_cast<int>((size >> (p - 1)) & 1);
    return 64 + (p - 10) * 2 + half;
}

void MarkBin(HeapArena* a, int i, bool used) {
    std::uint32_t bit = 1u << (i & 31);
    if (used) {
        a->binMap[i >> 5] |= bit;
    } else {
        a->binMap[i >> 5] &= ~bit;
    }
}

void Link(HeapArena* a, std::uint32_t c) {
    int i = BinIndex(SizeOf(a, c));
    std::uint32_t head = a->bins[i];
    SetNextLink(a, c, head);
    SetPrevLink(a, c, 0);
    if (head) SetPrevLink(a, head, c);
    a->bins[i] = c;
    MarkBin(a, i, true);
}

void Unlink(HeapArena* a, std::uint32_t c) {
    int i = BinIndex(SizeOf(a, c));
    std::uint32_t next = NextLink(a, c);
    std::uint32_t prev = PrevLink(a, c);
    if (prev) {
        SetNextLink(a, prev, next);
    } else {
        a->bins[i] = next;
    }
    if (next) SetPrevLink(a, next, prev);
    if (!a->bins[i]) MarkBin(a, i, false);
}

std::uint32_t ChunkSizeFor(std::size_t request) {
    std::size_t n = (request + kHeader + kAlign - 1) & ~static_cast<std::size_t>(kAlign - 1);
    return static_cast<std::uint32_t>(n < kMinChunk ? kMinChunk : n);
}

// The smallest chunk of the bin that holds at least size, or 0.
std::uint32_t BestInBin(HeapArena* a, int i, std::uint32_t size) {
    std::uint32_t best = 0;
    for (std::uint32_t c = a->bins[i]; c; c = NextLink(a, c)) {
        std::uint32_t s = SizeOf(a, c);
        if (s >= size && (!best || s < SizeOf(a, best))) best = c;
        if (s == size) break;
    }
    return best;
}

std::uint32_t FindFit(HeapArena* a, std::uint32_t size) {
    int i = BinIndex(size);
    if (std::uint32_t c = BestInBin(a, i, size)) return c;
    for (int j = i + 1; j < kBinCount; ++j) {
        std::uint32_t word = a->binMap[j >> 5] >> (j & 31);
        if (!word) {
            j |= 31;  // nothing more in this word
            continue;
        }
        j += __builtin_ctz(word);
        if (j >= kBinCount) break;
        return BestInBin(a, j, size);
    }
    return 0;
}

std::uint32_t TopSize(HeapArena* a) { return a->regionNext - a->top; }

bool HeapInitState(HeapArena* a) {
    if (a->firstChunk) return true;
    // The first payload lands on the alignment, wherever the block lies.
    auto start = reinterpret_cast<std::uintptr_t>(Base(a)) + kHeapArenaHeaderBytes + kHeader;
    auto pad = static_cast<std::uint32_t>((kAlign - start % kAlign) % kAlign);
    if (HeapArenaMoreCore(pad) == reinterpret_cast<void*>(-1)) return false;
    a->firstChunk = static_cast<std::uint32_t>(kHeapArenaHeaderBytes) + pad;
    a->top = a->firstChunk;
    return true;
}

// Grows the top chunk to at least size bytes.
bool HeapSysAlloc(HeapArena* a, std::uint32_t size) {
    std::uint32_t have = TopSize(a);
    if (have >= size) return true;
    return HeapArenaMoreCore(static_cast<std::ptrdiff_t>(size - have + a->topPad)) != reinterpret_cast<void*>(-1);
}

// Gives a large free top back to the region.
void HeapSysTrim(HeapArena* a) {
    std::uint32_t have = TopSize(a);
    if (have <= a->trimThreshold) return;
    HeapArenaMoreCore(-static_cast<std::ptrdiff_t>(have & ~(kAlign - 1)));
}

void NoteInUse(HeapArena* a, std::int64_t delta) {
    a->bytesInUse = static_cast<std::uint32_t>(a->bytesInUse + delta);
    if (a->bytesInUse > a->peakInUse) a->peakInUse = a->bytesInUse;
}

// The chunk of a payload handed out by this arena, or 0.
std::uint32_t ChunkOf(HeapArena* a, const void* p) {
    const char* b = Base(a);
    auto* q = static_cast<const char*>(p);
    if (!a->firstChunk || q < b + a->firstChunk + kHeader || q >= b + a->top) return 0;
    auto c = static_cast<std::uint32_t>(q - b) - kHeader;
    if ((c - a->firstChunk) % kAlign != 0) return 0;
    std::uint32_t head = Head(a, c);
    std::uint32_t size = head & ~kFlags;
    if (!(head & kInUse) || size < kMinChunk || size > a->top - c) return 0;
    return c;
}

// Releases chunk c (marked in use), merging it with free neighbours and the top.
void ReleaseChunk(HeapArena* a, std::uint32_t c) {
    std::uint32_t head = Head(a, c);
    std::uint32_t size = head & ~kFlags;
    std::uint32_t prevInUse = head & kPrevInUse;
    // A second release of the same block then finds it free.
    SetHead(a, c, head & ~kInUse);
    if (!prevInUse) {
        std::uint32_t ps = PrevSize(a, c);
        c -= ps;
        Unlink(a, c);
        size += ps;
        prevInUse = Head(a, c) & kPrevInUse;
    }
    std::uint32_t next = c + size;
    if (next == a->top) {
        a->top = c;
        HeapSysTrim(a);
        return;
    }
    if (!(Head(a, next) & kInUse)) {
        std::uint32_t ns = SizeOf(a, next);
        Unlink(a, next);
        size += ns;
        next = c + size;
    }
    SetHead(a, c, size | prevInUse);
    SetPrevSize(a, next, size);
    SetHead(a, next, Head(a, next) & ~kPrevInUse);
    Link(a, c);
}

// Cuts chunk c (in use) down to size, releasing the rest.
void ShrinkChunk(HeapArena* a, std::uint32_t c, std::uint32_t size) {
    std::uint32_t head = Head(a, c);
    std::uint32_t have = head & ~kFlags;
    if (have - size < kMinChunk) return;
    SetHead(a, c, size | (head & kFlags));
    std::uint32_t rest = c + size;
    SetHead(a, rest, (have - size) | kInUse | kPrevInUse);
    NoteInUse(a, -static_cast<std::int64_t>(have - size));
    ReleaseChunk(a, rest);
}

void Fail() { errno = ENOMEM; }

}  // namespace

HeapArena** HeapCurrentArena() { return &g_current; }

HeapArena* HeapSelectArena(HeapArena* arena) {
    HeapArena* previous = g_current;
    g_current = arena;
    return previous;
}

HeapArena* HeapArenaCreate(void* block, std::size_t size) {
    if (!block || size < kHeapArenaHeaderBytes || size > 0xFFFFFFFFu) return nullptr;
    std::memset(block, 0, kHeapArenaHeaderBytes);
    auto* a = static_cast<HeapArena*>(block);
    a->magic = kMagic;
    a->blockSize = static_cast<std::uint32_t>(size);
    a->trimThreshold = 0x20000;
    a->topPad = 0;
    a->regionNext = static_cast<std::uint32_t>(kHeapArenaHeaderBytes);
    a->regionRemaining = static_cast<std::uint32_t>(size - kHeapArenaHeaderBytes);
    g_current = a;
    return a;
}

void* HeapArenaMoreCore(std::ptrdiff_t n) {
    HeapArena* a = g_current;
    void* failed = reinterpret_cast<void*>(-1);
    if (!a) return failed;
    if (n > static_cast<std::ptrdiff_t>(a->regionRemaining)) return failed;
    if (n < 0 && -n > static_cast<std::ptrdiff_t>(a->regionNext - kHeapArenaHeaderBytes)) return failed;
    void* old = Base(a) + a->regionNext;
    a->regionNext = static_cast<std::uint32_t>(a->regionNext + n);
    a->regionRemaining = static_cast<std::uint32_t>(a->regionRemaining - n);
    return old;
}

void* HeapMalloc(std::size_t size) {
    HeapArena* a = g_current;
    if (!a || size >= kLargestRequest || size > a->blockSize || !HeapInitState(a)) {
        Fail();
        return nullptr;
    }
    std::uint32_t need = ChunkSizeFor(size);
    std::uint32_t c = FindFit(a, need);
    if (c) {
        Unlink(a, c);
        std::uint32_t have = SizeOf(a, c);
        SetHead(a, c, have | kInUse | (Head(a, c) & kPrevInUse));
        SetHead(a, c + have, Head(a, c + have) | kPrevInUse);
        NoteInUse(a, have);
        ShrinkChunk(a, c, need);
    } else {
        if (!HeapSysAlloc(a, need)) {
            Fail();
            return nullptr;
        }
        c = a->top;
        a->top += need;
        // The chunk before the top is always in use.
        SetHead(a, c, need | kInUse | kPrevInUse);
        NoteInUse(a, need);
    }
    return Base(a) + c + kHeader;
}

void HeapFree(void* block) {
    if (!block) return;
    HeapArena* a = g_current;
    std::uint32_t c = a ? ChunkOf(a, block) : 0;
    if (!c) {
        HostLog("heap: refused to free %p: not a block in use in the current arena\n", block);
        return;
    }
    NoteInUse(a, -static_cast<std::int64_t>(SizeOf(a, c)));
    ReleaseChunk(a, c);
}

void* HeapRealloc(void* block, std::size_t size) {
    if (!block) return HeapMalloc(size);
    HeapArena* a = g_current;
    std::uint32_t c = a ? ChunkOf(a, block) : 0;
    if (!c) {
        HostLog("heap: refused to resize %p: not a block in use in the current arena\n", block);
        Fail();
        return nullptr;
    }
    if (size >= kLargestRequest || size > a->blockSize) {
        Fail();
        return nullptr;
    }
    std::uint32_t need = ChunkSizeFor(size);
    std::uint32_t have = SizeOf(a, c);
    if (need <= have) {
        ShrinkChunk(a, c, need);
        return block;
    }
    std::uint32_t next = c + have;
    if (next == a->top) {
        if (HeapSysAlloc(a, need - have)) {
            a->top = c + need;
            SetHead(a, c, need | (Head(a, c) & kFlags));
            NoteInUse(a, need - have);
            return block;
        }
    } else if (!(Head(a, next) & kInUse) && have + SizeOf(a, next) >= need) {
        std::uint32_t ns = SizeOf(a, next);
        Unlink(a, next);
        SetHead(a, c, (have + ns) | (Head(a, c) & kFlags));
        SetHead(a, c + have + ns, Head(a, c + have + ns) | kPrevInUse);
        NoteInUse(a, ns);
        ShrinkChunk(a, c, need);
        return block;
    }
    void* moved = HeapMalloc(size);
    if (!moved) return nullptr;
    std::memcpy(moved, block, have - kHeader);
    HeapFree(block);
    return moved;
}

std::size_t HeapArenaBytesInUse() { return g_current ? g_current->bytesInUse : 0; }

std::size_t HeapArenaRegionLeft() { return g_current ? g_current->regionRemaining : 0; }
