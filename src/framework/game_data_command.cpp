/*
 * Reads one game data chunk from a stream: a record header, then a body whose kind decides which
 * reader or hook receives it. GameDataCommand checks the lengths and dispatches. A body that goes
 * through BodyStream is copied to memory first, which stops its reader at the record's end; record
 * sets and nested records go through RwGodStream instead, which counts bytes against a limit. Some
 * kinds also lower PendingLoadSteps or move the loading bar, so the load sequence can follow what
 * has arrived.
 */
#include "framework/game_data_command.h"

#include "core/host_log.h"
#include "framework/framework_hooks.h"
#include "framework/level_load.h"
#include "framework/level_record_stream.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "framework/system_commands.h"
#include "framework/tex_dict_list.h"
#include "god/god_asset.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_record_header.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Bytes left from the current position, and 0 when the position is at or past the end. An unknown
// length gives the largest size_t, which no size check exceeds; callers that need a real length
// must test for it, as the named RwGodStream constructor does.
std::size_t StreamRemaining(const RwStream* s) {
    if (s->type == rwSTREAMMEMORY) return s->memoryLength > s->position ? s->memoryLength - s->position : 0;
    if (s->lengthKnown) return s->fileLength > s->position ? s->fileLength - s->position : 0;
    return static_cast<std::size_t>(-1);
}

// Reads the body into memory and opens a stream over it, so that a chunk
// search inside the record never runs past the record.
struct BodyStream {
    // The memory stream reads out of this buffer, so it must not be resized while the stream is
    // open.
    std::vector<std::uint8_t> bytes;
    RwMemory memory{};
    RwStream* stream = nullptr;
    bool Open(RwStream* from, std::uint32_t size) {
        // The size comes from the file: nothing is set aside for bytes the stream does not hold.
        if (size > StreamRemaining(from)) {
            HostLog("game data: a record body of %u bytes runs past the end of its stream; skipped\n",
                    static_cast<unsigned>(size));
            return false;
        }
        bytes.resize(size);
        if (size && RwStreamRead(from, bytes.data(), size) != size) return false;
        memory = RwMemory{bytes.data(), size};
        stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        return stream != nullptr;
    }
    // Runs before the members are destroyed, so the stream is closed while its buffer still
    // exists.
    ~BodyStream() {
        if (stream) RwStreamClose(stream, nullptr);
    }
};

void Step(int kind) {
    if (auto step = GetFrameworkHooks().loadingStep) step(kind);
}

// Loads count records, each a header and a body. A record that is not taken must have its body
// skipped exactly, or the next header would be read from the middle of it; when a skip or a header
// read fails, the set ends there.
void ReadSetRecords(RwGodStream& in, int typeCode) {
    std::uint32_t count = 0;
    if (!in.ReadU32(&count) || count == 0) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        GodRecordHeader h;
        if (!GodReadRecordHeader(in, &h)) return;
        if (!h.HasValidLength()) {
            HostLog("game data: record %u of a set has a length of %u; the set stops\n", static_cast<unsigned>(i),
                    static_cast<unsigned>(h.length));
            return;
        }
        // A record already known or pending keeps its place, and the copy in this set is passed
        // over.
        if (GodAssetLookup(h.id) || GodAssetFindPending(h.id)) {
            if (!in.SkipExact(h.BodyLength())) return;
            continue;
        }
        GodAsset* record = GodAssetCreate(h.id, typeCode);
        if (!record) {
            HostLog("game data: no room for a record of type %d; skipped\n", typeCode);
            if (!in.SkipExact(h.BodyLength())) return;
            continue;
        }
        // A record that cannot be registered is still owned here and has to be freed; a registered
        // one is not.
        if (!GodAssetRegister(record)) {
            GodAssetFreeRecord(record);
            if (!in.SkipExact(h.BodyLength())) return;
            continue;
        }
        GodAssetReadSetBody(record, in, h);
    }
}

// Takes off the load step the set accounts for, whether or not its records read well. If reading
// stops at 320 of 500 bytes, the remaining 180 are skipped.
void ReadRecordSet(RwStream* stream, std::size_t bodySize, int typeCode) {
    PendingLoadSteps -= 1;
    RwGodStream in(stream, bodySize);
    ReadSetRecords(in, typeCode);
    // A set that stopped early is realigned on the record's length.
    if (in.Position() < bodySize) in.Skip(bodySize - in.Position());
}

// Stores the map's name and asks for two assets. The step this record stood for is taken off first
// and each request adds one, so a full run raises PendingLoadSteps by one; an early return lowers
// it by one.
void ReadMapName(RwStream* stream, std::uint32_t bodySize) {
    PendingLoadSteps -= 1;
    if (bodySize == 0) return;
    if (bodySize > StreamRemaining(stream)) {
        HostLog("game data: a map name of %u bytes runs past the end of its stream; skipped\n",
                static_cast<unsigned>(bodySize));
        return;
    }
    std::vector<char> bytes(bodySize);
    if (RwStreamRead(stream, bytes.data(), bodySize) != bodySize) return;
    // Terminated and bounded before it becomes part of a key.
    std::size_t n = 0;
    while (n < bodySize && n < kMaxMapNameLength && bytes[n] != '\0') ++n;
    // Handed to SetLevelMapName and not freed here; the key below still reads it, so it must stay
    // alive after that call.
    auto* name = static_cast<char*>(RwMalloc(n + 1, rwMEMHINTDUR_EVENT));
    if (!name) return;
    std::memcpy(name, bytes.data(), n);
    name[n] = '\0';
    SetLevelMapName(name);
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    char key[128];
    // A name such as L_3_2 gives ZEB_MapData+HitDeathDataL_3_2+Filename; other shapes use the key
    // without a name. The length test comes first because the others index up to name[4].
    if (n >= 5 && name[0] == 'L' && name[1] == '_' && digit(name[2]) && name[3] == '_' && digit(name[4]))
        std::snprintf(key, sizeof key, "ZEB_MapData+HitDeathData%s+Filename", name);
    else
        std::snprintf(key, sizeof key, "ZEB_MapData+HitDeathData+Filename");
    GodAssetRequestByName(key, 18, nullptr, nullptr, nullptr);
    PendingLoadSteps += 1;
    GodAssetRequestByName("ZEB_MapData+SceneData+Filename", 24, nullptr, nullptr, nullptr);
    PendingLoadSteps += 1;
}

// Read by the world's banks, each inside the record's body; a clump bank is
// announced to the scripts as the loader announces one.
void DeliverBank(RwStream* stream, const GodRecordHeader& h, std::uint32_t bodySize) {
    if (bodySize == 0) return;
    const auto target = static_cast<std::int32_t>(h.fileKey);
    const FrameworkHooks& hooks = GetFrameworkHooks();
    // The sign bit marks a weapon bank, with the slot in bits 8 to 15 and the bank in the low 8
    // bits: 0x80000102 is bank 2 for slot 1. A key without the sign bit is the clump bank number
    // itself.
    if (target < 0) {
        const int slot = (target >> 8) & 0xFF;
        if (slot >= kWeaponBankSlots) {
            HostLog("game data: weapon bank slot %d is out of range; record skipped\n", slot);
            RwStreamSkip(stream, bodySize);
            return;
        }
        BodyStream body;
        if (!body.Open(stream, bodySize)) return;
        if (hooks.readWeaponBank)
            hooks.readWeaponBank(body.stream, slot, target & 0xFF);
        else
            HostLog("game data: no weapon banks to take bank %d\n", static_cast<int>(target & 0xFF));
        return;
    }
    BodyStream body;
    if (!body.Open(stream, bodySize)) return;
    if (!hooks.readClumpBank) {
        HostLog("game data: no clump banks to take bank %d\n", static_cast<int>(target));
        return;
    }
    hooks.readClumpBank(body.stream, target);
    // Posted after the hook returns, so the bank has been handed over before the scripts hear of
    // it.
    if (GetLoaderServices().postMessage) GetLoaderServices().postMessage("ClumpBankLoaded");
}

// Parsed by the world's animation banks; "AnimBankLoaded" follows while the
// level runs, posted with no target as the loader posts it.
void DeliverAnimBank(RwStream* stream, const GodRecordHeader& h, std::uint32_t bodySize) {
    if (bodySize == 0) return;
    const auto slot = static_cast<std::int32_t>(h.fileKey);
    BodyStream body;
    if (!body.Open(stream, bodySize)) return;
    if (auto parse = GetFrameworkHooks().animBankParseIntoSlot)
        parse(body.stream, slot, h.id);
    else
        HostLog("game data: no animation banks to take the bank for slot %d\n", static_cast<int>(slot));
    if (LevelRunning && GetLoaderServices().postMessage) GetLoaderServices().postMessage("AnimBankLoaded");
}

}  // namespace

RwGodStream::RwGodStream(RwStream* stream, std::size_t limit) : m_stream(stream), m_limit(limit) {}

// For a stream read to its end. An unknown length leaves the limit at 0, so reads return nothing.
RwGodStream::RwGodStream(RwStream* stream, const char* what) : m_stream(stream), m_limit(0) {
    if (!stream) return;
    const bool known = stream->type == rwSTREAMMEMORY || stream->lengthKnown;
    if (known)
        m_limit = StreamRemaining(stream);
    else
        HostLog("%s: the stream's length cannot be learned; nothing of it is read\n", what ? what : "stream");
}

// The smaller of what the stream holds and what the limit allows: with 60 allowed and 25 in the
// stream, it is 25.
std::size_t RwGodStream::Remaining() const {
    const std::size_t rest = StreamRemaining(m_stream);
    const std::size_t left = m_limit - m_done;
    return rest < left ? rest : left;
}

// Asks for no more than the limit leaves: after 90 of 100 bytes, a request for 20 reads at most
// 10. Only bytes that arrived are counted, so a caller has to compare the result with the size it
// wanted.
std::size_t RwGodStream::Read(void* out, std::size_t size) {
    const std::size_t left = m_limit - m_done;
    if (size > left) size = left;
    const RwUInt32 got = RwStreamRead(m_stream, out, static_cast<RwUInt32>(size));
    m_done += got;
    return got;
}

// Cut to what remains, then all or nothing: a failed skip returns 0 and counts no bytes.
std::size_t RwGodStream::Skip(std::size_t size) {
    std::size_t left = Remaining();
    if (size > left) size = left;
    if (!RwStreamSkip(m_stream, static_cast<RwUInt32>(size))) return 0;
    m_done += size;
    return size;
}

void GameDataCommand(const RwChunkHeaderInfo* chunk, RwStream* stream) {
    const std::uint32_t payload = chunk->length;
    if (payload < kGodRecordHeaderSize) {
        HostLog("game data: a chunk of %u bytes holds no record header; skipped\n", static_cast<unsigned>(payload));
        RwStreamSkip(stream, payload);
        return;
    }
    RwGodStream headerIn(stream, kGodRecordHeaderSize);
    GodRecordHeader h;
    if (!GodReadRecordHeader(headerIn, &h)) return;
    const std::uint32_t kind = h.kind;
    std::uint32_t length = h.length;
    // The record's length includes its header. The two nested-record kinds may carry a length that
    // does not fit, because their records go on beyond the chunk; other kinds are refused.
    if (length < kGodRecordHeaderSize || length > payload) {
        if (kind != eGameDataRecord && kind != eGameDataRecordB) {
            HostLog("game data: a kind %u record's length %u does not fit its chunk of %u bytes; skipped\n",
                    static_cast<unsigned>(kind), static_cast<unsigned>(length), static_cast<unsigned>(payload));
            RwStreamSkip(stream, payload - kGodRecordHeaderSize);
            return;
        }
    }
    const std::uint32_t body = length >= kGodRecordHeaderSize ? length - kGodRecordHeaderSize : 0;
    // The section id is the low 16 bits: 0x00030012 gives 18.
    const int sectionId = static_cast<int>(h.length4 & 0xFFFF);

    // Runs read on an in-memory copy of the body, which lasts only for the call; read is not
    // called when the copy cannot be made.
    auto withBody = [&](auto&& read) {
        BodyStream b;
        if (b.Open(stream, body)) read(b.stream);
    };
    switch (kind) {
        case eGameDataSectionWorld:
        case eGameDataSectionAlphaWorld:
        case eGameDataSectionCollisionWorld:
        case eGameDataSectionExtraWorld: {
            const int worldKind = kind == eGameDataSectionWorld         ? eWorldOpaque
                                  : kind == eGameDataSectionAlphaWorld   ? eWorldAlpha
                                  : kind == eGameDataSectionCollisionWorld ? eWorldCollision
                                                                           : eWorldExtra;
            withBody([&](RwStream* s) { SectionReadWorld(s, sectionId, worldKind); });
            break;
        }
        case eGameDataSectionTexDictionary:
            withBody([&](RwStream* s) { SectionReadTexDictionary(s, sectionId); });
            break;
        case eGameDataLevelTexDictionary:
            if (body) withBody([&](RwStream* s) { ReadLevelTexDictionary(s); });
            break;
        case eGameDataSkyWorld: withBody([&](RwStream* s) { ReadSkyWorld(s, 0); }); break;
        case eGameDataSkyAlphaWorld: withBody([&](RwStream* s) { ReadSkyWorld(s, 1); }); break;
        case eGameDataSkyTexDictionary: withBody([&](RwStream* s) { ReadSkyTexDictionary(s); }); break;
        case eGameDataRecord:
        case eGameDataRecordB: {
            // The nested records follow outside the chunk's size.
            RwGodStream in(stream, "game data");
            GodAssetReadRecords(in, h);
            SystemCommandReadPastPayload();
            break;
        }
        case eGameDataParticleDefs:
            if (auto read = GetFrameworkHooks().readParticleDefinitions) {
                // The hook takes plain bytes that go away with this block, so it must copy what it
                // keeps.
                BodyStream b;
                if (b.Open(stream, body)) read(b.bytes.data(), static_cast<std::uint32_t>(b.bytes.size()));
            } else {
                // Without a hook the body is still skipped, so that the final skip starts at the
                // record's end.
                RwStreamSkip(stream, body);
            }
            Step(11);
            break;
        case eGameDataParticleTexDictionary:
            if (auto read = GetFrameworkHooks().readParticleTexDictionary)
                withBody([&](RwStream* s) { read(s); });
            else
                RwStreamSkip(stream, body);
            Step(13);
            break;
        case eGameDataPathGraph:
            // A record without a body carries no graph.
            if (body) {
                if (auto read = GetFrameworkHooks().readPathGraph)
                    withBody([&](RwStream* s) { read(s); });
                else
                    RwStreamSkip(stream, body);
            }
            // Counted for an empty record too, since the load step stands for the record and not
            // for a graph.
            PendingLoadSteps -= 1;
            Step(14);
            break;
        case eGameDataLevelRecords:
            if (body) withBody([&](RwStream* s) {
                LevelRecordContext c;
                c.sectionId = sectionId;
                c.length = length;
                c.source = "game data level records";
                LevelRecordLoop(s, c);
            });
            break;
        case eGameDataUvAnimDictionary: withBody([&](RwStream* s) { MergeUvAnimDictionary(s); }); break;
        case eGameDataParticleMeshes:
            if (auto read = GetFrameworkHooks().readParticleMeshes)
                withBody([&](RwStream* s) { read(s); });
            else
                RwStreamSkip(stream, body);
            Step(12);
            break;
        case eGameDataMapName: ReadMapName(stream, body); break;
        case eGameDataBank: DeliverBank(stream, h, body); break;
        case eGameDataAnimBank: DeliverAnimBank(stream, h, body); break;
        default:
            if (kind >= eGameDataSetFirst && kind <= eGameDataSetLast) {
                // Asset types in the order of the set kinds: the third one, at offset 2, loads
                // type 28 and reports loading step 17.
                static constexpr int kTypes[6] = {13, 30, 28, 27, 29, 42};
                ReadRecordSet(stream, body, kTypes[kind - eGameDataSetFirst]);
                Step(static_cast<int>(15 + kind - eGameDataSetFirst));
                break;
            }
            // Kind 10 is dropped; the rest carry no body.
            if (kind == eGameDataDropped) RwStreamSkip(stream, body);
            break;
    }
    // With a payload of 200 and a record of 180, the 20 bytes left over are skipped.
    if (payload > length) RwStreamSkip(stream, payload - length);
}

void RegisterGameDataCommand() { SystemCommandRegister(eCmdGameData, GameDataCommand); }

void UnregisterGameDataCommand() { SystemCommandUnregister(eCmdGameData); }
