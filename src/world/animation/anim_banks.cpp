/*
 * Owns the level's bank slots: an array of slot records and one block cut into their buffers, both
 * made by AnimBanksSetup and released by FreeSlots. RequestAnimBankLoad aims a slot at a bank and
 * queues the load; the loader then calls LoaderLoadAnimBank, and through LoadAnimBank the file
 * reaches AnimBankParseIntoSlot, which fills the slot's buffer. FindAnimation searches the slots
 * marked active. Plays that use a slot's memory are stopped before it is overwritten or freed.
 */
#include "world/animation/anim_banks.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/game_data_command.h"
#include "framework/loader_thread.h"
#include "platform/rw/rw_stream.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_system.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The level's one set of bank slots and their block, reached through free calls.
AnimBankSlot* g_slots = nullptr;
int g_slotCount = 0;
std::uint8_t* g_block = nullptr;
char g_error[256] = "";
char g_warning[256] = "";

void SetText(char* text, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void SetText(char* text, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, size, format, args);
    va_end(args);
}

void KeepName(AnimBankSlot& slot, const char* name) {
    std::snprintf(slot.name, sizeof slot.name, "%s", name ? name : "");
}

void StopPlaysFrom(const AnimBankSlot& slot) {
    if (slot.buffer) AnimStopPlaysFrom(slot.buffer, slot.buffer + slot.bufferSize);
}

// Plays are stopped first because they refer to key frames inside the buffers. A heap bank is an
// allocation of its own; the other buffers are parts of g_block and go with it.
void FreeSlots() {
    for (int i = 0; i < g_slotCount; ++i) {
        StopPlaysFrom(g_slots[i]);
        // The mend of the heap banks: they are freed whether the slot loaded or not.
        if (g_slots[i].heapBank) MemFreeRaw(g_slots[i].buffer);
        // The slots were built by placement new, so each is destroyed by hand before the array is
        // freed.
        g_slots[i].~AnimBankSlot();
    }
    MemFree(g_slots);
    MemFree(g_block);
    g_slots = nullptr;
    g_block = nullptr;
    g_slotCount = 0;
}

// The bank id does not travel with the queued request but is read from the slot, where
// RequestAnimBankLoad put it.
void LoaderLoadAnimBank(const char* name, std::uintptr_t slot) {
    AnimBankSlot* s = AnimBankSlotAt(static_cast<int>(slot));
    if (!s) {
        HostLog("animation banks: a load for slot %u, which does not exist\n", static_cast<unsigned>(slot));
        return;
    }
    LoadAnimBank(name, s->bankId, static_cast<int>(slot));
}

struct PlayingScan {
    bool playing = false;
};

// Sets the flag and never clears it, so one playing entry is enough whatever follows it.
void MarkPlaying(const AnimBankEntry& entry, void* data) {
    if (AnimPlayingFlag(entry.hash, true)) static_cast<PlayingScan*>(data)->playing = true;
}

}  // namespace

void AnimBanksInit() {
    FreeSlots();
    GetLoaderServices().loadAnimBank = LoaderLoadAnimBank;
}

// Slots and their banks carry over a restart.
void AnimBanksRestart() {}

void AnimBanksShutdown() { FreeSlots(); }

// Earlier slots are gone even when the arguments are then refused. sizes, when given, must hold
// count values; without it each slot gets defaultSize.
bool AnimBanksSetup(int count, std::uint32_t defaultSize, const std::uint32_t* sizes) {
    FreeSlots();
    if (count < 0 || count > kAnimBankMaxSlots) {
        HostLog("animation banks: %d slots asked for; at most %d\n", count, kAnimBankMaxSlots);
        return false;
    }
    // buffers is what the slots will take up and block what is allocated; they can differ because
    // each has its own minimum. The 64-bit sums do not wrap, so the limit below sees the true
    // total.
    std::uint64_t buffers = 0, block = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t size = sizes ? sizes[i] : defaultSize;
        buffers += size > kAnimBankSlotMinBytes ? size : kAnimBankSlotMinBytes;
        block += sizes ? (size > kAnimBankSlotMinShare ? size : kAnimBankSlotMinShare) : defaultSize;
    }
    // The block always holds the buffers, whatever the sizes.
    if (block < buffers) block = buffers;
    if (block > 0x7FFFFFFF) {
        HostLog("animation banks: %llu bytes of slots are too many\n", static_cast<unsigned long long>(block));
        return false;
    }
    // With a count of 0 one record is still allocated, so a null g_slots means that the allocation
    // failed.
    g_slots = static_cast<AnimBankSlot*>(MemAlloc(sizeof(AnimBankSlot) * static_cast<std::size_t>(count ? count : 1)));
    g_block = block ? static_cast<std::uint8_t*>(MemAlloc(static_cast<std::size_t>(block))) : nullptr;
    if (!g_slots || (block && !g_block)) {
        HostLog("animation banks: no memory for %llu bytes of slots\n", static_cast<unsigned long long>(block));
        MemFree(g_slots);
        MemFree(g_block);
        g_slots = nullptr;
        g_block = nullptr;
        return false;
    }
    std::uint8_t* at = g_block;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t size = sizes ? sizes[i] : defaultSize;
        AnimBankSlot* slot = new (&g_slots[i]) AnimBankSlot{};
        slot->index = static_cast<std::uint32_t>(i);
        slot->buffer = at;
        slot->bufferSize = size > kAnimBankSlotMinBytes ? size : kAnimBankSlotMinBytes;
        // An empty bank until one is loaded: a slot searched early finds nothing.
        AnimBankCreate(slot->buffer, slot->bufferSize);
        at += slot->bufferSize;
    }
    // Set last, so AnimBankSlotAt hands out no slot before all of them are built.
    g_slotCount = count;
    return true;
}

int AnimBankSlotCount() { return g_slotCount; }

AnimBankSlot* AnimBankSlotAt(int index) { return index >= 0 && index < g_slotCount ? &g_slots[index] : nullptr; }

bool AnimBankIsLoaded(GodID id, int slot) {
    const AnimBankSlot* s = AnimBankSlotAt(slot);
    return s && s->bankId == id && s->loaded;
}

// The folder is the name through its first underscore and the two characters after it: run_ab_fast
// gives ANIMGRPS\RUN_AB\RUN_AB_FAST, and idle, without an underscore, gives ANIMGRPS\IDLE.
void AnimBankPath(const char* name, char* out, std::size_t size) {
    if (!out || size == 0) return;
    if (!name) name = "";
    char folder[40] = "";
    if (const char* bar = std::strchr(name, '_')) {
        std::size_t n = static_cast<std::size_t>(bar - name) + 3;
        const std::size_t length = std::strlen(name);
        if (n > length) n = length;
        // Leaves two places in folder for the backslash and the terminator.
        if (n > sizeof folder - 2) n = sizeof folder - 2;
        std::memcpy(folder, name, n);
        folder[n] = '\\';
        folder[n + 1] = '\0';
    }
    std::snprintf(out, size, "ANIMGRPS\\%s%s", folder, name);
    for (char* p = out; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
}

// Loads within the call. True comes back after a failure too; AnimBankIsLoaded tells whether the
// bank is there.
bool LoadAnimBank(const char* name, GodID id, int slot) {
    AnimBankSlot* s = AnimBankSlotAt(slot);
    if (!s) {
        SetText(g_error, sizeof g_error, "Anim bank slot %d does not exist!", slot);
        HostLog("animation banks: %s\n", g_error);
        return true;
    }
    s->bankId = id;
    // From here on FindAnimation searches the slot, also while the parse is still adding entries.
    s->flags |= kAnimBankSlotActive;
    KeepName(*s, name);
    char path[128];
    AnimBankPath(name, path, sizeof path);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path);
    if (!stream) {
        s->loaded = 0;
        SetText(g_error, sizeof g_error, "Unabled to open anim bank file: %s!", path);
        HostLog("animation banks: %s\n", g_error);
        return true;
    }
    RwGodStream in(stream, path);
    AnimBankRequest request;
    request.slot = slot;
    request.bankId = id;
    // Points at the local path, so the request is good only during this call.
    request.name = path;
    AnimBankParseIntoSlot(&in, request);
    RwStreamClose(stream, nullptr);
    return true;
}

bool RequestAnimBankLoad(const char* name, GodID id, int slot, const RwV3d* position) {
    AnimBankSlot* s = AnimBankSlotAt(slot);
    if (!s) {
        HostLog("animation banks: a request for slot %d, which does not exist, is dropped\n", slot);
        return false;
    }
    // Compares the slot's target, which is set as soon as a load is queued, so a repeated request
    // does not queue a second one.
    if (s->bankId == id) return false;
    // A copy in another slot draws a warning but does not stop the load. The text counts slots
    // from 1, so slot 0 reads as 1.
    for (int i = 0; i < g_slotCount; ++i) {
        if (i == slot || g_slots[i].bankId != id) continue;
        SetText(g_warning, sizeof g_warning,
                "ERROR! Cannot load anim bank %x:%x into slot %d.  It is already loaded in %d!!\n",
                static_cast<unsigned>(id.first), static_cast<unsigned>(id.second), slot + 1, i + 1);
        HostLog("animation banks: %s", g_warning);
    }
    PlayingScan scan;
    // Has to run before StopPlaysFrom, which ends the plays it looks for. A hit only warns; the
    // load goes ahead.
    AnimBankForAllEntries(reinterpret_cast<const AnimBank*>(s->buffer), MarkPlaying, &scan);
    if (scan.playing) {
        if (position)
            SetText(g_warning, sizeof g_warning,
                    "ERROR: Can't unload a bank with active animations.  AnimPackTrigger @ position %9.4f, %9.4f, "
                    "%9.4f\n",
                    static_cast<double>(position->x), static_cast<double>(position->y),
                    static_cast<double>(position->z));
        else
            SetText(g_warning, sizeof g_warning, "ERROR: Can't unload a bank with active animations from SCRIPT");
        HostLog("animation banks: %s%s", g_warning, position ? "" : "\n");
    }
    // Their key frames are about to be overwritten.
    StopPlaysFrom(*s);
    // The slot stays out of FindAnimation until LoadAnimBank marks it active again.
    s->flags &= ~kAnimBankSlotActive;
    // Must be set before the request is queued, because LoaderLoadAnimBank takes the id from here.
    s->bankId = id;
    s->loaded = 0;
    if (!QueueLoadRequest(eAnimGroup, name ? name : "", static_cast<std::uintptr_t>(slot))) {
        // Left targeted, the slot would refuse every later request for this bank.
        s->bankId = GodID{};
        HostLog("animation banks: the loader's ring is full; the load of %s into slot %d is dropped\n",
                name ? name : "", slot);
        return false;
    }
    return true;
}

bool AnimBankParseIntoSlot(GodStream* stream, const AnimBankRequest& request) {
    AnimBankSlot* s = AnimBankSlotAt(request.slot);
    if (!stream) {
        SetText(g_error, sizeof g_error, "Unabled to open anim bank file: %s!", request.name);
        HostLog("animation banks: %s\n", g_error);
        return false;
    }
    if (!s || !s->buffer) {
        SetText(g_error, sizeof g_error, "Anim bank slot %d does not exist for %s!", request.slot, request.name);
        HostLog("animation banks: %s\n", g_error);
        return false;
    }
    // Has to come before the parse, which empties the buffer at once.
    StopPlaysFrom(*s);
    if (!AnimBankParse(*stream, s->buffer, s->bufferSize)) {
        s->loaded = 0;
        // The kept text is the same for every parse failure; the actual cause goes to the log.
        SetText(g_error, sizeof g_error,
                "\nBAD DATA! BAD DATA! BAD DATA!\n\nNot enough memory to load anim bank file\n into anim bank slot %d\n",
                request.slot);
        HostLog("animation banks: %s: %s; slot %d not loaded\n", request.name, AnimBankLastParseError(), request.slot);
        return false;
    }
    s->loaded = 1;
    return true;
}

// The stream stays the caller's to close. A null one is passed on so that the usual error text is
// set.
bool AnimBankParseGameData(RwStream* stream, int slot, GodID bankId) {
    if (!stream) return AnimBankParseIntoSlot(nullptr, AnimBankRequest{slot, bankId, "AnimDataSet Request"});
    RwGodStream in(stream, "AnimDataSet Request");
    return AnimBankParseIntoSlot(&in, AnimBankRequest{slot, bankId, "AnimDataSet Request"});
}

// Expects a heap bank, since heapBank makes FreeSlots release it with MemFreeRaw. The slot takes
// ownership only on true; on false the bank is still the caller's.
bool AnimBankAttachToFreeSlot(AnimBank* bank) {
    if (!bank) return false;
    for (int i = 0; i < g_slotCount; ++i) {
        AnimBankSlot& s = g_slots[i];
        if (s.buffer) continue;
        s.flags = kAnimBankSlotActive;
        s.buffer = reinterpret_cast<std::uint8_t*>(bank);
        // The used part is enough for StopPlaysFrom, as it holds all of the bank's key frames.
        s.bufferSize = bank->used;
        s.heapBank = true;
        return true;
    }
    return false;
}

// Searches in slot order, so with the same key in two banks the lower slot wins. It asks for
// active, not loaded: a bank still being read yields the animations it has so far. Both outputs
// stay untouched on false.
bool FindAnimation(std::uint32_t key, const AnimClip** clip, const AnimEventList** events) {
    for (int i = 0; i < g_slotCount; ++i) {
        const AnimBankSlot& s = g_slots[i];
        if (!(s.flags & kAnimBankSlotActive) || !s.buffer) continue;
        if (AnimBankFind(reinterpret_cast<const AnimBank*>(s.buffer), key, clip, events)) return true;
    }
    return false;
}

// Both texts keep the latest message; a later success does not clear them.
const char* AnimBankErrorText() { return g_error; }
const char* AnimBankWarningText() { return g_warning; }
