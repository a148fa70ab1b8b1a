/*
 * Serves files out of one pack by replacing entries in the engine's file function table. PackOpen
 * saves the table, reads the directory and installs the hooks; PackClose puts the table back. An
 * open packed file is a slot with its own position, and all slots share one real file handle, so
 * reads first move that handle to the slot's place. Names not in the pack, and handles from the
 * real range, go to the saved functions.
 */
#include "core/pack_file.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "core/name_hash.h"

#include <cstdio>
#include <cstring>

namespace {

// Handle 0 means a failed open, so slots are handed out from 1. Handles from 6 up are passed to
// the engine's own functions.
constexpr RwFileHandle kFirstSlotHandle = 1;
constexpr RwFileHandle kLastSlotHandle = kPackSlots - 1;
constexpr RwFileHandle kFirstRealHandle = 6;
constexpr int kSeekTries = 8;
// The pack position when the real file's position is not known.
constexpr std::uint64_t kPositionUnknown = ~std::uint64_t{0};

// The position counts from the start of the entry, not of the pack. The entry pointer refers into
// the directory and is valid only until PackClose frees it.
struct Slot {
    bool busy;
    bool end;
    const PackEntry* entry;
    std::uint32_t position;
};

// The position here is where the shared real file stands. Whatever moves that file must update it
// or mark it unknown, or SeekToSlot would skip a seek it needs.
struct Pack {
    bool open = false;
    RwFileHandle file = 0;
    unsigned char header[kPackHeaderSize] = {};
    PackEntry* directory = nullptr;
    int count = 0;
    std::uint64_t position = 0;
    RwFileFunctions saved{};
    Slot slots[kPackSlots] = {};
};

// The one pack open in the engine's global file table, hooked in at start-up.
Pack g_pack;

bool IsRealHandle(RwFileHandle h) { return h >= kFirstRealHandle; }

// The slot of a handle that names an open pack file, or none.
Slot* SlotOf(RwFileHandle h) {
    if (h < kFirstSlotHandle || h > kLastSlotHandle) return nullptr;
    Slot& s = g_pack.slots[h];
    return s.busy ? &s : nullptr;
}

// Assembles the value low byte first, whatever the host's byte order or the pointer's alignment:
// 34 12 00 00 gives 0x1234.
std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t ReadU64(const unsigned char* p) {
    return static_cast<std::uint64_t>(ReadU32(p)) | static_cast<std::uint64_t>(ReadU32(p + 4)) << 32;
}

bool ReadExactly(void* buffer, std::size_t n) {
    return g_pack.saved.rwfread(buffer, 1, n, g_pack.file) == n;
}

// Needs the saved table and an open real file. It runs before the hooks go in, so the engine's
// file access is left as it was.
void FailOpen(const char* why) {
    HostLog("pack: %s is not used: %s; files come from the disc\n", kPackFileName, why);
    g_pack.saved.rwfclose(g_pack.file);
    g_pack.file = 0;
    MemFreeRaw(g_pack.directory);
    g_pack.directory = nullptr;
    g_pack.count = 0;
}

// Reads the directory and keeps the entries whose bytes lie inside the pack.
bool ReadDirectory(std::uint32_t count, std::uint64_t packSize) {
    std::size_t bytes = static_cast<std::size_t>(count) * kPackEntrySize;
    // An empty directory still asks for one byte, so a null result can be taken as lack of memory.
    auto* raw = static_cast<unsigned char*>(MemAllocRaw(bytes ? bytes : 1));
    if (!raw) {
        FailOpen("no memory for its directory");
        return false;
    }
    if (bytes && !ReadExactly(raw, bytes)) {
        // Freed here because the directory pointer is not set yet, so FailOpen cannot reach this
        // block.
        MemFreeRaw(raw);
        FailOpen("its directory cannot be read");
        return false;
    }
    // Entries are decoded in place, front to back; each takes no more room than its record.
    auto* entries = reinterpret_cast<PackEntry*>(raw);
    int kept = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* r = raw + i * kPackEntrySize;
        // Decoded into a local first, since the write below may land on the very bytes being read.
        PackEntry e{ReadU32(r), ReadU32(r + 4), ReadU64(r + 8)};
        // Widened to 64 bits before adding, so a large offset plus size cannot wrap round and
        // pass. An entry ending exactly at the pack's end is kept.
        if (static_cast<std::uint64_t>(e.offset) + e.size > packSize) {
            HostLog("pack: entry %u (key %016llx) lies outside the pack and is skipped\n", i,
                    static_cast<unsigned long long>(e.key));
            continue;
        }
        std::memcpy(&entries[kept++], &e, sizeof e);
    }
    g_pack.directory = entries;
    g_pack.count = kept;
    return true;
}

// The table must already be copied to the saved one, because the hooks call through that copy.
// Entries not named here stay the engine's.
void InstallHooks() {
    RwFileFunctions* t = RwOsGetFileInterface();
    t->rwfexist = PackFExist;
    t->rwfopen = PackFOpen;
    t->rwfclose = PackFClose;
    t->rwfread = PackFRead;
    t->rwfgets = PackFGets;
    t->rwfeof = PackFEof;
    t->rwfseek = PackFSeek;
    // Streams learn a file's length by seeking to its end and asking the
    // position: a packed file must answer as a loose one does.
    t->rwftell = PackFTell;
}

// Places the real file at the slot's entry plus target.
bool SeekReal(const Slot& s, std::uint32_t target) {
    long where = static_cast<long>(s.entry->offset) + static_cast<long>(target);
    for (int attempt = 1; attempt <= kSeekTries; ++attempt) {
        if (attempt > 1) HostLog("********************** Seek retry #%d\n", attempt - 1);
        if (g_pack.saved.rwfseek(g_pack.file, where, SEEK_SET) == 0) {
            g_pack.position = static_cast<std::uint64_t>(where);
            return true;
        }
    }
    HostLog("pack: cannot seek to %ld\n", where);
    g_pack.position = kPositionUnknown;
    return false;
}

// Sequential reads from one slot need no seek. With an entry at 4096 and the slot at 100, the file
// must stand at 4196; a read through another slot moves it away and forces one.
bool SeekToSlot(Slot& s) {
    if (static_cast<std::uint64_t>(s.entry->offset) + s.position == g_pack.position) return true;
    return SeekReal(s, s.position);
}

}  // namespace

int PackOpen() {
    if (g_pack.open) return 0;
    for (Slot& s : g_pack.slots) s = Slot{};
    g_pack.slots[0].busy = true;
    g_pack.saved = *RwOsGetFileInterface();
    const RwFileFunctions& f = g_pack.saved;
    // Checked before the file is opened, since the steps below and the hooks call these without
    // testing them again.
    if (!f.rwfopen || !f.rwfclose || !f.rwfread || !f.rwfseek || !f.rwfgets || !f.rwftell) return 0;
    g_pack.file = f.rwfopen(kPackFileName, "rb");
    if (!g_pack.file) return 0;

    if (f.rwfseek(g_pack.file, 0, SEEK_END) != 0) {
        FailOpen("its size cannot be found");
        return 0;
    }
    long end = f.rwftell(g_pack.file);
    if (end < static_cast<long>(kPackHeaderSize) || f.rwfseek(g_pack.file, 0, SEEK_SET) != 0 ||
        !ReadExactly(g_pack.header, kPackHeaderSize)) {
        FailOpen("its header cannot be read");
        return 0;
    }
    auto packSize = static_cast<std::uint64_t>(end);
    std::uint32_t count = ReadU32(g_pack.header + kPackCountOffset);
    // Dividing the room left after the header avoids overflow and bounds the directory allocation
    // by the file's real size.
    if (count > (packSize - kPackHeaderSize) / kPackEntrySize) {
        char why[96];
        std::snprintf(why, sizeof why, "its entry count %u does not fit the file", count);
        FailOpen(why);
        return 0;
    }
    if (!ReadDirectory(count, packSize)) return 0;
    // The reads above leave the file just past the directory, and this records that place for the
    // first SeekToSlot.
    g_pack.position = kPackHeaderSize + static_cast<std::uint64_t>(count) * kPackEntrySize;
    // Comes last, so any failure above leaves the engine's table untouched.
    InstallHooks();
    g_pack.open = true;
    return 1;
}

// Ends every packed handle at once: the slots are cleared along with the directory they point
// into. Handles of real files keep working through the restored table.
int PackClose() {
    if (!g_pack.open) return 0;
    RwFileFunctions* t = RwOsGetFileInterface();
    *t = g_pack.saved;
    g_pack.saved.rwfclose(g_pack.file);
    g_pack.file = 0;
    MemFreeRaw(g_pack.directory);
    g_pack.directory = nullptr;
    g_pack.count = 0;
    for (Slot& s : g_pack.slots) s = Slot{};
    g_pack.open = false;
    return 1;
}

bool PackIsOpen() { return g_pack.open; }

std::uint64_t PackLookupKey(const char* name) {
    if (!name) return PackNameKey("");
    // Drops everything up to the first colon, so "disc:models/a.dff" and "MODELS\A.DFF" give the
    // same key.
    const char* colon = std::strchr(name, ':');
    return PackNameKey(colon ? colon + 1 : name);
}

// A linear search by key alone; with duplicate keys the first entry in the directory wins.
const PackEntry* PackFindEntry(const char* name) {
    if (!g_pack.open || !name) return nullptr;
    std::uint64_t key = PackLookupKey(name);
    for (int i = 0; i < g_pack.count; ++i) {
        if (g_pack.directory[i].key == key) return &g_pack.directory[i];
    }
    return nullptr;
}

int PackEntryCount() { return g_pack.count; }

std::uint32_t PackSlotFileSize(RwFileHandle handle) {
    const Slot* s = SlotOf(handle);
    return s ? s->entry->size : 0;
}

bool PackFExist(const char* name) { return PackFindEntry(name) != nullptr; }

RwFileHandle PackFOpen(const char* name, const char* mode) {
    bool writing = mode && std::strpbrk(mode, "wW");
    // A mode containing w skips the pack, so a file to be written is opened by the engine even
    // when the pack holds that name.
    const PackEntry* entry = writing ? nullptr : PackFindEntry(name);
    if (!entry) return g_pack.saved.rwfopen ? g_pack.saved.rwfopen(name, mode) : 0;
    // Each open takes its own slot, so the same name can be open twice at different positions.
    // With every slot busy the open fails and does not fall back to the disc.
    for (RwFileHandle h = kFirstSlotHandle; h <= kLastSlotHandle; ++h) {
        Slot& s = g_pack.slots[h];
        if (s.busy) continue;
        s = Slot{true, false, entry, 0};
        return h;
    }
    return 0;
}

int PackFClose(RwFileHandle handle) {
    if (IsRealHandle(handle)) return g_pack.saved.rwfclose(handle);
    Slot* s = SlotOf(handle);
    if (!s) return -1;
    // Only the slot is released; the real file stays open for the others.
    s->busy = false;
    return 0;
}

std::size_t PackFRead(void* buffer, std::size_t size, std::size_t count, RwFileHandle handle) {
    if (IsRealHandle(handle)) return g_pack.saved.rwfread(buffer, size, count, handle);
    Slot* s = SlotOf(handle);
    if (!s || !buffer) return 0;
    // Refuses a product that would overflow instead of reading a wrapped, smaller amount.
    if (size != 0 && count > SIZE_MAX / size) return 0;
    std::size_t n = size * count;
    if (n == 0 || s->end) return 0;
    if (!SeekToSlot(*s)) return 0;
    std::size_t left = s->entry->size - s->position;
    // A read that exactly reaches the end also sets the end flag. With 40 bytes left, asking for
    // 40 or for 50 returns 40 and marks the end, and later reads give 0 until a seek moves back
    // inside.
    if (n < left) {
        s->end = false;
    } else {
        s->end = true;
        n = left;
    }
    if (n == 0) return 0;
    std::size_t got = g_pack.saved.rwfread(buffer, 1, n, g_pack.file);
    // Both positions advance by what was really read, which lets the next read skip its seek.
    s->position += static_cast<std::uint32_t>(got);
    g_pack.position += got;
    if (got < n) s->end = true;
    return got;
}

char* PackFGets(char* buffer, int length, RwFileHandle handle) {
    if (IsRealHandle(handle)) return g_pack.saved.rwfgets(buffer, length, handle);
    Slot* s = SlotOf(handle);
    if (!s || !buffer || s->end) return nullptr;
    if (!SeekToSlot(*s)) return nullptr;
    std::uint32_t size = s->entry->size;
    if (s->position >= size) {
        s->end = true;
        return nullptr;
    }
    std::uint64_t left = size - s->position;
    std::uint64_t wanted = length < 0 ? 0 : static_cast<std::uint64_t>(length);
    // The line reader stores at most limit - 1 characters, so left + 1 lets it take all that
    // remains and no more. With 5 bytes left and a buffer of 80 the limit is 6.
    int limit = static_cast<int>(left + 1 < wanted ? left + 1 : wanted);
    // The line reader does not say how many bytes it took, so the count comes from the real file's
    // position before and after.
    long before = g_pack.saved.rwftell(g_pack.file);
    if (!g_pack.saved.rwfgets(buffer, limit, g_pack.file)) {
        s->end = true;
        // A failed read may have moved the file, so the next access has to seek.
        g_pack.position = kPositionUnknown;
        return nullptr;
    }
    long after = g_pack.saved.rwftell(g_pack.file);
    std::uint64_t consumed = after > before ? static_cast<std::uint64_t>(after - before) : 0;
    // A line read never runs past the entry: limit - 1 characters at most.
    if (consumed > left) {
        consumed = left;
        s->end = true;
    }
    s->position += static_cast<std::uint32_t>(consumed);
    g_pack.position = static_cast<std::uint64_t>(after);
    if (s->position >= size) s->end = true;
    return buffer;
}

int PackFEof(RwFileHandle handle) {
    if (IsRealHandle(handle)) return g_pack.saved.rwfeof(handle);
    const Slot* s = SlotOf(handle);
    // A handle that names no open slot reports the end, which stops a loop that reads until then.
    return s ? (s->end ? 1 : 0) : 1;
}

long PackFTell(RwFileHandle handle) {
    if (IsRealHandle(handle)) return g_pack.saved.rwftell ? g_pack.saved.rwftell(handle) : -1;
    Slot* s = SlotOf(handle);
    return s ? static_cast<long>(s->position) : -1;
}

int PackFSeek(RwFileHandle handle, long offset, int whence) {
    if (IsRealHandle(handle)) return g_pack.saved.rwfseek(handle, offset, whence);
    Slot* s = SlotOf(handle);
    if (!s) return -1;
    long long size = s->entry->size;
    long long target;
    switch (whence) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = static_cast<long long>(s->position) + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return -1;
    }
    // Targets are held within the entry: in a file of 100 bytes, 10 past the end lands on 100, and
    // 50 back from 20 lands on 0.
    if (target < 0) target = 0;
    if (target > size) target = size;
    s->position = static_cast<std::uint32_t>(target);
    // Seeks the real file at once instead of waiting for the next read, so the caller learns of a
    // failure here.
    if (!SeekReal(*s, s->position)) return -1;
    // Back inside the entry, the file reads again, as a loose file would.
    if (s->position < s->entry->size) s->end = false;
    return 0;
}
