#pragma once
// Sound banks: six slots that each hold a wave dictionary and the basic
// aliases of the bank's alias file, a queue of 20 requests the loader
// thread serves, the ambient bank list and the stream locate table.

#include "god/god_id.h"

#include <cstddef>
#include <cstdint>

class GodBasicSoundAlias;
class RwaWaveDict;
struct RwaWave;

using AudioWave = RwaWave;

constexpr int kSoundBankSlots = 6;
constexpr int kReducedVolumeBanks = 10;
constexpr int kSoundBankRequests = 20;
constexpr std::size_t kSoundBankPathSize = 256;
constexpr std::size_t kAliasRecordSize = 3916;
constexpr std::size_t kAliasEntrySize = 12 + kAliasRecordSize;

// A sound bank as level data names it: the bank's id, the bank slot (0-5,
// -1 none) it loads into and the bank file number (-1 none). Clear sets
// every word to -1 (empty).
struct SoundBankRef {
    GodID id{0xFFFFFFFFu, 0xFFFFFFFFu};
    std::int32_t slot = -1;
    std::int16_t bank = -1;
    std::uint16_t spare = 0xFFFF;
    void Clear() { *this = SoundBankRef{}; }
    bool IsEmpty() const { return id.first == 0xFFFFFFFFu || id.second == 0xFFFFFFFFu || bank == -1 || slot == -1; }
};
static_assert(sizeof(SoundBankRef) == 16, "a bank reference is four words");

struct SoundBankRequest {
    enum State { eNew = 0, eChecking = 1, eSubmit = 2, eLoading = 3, eLoaded = 7 };
    SoundBankRef ref;
    char wavePath[kSoundBankPathSize] = "";
    char aliasPath[kSoundBankPathSize] = "";
    int state = eNew;
    void Clear() {
        ref.id = GodID{0xFFFFFFFFu, 0xFFFFFFFFu};
        ref.slot = -1;
        ref.bank = -1;
        state = eNew;
    }
    bool IsEmpty() const { return ref.id.first == 0xFFFFFFFFu && ref.id.second == 0xFFFFFFFFu; }
};

struct SoundBankAliasNode {
    SoundBankAliasNode* next;
    GodID id;
    GodBasicSoundAlias* alias;
};

struct SoundBankSlot {
    RwaWaveDict* waves = nullptr;
    SoundBankAliasNode* aliases = nullptr;  // newest first
    SoundBankRef ref;
};

// Level start: the requests and slots empty, the ambient list cleared.
void AudioBanksReset();
// Refuses a negative or out-of-range slot or bank number; a full queue
// drops the request.
void AudioQueueSoundBank(const SoundBankRef& ref);
// Advances the head request (every running frame).
void AudioUpdateBankQueue();
// The loader thread's work for the head request: its load, then loaded.
void AudioLoadHeadSoundBank();
void AudioLoadSoundBank(const SoundBankRef& ref, int fromLoader);
void AudioReadAliasFile(const SoundBankRef& ref);
// 1 when the slot is empty afterwards.
int AudioUnloadSoundBank(int slot);
void AudioPopBankQueue();
SoundBankRequest* AudioBankQueue();
// Slot 0 to 5, else none.
SoundBankSlot* AudioBankSlot(int slot);

// The alias's wave in the loaded bank slots, or none.
AudioWave* AudioFindWave(const GodBasicSoundAlias* alias);
// The ambient bank list (aliases of these banks play softer).
SoundBankRef* AudioReducedVolumeBankList();

// "SB_AWD\f_l\LANG\PS2_nnnn.AWD" and the .AGD twin into 256-byte buffers;
// a null buffer is skipped.
void BuildSoundBankPaths(char* aliasPath, char* wavePath, int bankNumber);
void AudioReadLocateTable();
