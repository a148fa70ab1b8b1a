/*
 * Reads a stream of typed, sized records and hands each payload to the reader for its type, and
 * keeps the level's table of spline pointers. LevelRecordLoop copies one payload at a time into a
 * buffer, wraps it in a memory stream and switches on the type; world and texture records go on to
 * the section slots, others to framework hooks or the sky and animation readers. Loader yield
 * points between pieces and records break up long reads. The spline table is separate:
 * LevelDataInit empties it, then paths register and are looked up by the index they got.
 */
#include "framework/level_record_stream.h"

#include "core/host_log.h"
#include "framework/anim_textures.h"
#include "framework/framework_hooks.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "platform/rw/rw_stream.h"

#include <vector>

namespace {

// The level's one spline table, filled by its records and read by index by every area.
SplinePath* g_splines[kLevelSplineCount] = {};
int g_splineCount = 0;

// A long read in pieces, with a yield point after each.
constexpr std::uint32_t kReadPiece = 0x4000;
constexpr std::uint32_t kCountsPerPiece = 2048;

// Fills the buffer piece by piece: a size of 0x9000 takes reads of 0x4000, 0x4000 and 0x1000, with
// a yield after each. A size of 0 succeeds without reading; a short read returns false and leaves
// the buffer partly filled.
bool ReadPayload(RwStream* stream, std::vector<std::uint8_t>& out, std::uint32_t size) {
    out.resize(size);
    std::uint32_t done = 0;
    while (done < size) {
        const std::uint32_t n = size - done < kReadPiece ? size - done : kReadPiece;
        if (RwStreamRead(stream, out.data() + done, n) != n) return false;
        done += n;
        LoaderYieldPoint(kCountsPerPiece);
    }
    return true;
}

}  // namespace

int LevelRecordLoop(RwStream* stream, const LevelRecordContext& context, bool* failed) {
    if (failed) *failed = false;
    auto fail = [&]() {
        if (failed) *failed = true;
    };
    int result = -1;
    std::vector<std::uint8_t> payload;
    for (int index = 0;; ++index) {
        RwUInt32 type = 0;
        // The end type has to be tested before the size is read, because no size word follows it.
        // A stream that simply runs out here is a normal end, not a failure.
        if (!RwStreamReadUInt32(stream, &type, 4) || type == eLevelRecordEnd) break;
        RwUInt32 size = 0;
        if (!RwStreamReadUInt32(stream, &size, 4)) {
            HostLog("%s: record %d (type %u) has no size word: the stream is cut short\n", context.source, index,
                    static_cast<unsigned>(type));
            fail();
            result = -1;
            break;
        }
        // The limit is tested first, so a corrupt size is refused before the buffer is resized to
        // it.
        if (size > kMaxLevelRecordPayload || !ReadPayload(stream, payload, size)) {
            HostLog("%s: record %d (type %u) declares %u payload bytes that the stream does not hold\n",
                    context.source, index, static_cast<unsigned>(type), static_cast<unsigned>(size));
            fail();
            result = -1;
            break;
        }
        // Every reader sees only its record: a chunk search stops at its end.
        RwMemory memory{payload.data(), size};
        RwStream* record = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        if (!record) {
            fail();
            break;
        }
        bool stop = false;
        const int id = context.sectionId;
        switch (type) {
            case eLevelRecordWorld:
            case eLevelRecordAlphaWorld:
            case eLevelRecordCollisionWorld:
            case eLevelRecordExtraWorld: {
                // Indexed by the record type itself, so the order must match types 0 to 3: type 2
                // gives eWorldCollision.
                static constexpr int kKinds[4] = {eWorldOpaque, eWorldAlpha, eWorldCollision, eWorldExtra};
                // Records of another section than the one streaming are passed over.
                if (SectionFilter != kSectionFilterAll && SectionFilter != id) break;
                result = SectionReadWorld(record, id, kKinds[type]);
                stop = result == -1;
                break;
            }
            case eLevelRecordTexDictionary:
                if (SectionFilter != kSectionFilterAll && SectionFilter != id) break;
                // The result here decides just whether to stop; the slot returned to the caller
                // comes from the world records.
                stop = SectionReadTexDictionary(record, id) == -1;
                break;
            case eLevelRecordLevelTexDictionary:
                // The level memory has to be there before the level's textures are read; without
                // it the whole load counts as failed.
                if (!SetupLevelMemory()) {
                    fail();
                    stop = true;
                    result = -1;
                    break;
                }
                ReadLevelTexDictionary(record);
                break;
            case eLevelRecordSkyWorld: ReadSkyWorld(record, 0); break;
            case eLevelRecordSkyAlphaWorld: ReadSkyWorld(record, 1); break;
            case eLevelRecordSkyExtraWorld: ReadSkyWorld(record, 2); break;
            case eLevelRecordSkyTexDictionary: ReadSkyTexDictionary(record); break;
            case eLevelRecordSplitMemory:
                if (!GetSectionSettings().HasPerSectionSizes()) SplitSectionMemory();
                break;
            case eLevelRecordUvAnimDictionary: MergeUvAnimDictionary(record); break;
            case eLevelRecordAnimTexDictionary: ReadAnimTextureDictionary(record); break;
            case eLevelRecordAnimTextureDefs: ReadAnimTextureDefs(record); break;
            case eLevelRecordZones:
                if (GetFrameworkHooks().readZones) GetFrameworkHooks().readZones(record);
                break;
            case eLevelRecordVisibility:
                if (GetFrameworkHooks().readVisibilityTable) GetFrameworkHooks().readVisibilityTable(record, size);
                if (GetFrameworkHooks().readVisibilityEnd) GetFrameworkHooks().readVisibilityEnd();
                break;
            case eLevelRecordCloneClump:
                if (GetFrameworkHooks().readCloneClump) GetFrameworkHooks().readCloneClump(record);
                break;
            default:
                // Other types have no reader.
                break;
        }
        // Closed before the next pass, since the memory stream points into the payload buffer,
        // which the next record overwrites or reallocates.
        RwStreamClose(record, nullptr);
        LoaderYieldPoint(kCountsPerPiece / 4);
        if (stop) break;
    }
    // The range test passes over -1 and any index beyond the section slots.
    if (result >= 0 && result < kSectionSlots) GetSectionSlot(result).loading = 0;
    return result;
}

void LevelDataInit() {
    for (SplinePath*& s : g_splines) s = nullptr;
    g_splineCount = 0;
}

void LevelDataRestart() {}
void LevelDataShutdown() {}

int SplineRegister(SplinePath* path) {
    if (g_splineCount >= kLevelSplineCount) {
        HostLog("level data: the spline table is full (%d); spline refused\n", kLevelSplineCount);
        return -1;
    }
    g_splines[g_splineCount] = path;
    // The count does not go down when a path leaves, so indexes already handed out stay valid and
    // emptied places are not reused before LevelDataInit.
    return g_splineCount++;
}

void SplineUnregister(int index, const SplinePath* path) {
    // The pointer must match too, so a late call with an old index cannot clear a place that
    // another path has since taken.
    if (index >= 0 && index < g_splineCount && g_splines[index] == path) g_splines[index] = nullptr;
}

SplinePath* LevelSpline(int index) { return index >= 0 && index < g_splineCount ? g_splines[index] : nullptr; }
int LevelSplineCount() { return g_splineCount; }
