// Game object database records from level data, with the game's record
// types installed. The first byte chooses the form: even, record groups
// delivered while requests for their ids are pending (each record's first
// header word, which the database does not read, names the type it is
// asked for and how: low byte the type, bit 8 with a callback that keeps
// it, bit 9 with one that declines it); odd, an asset set of the type
// (first byte / 2) % 6 names among the set kinds, read as the game data
// command reads one. No reader leaves its body or the stream, and the
// database's shutdown gives back everything the records took.

#include "ai/perception/ai_hearing.h"
#include "audio/alias_sequence.h"
#include "audio/audio_banks.h"
#include "audio/audio_stream.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "core/settings_record.h"
#include "framework/run_state.h"
#include "game/game_hooks.h"
#include "game/program_variants.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "input_balance.h"
#include "platform/rw/rp_random.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kMaxRequests = 64;
constexpr std::uint32_t kKeepCallback = 0x100;
constexpr std::uint32_t kDeclineCallback = 0x200;
// The record types of the six set kinds of the game data command.
constexpr int kSetTypes[6] = {13, 30, 28, 27, 29, 42};

int Keep(GodAsset*, void*, void*) { return 1; }
int Decline(GodAsset*, void*, void*) { return 0; }

// Asks for every record of the stream, walking it header by header.
void RequestEveryRecord(const std::uint8_t* data, std::size_t size) {
    GodMemoryStream walk(data, size);
    GodRecordHeader h;
    for (int n = 0; n < kMaxRequests && GodReadRecordHeader(walk, &h); ++n) {
        const int type = static_cast<int>(h.kind & 0xFF);
        if (h.kind & kKeepCallback) GodAssetRequest(h.id, type, Keep, nullptr, nullptr);
        if (h.kind & kDeclineCallback) GodAssetRequest(h.id, type, Decline, nullptr, nullptr);
        if (!(h.kind & (kKeepCallback | kDeclineCallback))) GodAssetRequest(h.id, type, nullptr, nullptr, nullptr);
        if (!walk.SkipExact(h.BodyLength())) break;
    }
}

void DeliverGroups(const std::uint8_t* data, std::size_t size) {
    RequestEveryRecord(data, size);
    GodMemoryStream stream(data, size);
    GodRecordHeader header;
    while (GodReadRecordHeader(stream, &header)) {
        if (!GodAssetReadRecords(stream, header)) break;
        if (stream.Position() > size) std::abort();
    }
}

// A count, then records made, registered and read in the set form of the type.
void ReadSet(const std::uint8_t* data, std::size_t size, int type) {
    GodMemoryStream in(data, size);
    std::uint32_t count = 0;
    if (!in.ReadU32(&count)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        GodRecordHeader h;
        if (!GodReadRecordHeader(in, &h) || !h.HasValidLength()) return;
        GodAsset* record = GodAssetLookup(h.id) || GodAssetFindPending(h.id) ? nullptr : GodAssetCreate(h.id, type);
        if (record && !GodAssetRegister(record)) {
            GodAssetFreeRecord(record);
            record = nullptr;
        }
        if (!record) {
            if (!in.SkipExact(h.BodyLength())) return;
            continue;
        }
        GodAssetReadSetBody(record, in, h);
        if (in.Position() > size) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Before the pools exist, as at start-up, with mpgame's table.
    RegisterMultiPlayerVariants();
    InstallGameHooks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const InputBalance balance;
    ProfileDefaults();
    RunState = 0;
    PendingLoadSteps = 0;
    RpRandomSeed(1);
    AudioGlobalSoundSettings() = GlobalSoundSettings{};
    for (int i = 0; i < kReducedVolumeBanks; ++i) AudioReducedVolumeBankList()[i].Clear();
    for (int i = 0; i < kStreamLocateCount; ++i) StreamLocateTable()[i] = 0;
    AIHearing::Start();
    GodAssetPoolsInit();

    if (data[0] & 1)
        ReadSet(data + 1, size - 1, kSetTypes[(data[0] >> 1) % 6]);
    else
        DeliverGroups(data + 1, size - 1);

    GodAssetPoolsShutdown();
    AIHearing::Shutdown();
    LevelSurfaceTableFree();
    AliasSequencesReset();
    AudioStream::ResetAll();
    AudioStopAllVoices();
    PendingLoadSteps = 0;
    return 0;
}
