/*
 * Loads numbered sound banks into fixed slots and keeps the aliases that refer to their waves.
 * Requests wait in a queue whose head AudioUpdateBankQueue moves on by at most one state per call:
 * it clears the target slot, submits the load to the loader thread and, once
 * AudioLoadHeadSoundBank has marked it loaded, pops it and posts SoundBankLoaded. A slot holds a
 * wave dictionary and a list of alias nodes. The aliases live in the asset database and may be
 * shared by several banks, so bankCount decides when unloading releases one.
 */
#include "audio/audio_banks.h"

#include "audio/sound_layer.h"
#include "core/file_in.h"
#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/loader_thread.h"
#include "god/god_asset_factory.h"
#include "god/god_basic_sound_alias.h"
#include "god/god_database.h"
#include "god/god_string_pool.h"
#include "platform/rwa/rwa_library.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"
#include "script/messaging/tavimessman.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kSoundBankAssetType = 19;
constexpr long kMaxWaveFile = 64L << 20;
// Languages whose aliases carry subtitles.
constexpr bool kSubtitledLanguage[kAudioLanguages] = {true, true, true, false, false, true, true, false,
                                                      false, false, false, false, false, false, false};

// The fixed request queue and bank slots of the one sound bank loader, fed from every area.
SoundBankRequest g_queue[kSoundBankRequests];
SoundBankSlot g_slots[kSoundBankSlots];

bool ValidSlot(std::int32_t slot) { return slot >= 0 && slot < kSoundBankSlots; }

// Little-endian, read byte by byte so that alignment does not matter: the bytes 10 01 00 00 (hex)
// give 272.
std::uint32_t Word(const std::uint8_t* at) {
    return at[0] | (static_cast<std::uint32_t>(at[1]) << 8) | (static_cast<std::uint32_t>(at[2]) << 16) |
           (static_cast<std::uint32_t>(at[3]) << 24);
}

void PostLoaded(const SoundBankRef& ref) {
    HostLog("sound banks: bank %d in slot %d: SoundBankLoaded\n", ref.bank, ref.slot);
    tavimessman::PostMessage("SoundBankLoaded", nullptr, nullptr, nullptr, nullptr, 0, true, false);
}

void BuildRequestPaths(SoundBankRequest& r) {
    if (r.ref.bank >= 0) BuildSoundBankPaths(r.aliasPath, r.wavePath, r.ref.bank);
}

// Copies the record's fields into a new alias.
void FillAlias(GodBasicSoundAlias& a, const std::uint8_t* rec) {
    auto u8 = [&](int at) { return static_cast<std::uint8_t>(rec[at]); };
    auto u16 = [&](int at) { return static_cast<std::uint16_t>(rec[at] | (rec[at + 1] << 8)); };
    a.baseFrequency = u16(8);
    a.volumeVariation = u8(12);
    a.duck = u8(16);
    a.duckPercent = u8(20);
    a.pitch = u16(24);
    a.pitchVariation = u16(28);
    a.nearDistance = u16(32);
    a.farDistance = u16(36);
    a.volume = u8(40);
    a.loop = u8(44);
    a.playChance = u8(48);
    a.category = u8(52);
    a.heardByAI = u8(60);
    a.instantNoise = u8(64);
    a.hearingRange = u16(68);
    a.noiseKind = u8(72);
    int language = AudioTextLanguage();
    // The language indexes both this table and the text below, so it must lie in 0 to
    // kAudioLanguages - 1.
    if (!kSubtitledLanguage[language]) return;
    // Each language has 256 bytes from offset 76 on, so language 2 starts at 588.
    const char* text = reinterpret_cast<const char*>(rec + 76 + 256 * language);
    std::size_t length = strnlen(text, kSubtitleTextSize - 1);  // ends at byte 255 at the latest
    if (length == 0) return;
    a.subtitle = GodAssetStringAlloc();
    if (!a.subtitle) return;
    std::memcpy(a.subtitle, text, length);
    a.subtitle[length] = '\0';
}

}  // namespace

void BuildSoundBankPaths(char* aliasPath, char* wavePath, int bankNumber) {
    // Banks are grouped by thirty: bank 47 gives first 30, folder 30_59 and a file name of 0047.
    int first = (bankNumber / 30) * 30;
    char folder[32], awd[16], agd[16];
    std::snprintf(folder, sizeof folder, "%d_%d\\", first, first + 29);
    std::snprintf(awd, sizeof awd, "%.4d.awd", bankNumber);
    std::snprintf(agd, sizeof agd, "%.4d.agd", bankNumber);
    char language[32];
    std::snprintf(language, sizeof language, "%s", AudioLanguageFolder(AudioPathLanguage()));
    // The joined path is put in upper case as a whole, language folder included. The buffer must
    // hold kSoundBankPathSize bytes.
    auto build = [&](char* out, const char* kind, const char* file) {
        std::snprintf(out, kSoundBankPathSize, "%s%s%s%s%s", kind, folder, language, "\\PS2_", file);
        for (char* c = out; *c; ++c) {
            if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
        }
    };
    if (wavePath) build(wavePath, "SB_AWD\\", awd);
    if (aliasPath) build(aliasPath, "SB_AGD\\", agd);
}

void AudioBanksReset() {
    for (SoundBankRequest& r : g_queue) r.Clear();
    // Only forgets what the slots pointed to; releasing aliases and destroying dictionaries is the
    // work of AudioUnloadSoundBank.
    for (SoundBankSlot& s : g_slots) s = SoundBankSlot{};
    for (SoundBankRef& r : AudioAmbientList().refs) r.Clear();
}

SoundBankRequest* AudioBankQueue() { return g_queue; }
SoundBankSlot* AudioBankSlot(int slot) { return ValidSlot(slot) ? &g_slots[slot] : nullptr; }
SoundBankRef* AudioReducedVolumeBankList() { return AudioAmbientList().refs; }

void AudioQueueSoundBank(const SoundBankRef& ref) {
    // A negative slot is dropped without a log line, unlike the refusals below.
    if (ref.slot < 0) return;
    if (!ValidSlot(ref.slot) || ref.bank < 0) {
        HostLog("sound banks: bank %d for slot %d refused\n", ref.bank, ref.slot);
        return;
    }
    for (SoundBankRequest& r : g_queue) {
        if (!r.IsEmpty()) continue;
        r.ref = ref;
        r.state = SoundBankRequest::eNew;
        BuildRequestPaths(r);
        return;
    }
    HostLog("sound banks: queue full, bank %d dropped\n", ref.bank);
}

// Shifts the requests down one place, so a reference to g_queue[0] then shows the next request;
// callers copy the ref they need first. The new head's paths are rebuilt with the path language
// now in force.
void AudioPopBankQueue() {
    for (int i = 1; i < kSoundBankRequests; ++i) g_queue[i - 1] = g_queue[i];
    g_queue[kSoundBankRequests - 1].Clear();
    BuildRequestPaths(g_queue[0]);
}

void AudioUpdateBankQueue() {
    SoundBankRequest& head = g_queue[0];
    // Nothing to do when either half of the head's id is all ones, but a loaded head is still let
    // through, or it would block the queue.
    if (head.state != SoundBankRequest::eLoaded &&
        (head.ref.id.first == 0xFFFFFFFFu || head.ref.id.second == 0xFFFFFFFFu)) {
        return;
    }
    SoundBankSlot* slot = AudioBankSlot(head.ref.slot);
    switch (head.state) {
        case SoundBankRequest::eNew:
            head.state = SoundBankRequest::eChecking;
            break;
        case SoundBankRequest::eChecking:
            if (!slot) {  // the queue refuses these; a bad head is dropped
                AudioPopBankQueue();
                break;
            }
            if (slot->aliases || slot->waves) {
                // The slot already holds this bank: no load is needed, but SoundBankLoaded is
                // still posted, as after a real load.
                if (slot->ref.id == head.ref.id) {
                    const SoundBankRef held = head.ref;
                    AudioPopBankQueue();
                    PostLoaded(held);
                    break;
                }
                // A load overwrites slot->waves and adds to slot->aliases, so the old bank has to
                // go first.
                AudioUnloadSoundBank(head.ref.slot);
            }
            head.state = SoundBankRequest::eSubmit;
            break;
        case SoundBankRequest::eSubmit:
            QueueLoadRequest(eLoadSoundBank, head.wavePath, 0);
            head.state = SoundBankRequest::eLoading;
            break;
        case SoundBankRequest::eLoaded: {
            const SoundBankRef loaded = head.ref;
            AudioPopBankQueue();
            PostLoaded(loaded);
            break;
        }
        default:  // 3 to 6: the loader thread has it
            break;
    }
}

// Marks the head loaded even when a file was missing, since AudioLoadSoundBank returns no result;
// the queue can then move on.
void AudioLoadHeadSoundBank() {
    AudioLoadSoundBank(g_queue[0].ref, 1);
    g_queue[0].state = SoundBankRequest::eLoaded;
}

void AudioLoadSoundBank(const SoundBankRef& ref, int fromLoader) {
    SoundBankSlot* slot = AudioBankSlot(ref.slot);
    if (ref.slot < 0) return;
    if (!slot || ref.bank < 0) {
        HostLog("sound banks: bank %d for slot %d refused\n", ref.bank, ref.slot);
        return;
    }
    // Set before the files are opened, so the slot carries this ref even when the wave file is
    // missing. In that case the alias file is not read either.
    slot->ref = ref;
    char wavePath[kSoundBankPathSize];
    BuildSoundBankPaths(nullptr, wavePath, slot->ref.bank);
    cFileIn* in = nullptr;
    cFileIn::Open(wavePath, in);
    if (!in) {
        HostLog("sound banks: %s not found\n", wavePath);
        return;
    }
    long size = in->Size();
    // An empty wave file or one above 64 MB is skipped, yet the aliases are still read below.
    if (size > 0 && size <= kMaxWaveFile) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        if (in->ReadBytes(bytes.data(), bytes.size())) {
            int status = 0;
            RwaWaveDict* dict = RwaWaveDict::Read(bytes.data(), bytes.size(), &status);
            if (status == kRwaStatusLoaded) slot->waves = dict;
            if (!dict) HostLog("sound banks: %s is not a wave dictionary\n", wavePath);
        }
    }
    delete in;
    AudioReadAliasFile(ref);
    if (fromLoader == 0) g_queue[0].Clear();
}

void AudioReadAliasFile(const SoundBankRef& ref) {
    SoundBankSlot* slot = AudioBankSlot(ref.slot);
    if (!slot || ref.bank < 0) return;
    slot->ref = ref;
    char aliasPath[kSoundBankPathSize];
    BuildSoundBankPaths(aliasPath, nullptr, ref.bank);
    cFileIn* in = nullptr;
    cFileIn::Open(aliasPath, in);
    if (!in) return;
    std::uint8_t header[16];
    long size = in->Size();
    if (!in->ReadBytes(header, sizeof header)) {
        delete in;
        return;
    }
    std::uint32_t count = Word(header + 12);
    // Dividing the bytes after the 16-byte header avoids a product that could overflow. A size
    // below zero skips this test, and the loop then ends at the first short record.
    if (size >= 0 && count > static_cast<std::uint64_t>(size - 16) / kAliasEntrySize) {
        HostLog("sound banks: %s: %u records do not fit the file\n", aliasPath, count);
        delete in;
        return;
    }
    std::vector<std::uint8_t> entry(kAliasEntrySize);
    for (std::uint32_t n = 0; n < count; ++n) {
        if (!in->ReadBytes(entry.data(), entry.size())) break;  // a short record ends the file
        const std::uint8_t* rec = entry.data() + 12;
        GodID id{Word(rec), Word(rec + 4)};
        // Another bank may have brought this alias already; it is then reused with its fields as
        // they are, and only a new one is filled from the record.
        GodAsset* asset = GodAssetLookup(id);
        if (!asset) asset = GodAssetFindPending(id);
        if (!asset) {
            asset = GodAssetCreate(id, GodBasicSoundAlias::kType);
            if (!asset) break;
            if (!GodAssetRegister(asset)) {
                GodAssetFreeRecord(asset);
                continue;
            }
            FillAlias(*static_cast<GodBasicSoundAlias*>(asset), rec);
        }
        // The id may name an asset of another type, which must not be cast to an alias.
        if (asset->GetType() != GodBasicSoundAlias::kType) continue;
        auto* alias = static_cast<GodBasicSoundAlias*>(asset);
        // Allocated before the count rises, so a failure leaves no bank counted without a node to
        // uncount it later.
        void* memory = MemAlloc(sizeof(SoundBankAliasNode));
        if (!memory) break;
        ++alias->bankCount;
        // The lambda answers whether this bank is in the ambient list at this moment; an id of
        // none never counts as listed.
        alias->AddBank(slot->ref.id, static_cast<std::int32_t>(Word(rec + 56)),
                       [&] {
                           for (const SoundBankRef& r : AudioAmbientList().refs) {
                               if (!slot->ref.id.IsNone() && r.id == slot->ref.id) return true;
                           }
                           return false;
                       }());
        slot->aliases = new (memory) SoundBankAliasNode{slot->aliases, id, alias};
    }
    delete in;
}

int AudioUnloadSoundBank(int slotNumber) {
    SoundBankSlot* slot = AudioBankSlot(slotNumber);
    if (!slot) return 1;
    const bool emptyId = slot->ref.id.first == 0xFFFFFFFFu && slot->ref.id.second == 0xFFFFFFFFu;
    if (emptyId && !slot->aliases && !slot->waves) return 1;
    for (SoundBankAliasNode* node = slot->aliases; node;) {
        SoundBankAliasNode* next = node->next;
        // Only an alias the database still holds under the node's id (it may
        // have been released without the bank).
        GodAsset* held = GodAssetLookup(node->id);
        if (!held) held = GodAssetFindPending(node->id);
        if (held == node->alias) {
            // An alias shared by two banks goes from 2 to 1 and stays; unloading the second bank
            // brings it to 0 and releases it.
            if (node->alias->bankCount > 0) --node->alias->bankCount;
            if (node->alias->bankCount == 0) {
                AudioForgetAlias(node->alias);
                GodAssetRelease(node->id);
            }
        }
        MemFree(node);
        node = next;
    }
    slot->aliases = nullptr;
    if (RwaWaveDict* dict = slot->waves) {
        // Cleared first so that AudioFindWave can no longer hand out a wave of this dictionary
        // while its voices are being stopped.
        slot->waves = nullptr;
        for (int i = 0; i < kMasterVoiceSlots; ++i) {
            AUDIO::Voice* v = AudioMasterVoice(i);
            // Voices on the master list must let go of their wave before the dictionary that holds
            // it is destroyed.
            if (!v || !v->wave || v->wave->dict != dict) continue;
            RwaVirtualVoiceStop(v);
            RwaVirtualVoiceAttachWave(v, nullptr);
            if (DuckingVoice == v) DuckingVoice = nullptr;
        }
        RwaService();
        RwaWaveDict::Destroy(dict);  // also stops voices outside the list
    }
    GodAsset* bank = GodAssetLookup(slot->ref.id);
    if (bank && bank->GetType() == kSoundBankAssetType) GodAssetRelease(slot->ref.id);
    slot->ref.Clear();
    return 1;
}

AudioWave* AudioFindWave(const GodBasicSoundAlias* alias) {
    if (!alias) return nullptr;
    // The alias's banks are tried in their stored order; the first one found with waves in a slot
    // decides, and later ones are not tried.
    for (const GodBasicSoundAlias::BankEntry& bank : alias->banks) {
        for (SoundBankSlot& s : g_slots) {
            if (s.waves && s.ref.id == bank.bank) return s.waves->Get(bank.wave);
        }
    }
    return nullptr;
}

void AudioReadLocateTable() {
    char path[kAudioPathSize];
    AudioBuildLocatePaths(path, nullptr);
    cFileIn* in = nullptr;
    cFileIn::Open(path, in);
    if (!in) return;
    std::uint8_t header[12];
    if (in->ReadBytes(header, sizeof header)) {
        std::int32_t* table = StreamLocateTable();
        // The 12 header bytes are read only to get past them. A short file ends the loop, and the
        // entries beyond keep their earlier values.
        for (int i = 0; i < kStreamLocateCount; ++i) {
            std::uint8_t w[4];
            if (!in->ReadBytes(w, sizeof w)) break;
            table[i] = static_cast<std::int32_t>(Word(w));
        }
    }
    delete in;
}
