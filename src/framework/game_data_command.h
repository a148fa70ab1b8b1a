#pragma once
// System command 1817: one record of the level's game data per chunk, a
// 28-byte record header whose first word names the kind (1 to 30), then the
// kind's body. The chunk's payload is the record's length; excess is skipped.

#include "god/god_stream.h"

#include <cstdint>

struct RwStream;

enum GameDataKind : std::uint32_t {
    eGameDataSectionWorld = 1,
    eGameDataSectionAlphaWorld = 2,
    eGameDataSectionCollisionWorld = 3,
    eGameDataSectionTexDictionary = 4,
    eGameDataLevelTexDictionary = 5,
    eGameDataSkyWorld = 6,
    eGameDataSkyTexDictionary = 7,
    eGameDataRecord = 8,
    eGameDataRecordB = 9,
    eGameDataDropped = 10,
    eGameDataParticleDefs = 11,
    eGameDataParticleTexDictionary = 12,
    eGameDataPathGraph = 13,
    eGameDataSkyAlphaWorld = 16,
    eGameDataUvAnimDictionary = 17,
    eGameDataSectionExtraWorld = 18,
    eGameDataLevelRecords = 19,
    eGameDataSetFirst = 20,
    eGameDataSetLast = 25,
    eGameDataParticleMeshes = 26,
    eGameDataMapName = 27,
    eGameDataBank = 28,
    eGameDataAnimBank = 29,
};

constexpr std::uint32_t kMaxMapNameLength = 63;

// The database's view of an engine stream: reads stop at the limit (bytes
// from now) and at the stream's end.
class RwGodStream final : public GodStream {
public:
    RwGodStream(RwStream* stream, std::size_t limit);
    // Limited to what the stream holds from now: a memory stream's rest, a
    // file's rest by its length. A stream whose length cannot be learned
    // holds nothing here (with a log line naming `what`), so that no reader
    // takes a size word on trust.
    RwGodStream(RwStream* stream, const char* what);
    std::size_t Read(void* out, std::size_t size) override;
    std::size_t Skip(std::size_t size) override;
    std::size_t Position() const override { return m_done; }
    std::size_t Remaining() const override;

private:
    RwStream* m_stream;
    std::size_t m_limit;
    std::size_t m_done = 0;
};

// The 1817 handler.
void GameDataCommand(const struct RwChunkHeaderInfo* header, RwStream* stream);
// Start-list hook.
void RegisterGameDataCommand();
// Shutdown-list hook.
void UnregisterGameDataCommand();

