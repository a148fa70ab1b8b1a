/*
 * Checks a script blob and fills a ScriptBlob view whose pointers lead into the caller's block.
 * RelocateScriptBlob picks a routine by blob type; the routines test offsets, counts and code
 * positions against the block and report through one shared verdict. A refused blob is released
 * and reset, so the caller is left with a whole view or an empty one. The block must outlive the
 * view, which owns only its state records and code kinds.
 */
#include "script/image/script_blobs.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "script/image/script_block_reader.h"
#include "script/vm/script_code_check.h"

#include <cstring>

namespace {

void ReportRefusal(const char* what, std::uint32_t id, const ScriptBlockVerdict& check) {
    HostLog("script: %s %08x refused: %s\n", what, id, check.text());
}

// An offset field: 0 is none; any other must leave room for length bytes.
// Answers the position in the blob, 0 for none.
std::uint64_t Field(const ScriptBlockReader& in, std::uint64_t base, std::uint32_t offset, std::uint64_t length,
                    ScriptBlockVerdict& check, const char* what) {
    if (offset == 0) return 0;
    std::uint64_t at = base + offset;
    // The position is returned even on failure, so callers ask check.ok() before they read through
    // it. With base 4, offset 100 and length 8, the blob must hold bytes 104 to 111. The 64-bit
    // sum cannot wrap.
    if (!in.Holds(at, length)) check.Fail("%s at %llu (%llu bytes) runs past the blob's %u bytes", what,
                                          static_cast<unsigned long long>(at), static_cast<unsigned long long>(length),
                                          in.size());
    return at;
}

// A code position: a whole word of the blob.
bool CodeWord(const ScriptBlockReader& in, std::uint64_t at, ScriptBlockVerdict& check, const char* what) {
    // Positions count from the block's start: 102 is refused, 104 passes when the blob has at
    // least 108 bytes.
    if (at % 4 != 0 || !in.Holds(at, 4)) {
        check.Fail("%s at byte %llu is not a word of the blob", what, static_cast<unsigned long long>(at));
        return false;
    }
    return true;
}

// Sets the list only after its count and bytes have passed. A negative count is refused before the
// cast, which would turn it into a huge length. An offset of 0 is accepted only with a count of 0.
void Dependencies(const ScriptBlockReader& in, std::uint64_t base, std::uint32_t offset, int count, ScriptBlob& blob,
                  ScriptBlockVerdict& check) {
    if (count < 0) {
        check.Fail("a dependency count of %d", count);
        return;
    }
    std::uint64_t at = Field(in, base, offset, static_cast<std::uint64_t>(count) * kScriptDependencySize, check,
                             "the dependency list");
    if (count > 0 && at == 0) check.Fail("%d dependencies without a list", count);
    if (!check.ok()) return;
    blob.dependencies = at ? static_cast<const unsigned char*>(blob.block) + at : nullptr;
    blob.dependencyCount = at ? count : 0;
}

// Offsets in this header count from the block's start (base 0), while those in the class, data
// file and task headers count from the header's end.
void RelocatePerformance(const ScriptBlockReader& in, ScriptBlob& blob, ScriptBlockVerdict& check) {
    const auto* bytes = static_cast<const unsigned char*>(blob.block);
    constexpr std::uint64_t p = kScriptBlobHeaderSize;
    if (!in.Holds(p, 20)) return check.Fail("the blob is shorter than a performance definition's header");
    Field(in, 0, in.U32(p + 0), 1, check, "the name");
    blob.id = in.U16(p + 4);
    blob.rowCount = in.U8(p + 6);
    std::uint64_t code = Field(in, 0, in.U32(p + 8), 4, check, "the code");
    if (code == 0 && check.ok()) check.Fail("a performance definition without code");
    if (!check.ok() || !CodeWord(in, code, check, "the code")) return;
    blob.code = reinterpret_cast<const std::uint32_t*>(bytes + code);
    // Has to come before the loop, which writes blob.rows[r] for each row.
    if (blob.rowCount > kScriptMaxChoiceRows) {
        return check.Fail("%d choice rows (at most %d)", blob.rowCount, kScriptMaxChoiceRows);
    }
    std::uint64_t rows = Field(in, 0, in.U32(p + 16), static_cast<std::uint64_t>(blob.rowCount) * kScriptChoiceRowSize,
                               check, "the choice rows");
    if (blob.rowCount > 0 && rows == 0 && check.ok()) check.Fail("%d choice rows without a table", blob.rowCount);
    for (int r = 0; r < blob.rowCount && check.ok(); ++r) {
        std::uint64_t row = rows + static_cast<std::uint64_t>(r) * kScriptChoiceRowSize;
        std::uint8_t count = in.U8(row + 4);
        if (count > kScriptMaxChoiceBranches) {
            return check.Fail("choice row %d has %d branches (at most %d)", r, count, kScriptMaxChoiceBranches);
        }
        std::uint64_t branches = Field(in, 0, in.U32(row), static_cast<std::uint64_t>(count) * kScriptChoiceBranchSize,
                                       check, "a row's branches");
        if (count > 0 && branches == 0 && check.ok()) check.Fail("choice row %d has branches without a table", r);
        for (int b = 0; b < count && check.ok(); ++b) {
            std::uint64_t branch = branches + static_cast<std::uint64_t>(b) * kScriptChoiceBranchSize;
            // Branch targets are in words from the start of the code: a value of 5 is byte code +
            // 20.
            CodeWord(in, code + 4ull * in.U16(branch + 4), check, "a branch's code");
        }
        blob.rows[r] = ScriptChoiceRow{branches ? bytes + branches : nullptr, count};
    }
}

// Serves classes and data files. A first pass fills the state records, a second links parents,
// which needs the ids of all states, and a third refuses parent loops.
void RelocateStates(const ScriptBlockReader& in, ScriptBlob& blob, ScriptBlockVerdict& check) {
    const auto* bytes = static_cast<const unsigned char*>(blob.block);
    constexpr std::uint64_t p = kScriptBlobHeaderSize;
    if (!in.Holds(p, 28)) return check.Fail("the blob is shorter than a state table's header");
    bool isClass = blob.type == eScriptBlobClass;
    Field(in, p, in.U32(p + 0), 1, check, "the name");
    blob.id = in.U32(p + 4);
    blob.stateCount = in.U16(p + 12);
    // Only a class has this count, at byte 14. It pushes the next two fields back by 2: locals and
    // dependencies sit at 16 and 18 in a class, at 14 and 16 in a data file.
    blob.variableWords = isClass ? in.U16(p + 14) : 0;
    blob.localsWords = isClass ? in.U16(p + 16) : in.U16(p + 14);
    int dependencyCount = isClass ? in.U16(p + 18) : in.U16(p + 16);
    if (blob.stateCount == 0) return check.Fail("no states");
    std::uint64_t table = Field(in, p, in.U32(p + 8),
                                static_cast<std::uint64_t>(blob.stateCount) * kScriptStateRecordSize, check,
                                "the state table");
    if (table == 0 && check.ok()) check.Fail("%d states without a table", blob.stateCount);
    // This table is optional: with an offset of 0, its entries are not looked at below.
    std::uint64_t table2 = Field(in, p, in.U32(p + 24), 4ull * blob.stateCount, check, "the second state table");
    Dependencies(in, p, in.U32(p + 20), dependencyCount, blob, check);
    if (!check.ok()) return;

    // Allocated only after the tables have passed. The view owns the array, and a later refusal
    // frees it through ReleaseScriptBlob.
    blob.states = static_cast<ScriptStateRecord*>(MemAllocRaw(sizeof(ScriptStateRecord) * blob.stateCount));
    if (!blob.states) return check.Fail("no memory for %d states", blob.stateCount);
    for (int i = 0; i < blob.stateCount && check.ok(); ++i) {
        std::uint64_t s = table + static_cast<std::uint64_t>(i) * kScriptStateRecordSize;
        ScriptStateRecord& state = blob.states[i];
        // The raw memory holds no values yet, so the record gets its defaults before the fields
        // are read.
        state = ScriptStateRecord{};
        state.stateId = in.S16(s + 16);
        state.entryOffset = in.S16(s + 18);
        state.exitOffset = in.S16(s + 20);
        state.argLocal = in.S16(s + 22);
        state.functionCount = in.U8(s + 26);
        state.handlerCount = in.U8(s + 27);
        state.argCount = in.U8(s + 28);
        // Offsets inside a state record count from the state table, not from the header's end.
        std::uint64_t code = Field(in, table, in.U32(s + 4), 4, check, "a state's code");
        std::uint64_t functions = Field(in, table, in.U32(s + 8),
                                        static_cast<std::uint64_t>(state.functionCount) * kScriptFunctionEntrySize,
                                        check, "a state's function entries");
        std::uint64_t handlers = Field(in, table, in.U32(s + 12),
                                       static_cast<std::uint64_t>(state.handlerCount) * kScriptHandlerEntrySize,
                                       check, "a state's handler entries");
        // The length of 0 tests the position alone; nothing is read from there.
        if (table2) Field(in, table2, in.U32(table2 + 4ull * i), 0, check, "a second-table entry");
        // Must stop here on a failure, since the handler entries are read directly below.
        if (!check.ok()) break;
        if ((state.functionCount > 0 && functions == 0) || (state.handlerCount > 0 && handlers == 0)) {
            check.Fail("state %d counts entries without a table", i);
            break;
        }
        if (code && !CodeWord(in, code, check, "a state's code")) break;
        // An entry or exit offset of -1 means none, and so does 0xFFFF in a handler. A state with
        // no other entry points may go without code.
        bool needsCode = state.entryOffset != -1 || state.exitOffset != -1 || state.functionCount > 0;
        for (int h = 0; h < state.handlerCount; ++h) needsCode |= in.U16(handlers + 8ull * h + 2) != 0xFFFF;
        if (needsCode && code == 0) {
            check.Fail("state %d has entry points but no code", i);
            break;
        }
        // The offset is signed, so -2 means 8 bytes before the state's code. CodeWord measures the
        // result against the whole blob, not against this state's part.
        if (state.entryOffset != -1) CodeWord(in, code + 4ll * state.entryOffset, check, "a state's entry code");
        if (state.exitOffset != -1) CodeWord(in, code + 4ll * state.exitOffset, check, "a state's exit code");
        for (int f = 0; f < state.functionCount && check.ok(); ++f) {
            CodeWord(in, code + 4ull * in.U16(functions + 4ull * f + 2), check, "a function entry's code");
        }
        for (int h = 0; h < state.handlerCount && check.ok(); ++h) {
            std::uint16_t offset = in.U16(handlers + 8ull * h + 2);
            if (offset != 0xFFFF) CodeWord(in, code + 4ull * offset, check, "a handler's code");
        }
        state.code = code ? reinterpret_cast<const std::uint32_t*>(bytes + code) : nullptr;
        state.functionEntries = functions ? bytes + functions : nullptr;
        state.handlerEntries = handlers ? bytes + handlers : nullptr;
    }
    if (!check.ok()) return;
    // Parents by state id; an id that names no state leaves a top state.
    for (int i = 0; i < blob.stateCount; ++i) {
        // The id has 32 bits here and 16 signed bits in stateId, so 65535 matches no state and is
        // not the -1 that marks a top state.
        std::int32_t parentId = static_cast<std::int32_t>(in.U32(table + static_cast<std::uint64_t>(i) * kScriptStateRecordSize));
        blob.states[i].parent = nullptr;
        if (parentId == -1) continue;
        for (int j = 0; j < blob.stateCount; ++j) {
            // With duplicate ids the first state wins. The link points into blob.states, so the
            // array must not move afterwards.
            if (blob.states[j].stateId == parentId) {
                blob.states[i].parent = &blob.states[j];
                break;
            }
        }
    }
    // Walks up the parents end at a top state: a loop is refused.
    for (int i = 0; i < blob.stateCount; ++i) {
        const ScriptStateRecord* state = &blob.states[i];
        int steps = 0;
        // Without a loop, a walk through 3 states reaches null in at most 3 steps; one still on a
        // state after 4 has come round again. A state that is its own parent is caught too.
        while (state && steps <= blob.stateCount) {
            state = state->parent;
            ++steps;
        }
        if (state) return check.Fail("the parents of state %d form a loop", i);
    }
}

void RelocateTask(const ScriptBlockReader& in, ScriptBlob& blob, ScriptBlockVerdict& check) {
    const auto* bytes = static_cast<const unsigned char*>(blob.block);
    constexpr std::uint64_t p = kScriptBlobHeaderSize;
    if (!in.Holds(p, 20)) return check.Fail("the blob is shorter than a task definition's header");
    Field(in, p, in.U32(p + 0), 1, check, "the name");
    blob.id = in.U32(p + 4);
    std::uint64_t code = Field(in, p, in.U32(p + 8), 4, check, "the code");
    if (code == 0 && check.ok()) check.Fail("a task without code");
    if (!check.ok() || !CodeWord(in, code, check, "the code")) return;
    blob.code = reinterpret_cast<const std::uint32_t*>(bytes + code);
    // The count is read as signed, so 0xFFFF arrives as -1 and Dependencies refuses it.
    Dependencies(in, p, in.U32(p + 12), in.S16(p + 18), blob, check);
}

}  // namespace

// The span starts at the block's first byte, header included, so its word indexes match those of
// kinds. Left-over bytes are dropped: 103 bytes give 25 words.
ScriptCodeSpan ScriptBlob::Code() const {
    if (!relocated || type == eScriptBlobRaw) return {};
    return ScriptCodeSpan{static_cast<const std::uint32_t*>(block), size / 4, kinds};
}

// The cells are what follows the 20-byte task header: 12 bytes behind it make 3 cells. They are
// the block's own bytes, so a write through the span changes the loaded blob.
ScriptCellSpan ScriptBlob::TaskData() const {
    constexpr std::uint32_t kTaskHeader = kScriptBlobHeaderSize + 20;
    if (!relocated || type != eScriptBlobTask || size < kTaskHeader + 4) return {};
    return ScriptCellSpan{reinterpret_cast<ScriptCell*>(static_cast<unsigned char*>(block) + kTaskHeader),
                          (size - kTaskHeader) / 4};
}

// An index out of range gives a zeroed dependency. The entry is copied out because the list's
// position is not checked for alignment.
ScriptDependency ScriptBlobDependency(const ScriptBlob& blob, int index) {
    ScriptDependency d{};
    if (index < 0 || index >= blob.dependencyCount) return d;
    std::memcpy(&d, blob.dependencies + static_cast<std::size_t>(index) * kScriptDependencySize, sizeof d);
    return d;
}

bool RelocateScriptBlob(ScriptBlob& blob, void* block, std::uint32_t size, const char* what) {
    // A repeated call with the same block keeps the view, so pointers to its states stay valid.
    if (blob.relocated && blob.block == block) return true;
    ReleaseScriptBlob(blob);
    if (!block) return false;
    ScriptBlockReader in(static_cast<const unsigned char*>(block), size);
    ScriptBlockVerdict check;
    // Must come before the type byte is read.
    if (size < kScriptBlobHeaderSize) {
        check.Fail("%u bytes, shorter than a blob's header", size);
        ReportRefusal(what, 0, check);
        return false;
    }
    blob.block = block;
    blob.size = size;
    blob.type = in.U8(3);
    switch (blob.type) {
        case eScriptBlobRaw: blob.payload = static_cast<const unsigned char*>(block); break;
        case eScriptBlobPerformance: RelocatePerformance(in, blob, check); break;
        case eScriptBlobClass:
        case eScriptBlobDataFile: RelocateStates(in, blob, check); break;
        case eScriptBlobTask: RelocateTask(in, blob, check); break;
        default: check.Fail("blob type %d is none of 0-4", blob.type); break;
    }
    if (!check.ok()) {
        // Reported before the release, which resets blob.id.
        ReportRefusal(what, blob.id, check);
        ReleaseScriptBlob(blob);
        return false;
    }
    if (blob.type != eScriptBlobRaw) {
        blob.payload = static_cast<const unsigned char*>(block) + kScriptBlobHeaderSize;
        // Without memory for the kinds the code runs checked.
        blob.kinds = ScriptCheckCode(static_cast<const std::uint32_t*>(block), size / 4);
    }
    // Set last: until then Code and TaskData answer empty spans.
    blob.relocated = true;
    return true;
}

// Frees what relocation allocated and leaves the block to the caller. The reset drops the old
// pointers, so a second call does not free them again.
void ReleaseScriptBlob(ScriptBlob& blob) {
    MemFreeRaw(blob.states);
    ScriptFreeCodeKinds(blob.kinds);
    blob = ScriptBlob{};
}
