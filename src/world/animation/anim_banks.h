#pragma once
// The animation bank slots. A level declares how many bytes each slot may
// use; all slot buffers are carved from one block, and each holds one bank
// (anim_bank.h) built in place. Level objects and scripts choose which bank
// sits in which slot and swap banks while the game runs, through the loader
// thread; animations are found by name hash in every active slot, lowest
// slot first.
//
// The loader thread builds a bank while the main thread looks animations up
// in it: the parse empties the buckets first and links each entry only when
// it is complete, so nothing is locked.

#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"

#include <cstddef>
#include <cstdint>

class GodStream;
struct AnimBank;
struct AnimClip;
struct AnimEventList;

constexpr std::uint32_t kAnimBankSlotActive = 0x80000000u;  // searched by FindAnimation
constexpr std::uint32_t kAnimBankSlotMinBytes = 300;         // room for a bank header
constexpr std::uint32_t kAnimBankSlotMinShare = 2048;
constexpr int kAnimBankMaxSlots = 32;
// What the level's bank info object asks for.
constexpr int kLevelAnimBankSlots = 6;
constexpr std::uint32_t kLevelAnimBankSlotBytes = 0x100000;

struct AnimBankSlot {
    std::uint32_t index = 0;
    std::uint32_t flags = 0;
    GodID bankId;
    std::uint8_t* buffer = nullptr;
    std::uint32_t bufferSize = 0;
    std::int32_t loaded = 0;
    char name[32] = {};
    // The buffer is a heap bank that was offered to the slot; the slot frees it.
    bool heapBank = false;
};

struct AnimBankRequest {
    int slot = 0;
    GodID bankId;
    const char* name = "";
};

// Module hooks: no slots at start (and the loader thread's bank loads are
// wired up); a restart keeps every bank; stop frees the slots' heap banks,
// the table and the block.
void AnimBanksInit();
void AnimBanksRestart();
void AnimBanksShutdown();

// count slots of max(sizes[i], 300) bytes each (defaultSize without sizes),
// carved from one block. False when the block cannot be had.
bool AnimBanksSetup(int count, std::uint32_t defaultSize, const std::uint32_t* sizes);
int AnimBankSlotCount();
// None outside the table.
AnimBankSlot* AnimBankSlotAt(int index);

bool AnimBankIsLoaded(GodID id, int slot);
// Loads the bank file into the slot now, on the calling thread. Always true;
// a file that is missing or bad leaves the slot not loaded, with the error text.
bool LoadAnimBank(const char* name, GodID id, int slot);
// Re-targets the slot and queues the load for the loader thread (which posts
// "AnimBankLoaded" when done); play slots playing from the bank being
// replaced are stopped now. False when the slot already holds the id, and
// when nothing could be queued.
bool RequestAnimBankLoad(const char* name, GodID id, int slot, const RwV3d* position);
// Parses the stream into the request's slot; false (with the error text)
// when there is no stream or slot, or the bank does not parse or fit.
bool AnimBankParseIntoSlot(GodStream* stream, const AnimBankRequest& request);
// The game data command's animation bank record: the body parsed into the
// slot as "AnimDataSet Request" (the framework's hook).
bool AnimBankParseGameData(struct RwStream* stream, int slot, GodID bankId);
// Offers a heap bank to the first slot without a buffer; the slot then owns
// it. False when there is none.
bool AnimBankAttachToFreeSlot(AnimBank* bank);

// The animation whose name hash is key, from the active slots in index order.
bool FindAnimation(std::uint32_t key, const AnimClip** clip, const AnimEventList** events);

// ANIMGRPS\FOLDER\NAME in upper case: the folder is the name up to its first
// '_' and two characters more; a name without '_' has no folder.
void AnimBankPath(const char* name, char* out, std::size_t size);
// The last failure's text, and the last warning (neither is shown).
const char* AnimBankErrorText();
const char* AnimBankWarningText();
