/*
 * Checks a script image and builds host tables from its five record tables, which the lookups at
 * the end serve. LoadScriptImage runs the steps in a fixed order: table spans, one allocation,
 * then a reader per table, with a shared verdict that stops the chain at the first fault. The
 * readers copy plain fields but leave names and argument positions pointing into the image, so the
 * image must stay allocated as long as the tables. A new state reaches g_state only after every
 * check has passed and the records stand in index order.
 */
#include "script/image/script_image.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "script/image/script_block_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

// The current image and its host tables (one block for all five).
struct ImageState {
    // Owned here after a successful load; names and argument positions in the records point into
    // it.
    void* image = nullptr;
    // The one allocation behind the five typed pointers below, which are never freed on their own.
    void* tables = nullptr;
    // Indexed by Table; all zero while no image is loaded, so the getters give null and the
    // searches find nothing.
    int counts[5] = {};
    ScriptNativeRecord* natives = nullptr;
    ScriptFunctionDef* functions = nullptr;
    ScriptMessageDef* messages = nullptr;
    ScriptNamedRecord* namedRecords = nullptr;
    ScriptTypeRecord* typeRecords = nullptr;
};

// The one script image the level loads, read by every script object and native.
ImageState g_state;

// The order matches the header's count and offset words, and indexes kTableNames, kRecordSizes,
// the spans and the counts alike. eTypes stays last because AllocateIndices covers just the four
// tables before it.
enum Table { eNatives, eFunctions, eMessages, eNamed, eTypes };
constexpr const char* kTableNames[5] = {"native", "function", "message", "named-record", "type"};
constexpr int kRecordSizes[5] = {kScriptNativeRecordSize, kScriptFunctionRecordSize, kScriptMessageRecordSize,
                                 kScriptNamedRecordSize, kScriptTypeRecordSize};

// Where one table lies. The start is 64 bits wide so that adding a 32-bit offset from the image
// can't wrap round before the bounds check.
struct TableSpan {
    std::int32_t count;
    std::uint64_t start;  // byte offset in the image
};

// Names at an offset from their table's start; 0 = none.
const char* RecordName(const ScriptBlockReader& in, const TableSpan& table, std::uint32_t offset, bool required,
                       ScriptBlockVerdict& verdict, const char* what, int position) {
    // A null return alone does not mean a fault: a nameless record gives null and leaves the
    // verdict ok, unless the name is required.
    if (offset == 0) {
        if (required) verdict.Fail("%s record %d has no name", what, position);
        return nullptr;
    }
    const char* name = in.Name(table.start + offset);
    if (!name) verdict.Fail("%s record %d names a text outside the image", what, position);
    return name;
}

// Each index once, in 0 .. limit-1; -1 allowed where the table has
// entries without a place.
bool IndicesUnique(const std::int32_t* indices, int count, int limit, bool allowNone, ScriptBlockVerdict& verdict,
                   const char* what) {
    // One flag per index. The extra byte keeps the request above zero when the limit is 0, so a
    // null result means that memory ran out and not that the table is empty.
    unsigned char* seen = static_cast<unsigned char*>(MemAllocRaw(static_cast<std::size_t>(limit) + 1));
    if (!seen) {
        verdict.Fail("no memory to check the %s indices", what);
        return false;
    }
    std::memset(seen, 0, static_cast<std::size_t>(limit) + 1);
    for (int i = 0; i < count && verdict.ok(); ++i) {
        std::int32_t k = indices[i];
        // Entries without a place are not marked, so any number of them may occur. Where they are
        // not allowed, -1 falls through to the range check and is refused.
        if (k == -1 && allowNone) continue;
        if (k < 0 || k >= limit) {
            // With a limit of 3, the indices 0, 2, 2 fail at the third record as a duplicate, and
            // 0, 1, 3 fail here because 3 lies outside 0..2.
            verdict.Fail("%s record %d has index %d, outside 0..%d", what, i, k, limit - 1);
        } else if (seen[k]) {
            verdict.Fail("%s index %d appears twice", what, k);
        } else {
            seen[k] = 1;
        }
    }
    MemFreeRaw(seen);
    return verdict.ok();
}

// Whether the image's cells for a native agree with the program's row.
bool CellsAgree(const ScriptNativeEntry& entry, const ScriptNativeRecord& record) {
    // A negative cell count from the signature agrees with whatever the image declares; otherwise
    // the two counts must be equal, for arguments and results separately.
    int args = NativeSignatureCells(entry.arguments);
    int results = NativeSignatureCells(entry.results);
    return (args < 0 || args == record.argCount) && (results < 0 || results == record.resultCount);
}

// Binds a native by name. A native whose cells differ from the program's
// own binds to the placeholder, which pops the image's argument cells and
// leaves its result cells as zeros, so the stack stays where the compiled
// code expects it.
NativeHandler Bind(const ScriptNativeRecord& record) {
    const ScriptNativeEntry* entry = FindNativeEntry(record.name);
    // A name the program has no row for leaves the handler null, which does not refuse the image.
    if (!entry) return nullptr;
    // A variant wins over the row's own handler, and is taken before the cells are compared.
    if (NativeHandler variant = FindNativeVariant(entry->name)) return variant;
    if (!CellsAgree(*entry, record)) {
        HostLog("script image: native %s declares %d argument and %d result cells, the program's takes %d and %d; "
                "it takes its cells and leaves zeros\n",
                entry->name, record.argCount, record.resultCount, NativeSignatureCells(entry->arguments),
                NativeSignatureCells(entry->results));
        return NativeNotBuilt;
    }
    // A row without a handler also gets the placeholder, so a native the program knows by name
    // never ends up with a null handler.
    return entry->handler ? entry->handler : NativeNotBuilt;
}

// The argument positions of a bound native: one signed byte per declared
// value, each value's cells inside the argument cells. A native bound to
// the placeholder for disagreeing cells reads none of them.
void CheckArgIndex(const ScriptBlockReader& in, const TableSpan& table, std::uint32_t offset, ScriptNativeRecord& record,
                   ScriptBlockVerdict& verdict, int position) {
    record.argIndex = nullptr;
    // Needs the handler set by Bind first. Without a handler, or with disagreeing cells, entry
    // becomes null and no positions are demanded or checked.
    const ScriptNativeEntry* entry = record.handler ? FindNativeEntry(record.name) : nullptr;
    if (entry && !CellsAgree(*entry, record)) entry = nullptr;
    // Arguments that start with '*' count as no declared values, so their positions are neither
    // required nor checked one by one.
    int values = entry && entry->arguments[0] != '*' ? NativeSignatureValues(entry->arguments) : 0;
    if (offset == 0) {
        // Offset 0 means no position list, which is fine only for a native that declares no
        // values.
        if (values > 0) verdict.Fail("native %s has no argument positions", record.name);
        return;
    }
    std::uint64_t at = table.start + offset;
    if (!in.Holds(at, static_cast<std::uint64_t>(values))) {
        verdict.Fail("native record %d has its argument positions outside the image", position);
        return;
    }
    // Points into the image instead of copying; the bytes are signed, so a negative position is
    // caught by the loop below.
    record.argIndex = reinterpret_cast<const std::int8_t*>(in.At(at));
    for (int k = 0; k < values; ++k) {
        int cell = record.argIndex[k];
        int width = NativeSignatureWidth(entry->arguments, k);
        // The whole value must fit, not just its first cell. With 4 argument cells, a value 3
        // cells wide may start at cell 1 (1 + 3 = 4) but not at cell 2 (2 + 3 = 5).
        if (cell < 0 || cell + width > record.argCount) {
            verdict.Fail("native %s puts argument %d at cell %d of %d", record.name, k, cell, record.argCount);
            return;
        }
    }
}

// Records with index k go to position k; the indices were checked unique
// and in range, so every swap settles one record.
template <typename Record>
void Place(Record* records, int count) {
    // Position i advances only once its record is settled or has no place. Indices 2, 0, 1 become
    // 1, 0, 2 after the first swap and 0, 1, 2 after the second, both made at i = 0. A duplicate
    // index would make this loop swap for ever.
    int i = 0;
    while (i < count) {
        std::int32_t k = records[i].index;
        if (k != i && k != -1) {
            std::swap(records[i], records[k]);
        } else {
            ++i;
        }
    }
}

// The five tables the header names: counts in range, each table inside
// the image.
void ReadTableSpans(const ScriptBlockReader& in, TableSpan (&spans)[5], ScriptBlockVerdict& verdict) {
    if (in.size() < kScriptImageHeaderSize) {
        verdict.Fail("the image holds %u bytes, less than its %u-byte header", in.size(), kScriptImageHeaderSize);
    }
    for (int t = 0; t < 5 && verdict.ok(); ++t) {
        // Five counts lie at bytes 4 to 20 and five offsets at bytes 24 to 40, both in Table
        // order.
        std::int32_t count = in.S32(4 + 4 * t);
        std::uint32_t offset = in.U32(24 + 4 * t);
        if (count < 0 || count > kScriptMaxRecords) {
            verdict.Fail("the %s table counts %d records (at most %d)", kTableNames[t], count, kScriptMaxRecords);
        } else if (count > 0 && offset == 0) {
            verdict.Fail("the %s table of %d records has no offset", kTableNames[t], count);
        } else if (count > 0 && !in.Holds(4ull + offset, static_cast<std::uint64_t>(count) * kRecordSizes[t])) {
            verdict.Fail("the %s table of %d records at %u runs past the image's %u bytes", kTableNames[t], count,
                         offset, in.size());
        }
        // An empty table's start is not checked, which is harmless because the readers' loops
        // never run for a count of 0.
        spans[t] = TableSpan{count, 4ull + offset};
    }
}

// The host tables, in one block that state takes.
void AllocateTables(const TableSpan (&spans)[5], ImageState& state, ScriptBlockVerdict& verdict) {
    constexpr std::size_t sizes[5] = {sizeof(ScriptNativeRecord), sizeof(ScriptFunctionDef), sizeof(ScriptMessageDef),
                                      sizeof(ScriptNamedRecord), sizeof(ScriptTypeRecord)};
    std::size_t offsets[5] = {};
    std::size_t total = 0;
    for (int t = 0; t < 5; ++t) {
        offsets[t] = total;
        // Rounds each table's size up to a multiple of 16, so that every table starts at a 16-byte
        // step within the block: 72 bytes of records take 80.
        total += (static_cast<std::size_t>(spans[t].count) * sizes[t] + 15) & ~std::size_t{15};
    }
    // Asks for at least one byte, so that an image with five empty tables still gets a block and
    // null can only mean failure.
    auto* tables = static_cast<unsigned char*>(MemAllocRaw(total ? total : 1));
    if (!tables) return verdict.Fail("no memory for the image's tables (%zu bytes)", total);
    // Set before anything else can fail, so the caller can free the block through the state when a
    // later check refuses the image.
    state.tables = tables;
    for (int t = 0; t < 5; ++t) state.counts[t] = spans[t].count;
    state.natives = reinterpret_cast<ScriptNativeRecord*>(tables + offsets[eNatives]);
    state.functions = reinterpret_cast<ScriptFunctionDef*>(tables + offsets[eFunctions]);
    state.messages = reinterpret_cast<ScriptMessageDef*>(tables + offsets[eMessages]);
    state.namedRecords = reinterpret_cast<ScriptNamedRecord*>(tables + offsets[eNamed]);
    state.typeRecords = reinterpret_cast<ScriptTypeRecord*>(tables + offsets[eTypes]);
}

// Room for the indices of the largest indexed table, for the uniqueness
// checks; null when every table is empty.
std::int32_t* AllocateIndices(const TableSpan (&spans)[5], ScriptBlockVerdict& verdict) {
    int most = 0;
    // The type table is left out because its records carry no index. The buffer is shared: each
    // reader overwrites it from the start, so one sized for the largest table serves all four.
    for (int t = 0; t < 4; ++t) most = std::max(most, spans[t].count);
    if (most == 0) return nullptr;
    auto* indices = static_cast<std::int32_t*>(MemAllocRaw(sizeof(std::int32_t) * static_cast<std::size_t>(most)));
    if (!indices) verdict.Fail("no memory to check the image's indices");
    return indices;
}

// Fills the native table in file order. Cell counts are checked before the native is bound, since
// both the binding and the argument positions are judged against them. The indices are compared
// only after the loop, when all of them are known.
void ReadNatives(const ScriptBlockReader& in, const TableSpan& nt, ScriptNativeRecord* natives, std::int32_t* indices,
                 ScriptBlockVerdict& verdict) {
    for (int i = 0; i < nt.count && verdict.ok(); ++i) {
        std::uint64_t at = nt.start + static_cast<std::uint64_t>(i) * kScriptNativeRecordSize;
        // The table memory is raw, so each record is constructed in place before its fields are
        // set; this also gives defaults to fields not read here.
        ScriptNativeRecord& r = *new (&natives[i]) ScriptNativeRecord{};
        r.name = RecordName(in, nt, in.U32(at), false, verdict, "native", i);
        r.index = in.S32(at + 4);
        r.argCount = in.S32(at + 12);
        r.resultCount = in.S32(at + 20);
        indices[i] = r.index;
        // Stops on a bad name before Bind looks it up.
        if (!verdict.ok()) break;
        if (r.argCount < 0 || r.argCount > kScriptMaxCallCells || r.resultCount < 0 ||
            r.resultCount > kScriptMaxCallCells) {
            verdict.Fail("native record %d takes %d cells and leaves %d", i, r.argCount, r.resultCount);
            break;
        }
        r.handler = Bind(r);
        CheckArgIndex(in, nt, in.U32(at + 28), r, verdict, i);
    }
    // The limit equals the count and -1 is refused, so the indices are exactly 0 to count - 1.
    // Sorting by index therefore puts each record at the position that equals its index.
    if (verdict.ok()) IndicesUnique(indices, nt.count, nt.count, false, verdict, "native");
}

// Works like ReadNatives, without binding. Argument and result cells have separate limits, and
// hasResult is taken as it lies, without a check against resultCount.
void ReadFunctions(const ScriptBlockReader& in, const TableSpan& ft, ScriptFunctionDef* functions,
                   std::int32_t* indices, ScriptBlockVerdict& verdict) {
    for (int i = 0; i < ft.count && verdict.ok(); ++i) {
        std::uint64_t at = ft.start + static_cast<std::uint64_t>(i) * kScriptFunctionRecordSize;
        ScriptFunctionDef& f = *new (&functions[i]) ScriptFunctionDef{};
        f.name = RecordName(in, ft, in.U32(at), false, verdict, "function", i);
        f.index = in.S32(at + 4);
        f.argCount = in.S32(at + 8);
        f.hasResult = in.S32(at + 12);
        f.resultCount = in.S32(at + 16);
        indices[i] = f.index;
        if (f.argCount < 0 || f.argCount > kScriptMaxCallCells) {
            verdict.Fail("function record %d takes %d argument cells", i, f.argCount);
        } else if (f.resultCount < 0 || f.resultCount > kScriptMaxReturnCells) {
            verdict.Fail("function record %d returns %d cells (at most %d)", i, f.resultCount, kScriptMaxReturnCells);
        }
    }
    if (verdict.ok()) IndicesUnique(indices, ft.count, ft.count, false, verdict, "function");
}

// Messages differ from natives and functions in that an index may be -1, for a message without a
// place. Such a record keeps its name and ids and can still be found by name.
void ReadMessages(const ScriptBlockReader& in, const TableSpan& mt, ScriptMessageDef* messages, std::int32_t* indices,
                  ScriptBlockVerdict& verdict) {
    for (int i = 0; i < mt.count && verdict.ok(); ++i) {
        std::uint64_t at = mt.start + static_cast<std::uint64_t>(i) * kScriptMessageRecordSize;
        ScriptMessageDef& m = *new (&messages[i]) ScriptMessageDef{};
        m.name = RecordName(in, mt, in.U32(at), false, verdict, "message", i);
        m.index = in.S32(at + 4);
        m.idFirst = in.U32(at + 8);
        m.idSecond = in.U32(at + 12);
        m.argCount = in.S16(at + 16);
        m.deliveryClass = in.S16(at + 18);
        indices[i] = m.index;
        if (m.argCount < 0 || m.argCount > kScriptMaxMessageArgs) {
            verdict.Fail("message record %d carries %d cells (at most %d)", i, m.argCount, kScriptMaxMessageArgs);
        }
    }
    if (verdict.ok()) {
        // The limit is the smaller of the table's size and kScriptMaxMessages. Staying below the
        // count is what lets Place use an index as a position in this table.
        IndicesUnique(indices, mt.count, std::min(mt.count, kScriptMaxMessages), true, verdict, "message");
    }
}

// Only names and indices are taken from these records. As with messages, -1 is allowed and the
// other indices must be unique and below the count.
void ReadNamedRecords(const ScriptBlockReader& in, const TableSpan& rt, ScriptNamedRecord* records,
                      std::int32_t* indices, ScriptBlockVerdict& verdict) {
    for (int i = 0; i < rt.count && verdict.ok(); ++i) {
        std::uint64_t at = rt.start + static_cast<std::uint64_t>(i) * kScriptNamedRecordSize;
        ScriptNamedRecord& r = *new (&records[i]) ScriptNamedRecord{};
        r.name = RecordName(in, rt, in.U32(at), false, verdict, "named", i);
        r.index = in.S32(at + 4);
        indices[i] = r.index;
    }
    if (verdict.ok()) IndicesUnique(indices, rt.count, rt.count, true, verdict, "named-record");
}

// Type records are not indexed; each holds its name in place.
void ReadTypeRecords(const ScriptBlockReader& in, const TableSpan& tt, ScriptTypeRecord* records,
                     ScriptBlockVerdict& verdict) {
    for (int i = 0; i < tt.count && verdict.ok(); ++i) {
        std::uint64_t at = tt.start + static_cast<std::uint64_t>(i) * kScriptTypeRecordSize;
        ScriptTypeRecord& r = *new (&records[i]) ScriptTypeRecord{};
        r.id = in.U32(at);
        const unsigned char* name = in.At(at + 4);
        // The name fills the rest of the record after the 4-byte id. Its terminator must lie
        // within those bytes, or a reader of the name would run on into the next record.
        if (!std::memchr(name, 0, kScriptTypeRecordSize - 4)) {
            verdict.Fail("type record %d has an unterminated name", i);
        }
        r.typeName = reinterpret_cast<const char*>(name);
    }
}

// Natives and functions are looked up by position = index; messages and
// named records may leave places empty.
void PutInIndexOrder(ImageState& state) {
    // Sorting is enough for these two tables because their indices have no gaps. With gaps, a
    // sorted record would stand below its index, so the two tables that allow -1 go through Place.
    auto byIndex = [](const auto& a, const auto& b) { return a.index < b.index; };
    std::sort(state.natives, state.natives + state.counts[eNatives], byIndex);
    std::sort(state.functions, state.functions + state.counts[eFunctions], byIndex);
    Place(state.messages, state.counts[eMessages]);
    Place(state.namedRecords, state.counts[eNamed]);
}

// Resetting the whole state clears the counts along with the pointers, so lookups after an unload
// find nothing. Records and names handed out earlier are dangling from here on.
void FreeState() {
    MemFreeRaw(g_state.tables);
    MemFreeRaw(g_state.image);
    g_state = ImageState{};
}

}  // namespace

void UnloadScriptImage() { FreeState(); }

const void* CurrentScriptImage() { return g_state.image; }

// Takes ownership of the image: it is kept until the next unload on success and freed on refusal,
// so the caller must not free or use it after a false return. A refused load also leaves no image
// current, since the old one is released first.
bool LoadScriptImage(void* image, std::uint32_t size) {
    // Loading the current image again must return before the unload, which would free the very
    // block passed in.
    if (image && image == g_state.image) return true;
    UnloadScriptImage();
    if (!image) return false;

    ScriptBlockReader in(static_cast<const unsigned char*>(image), size);
    ScriptBlockVerdict verdict;
    TableSpan spans[5] = {};
    ReadTableSpans(in, spans, verdict);
    // Built apart from g_state, so a refused image never shows half-filled tables to the getters.
    ImageState state;
    if (verdict.ok()) AllocateTables(spans, state, verdict);
    // Null is also the normal result when the four indexed tables are empty; the verdict, not the
    // pointer, tells whether memory ran out.
    std::int32_t* indices = verdict.ok() ? AllocateIndices(spans, verdict) : nullptr;
    if (verdict.ok()) ReadNatives(in, spans[eNatives], state.natives, indices, verdict);
    if (verdict.ok()) ReadFunctions(in, spans[eFunctions], state.functions, indices, verdict);
    if (verdict.ok()) ReadMessages(in, spans[eMessages], state.messages, indices, verdict);
    if (verdict.ok()) ReadNamedRecords(in, spans[eNamed], state.namedRecords, indices, verdict);
    if (verdict.ok()) ReadTypeRecords(in, spans[eTypes], state.typeRecords, verdict);
    MemFreeRaw(indices);

    if (!verdict.ok()) {
        HostLog("script image: %s; the image is refused\n", verdict.text());
        // Nothing else needs freeing, as names and argument positions lie inside the image. The
        // log line comes first, while any text it may need is still there.
        MemFreeRaw(state.tables);
        MemFreeRaw(image);
        return false;
    }
    // Must come after all readers, because Place and the sort rely on the checked indices.
    PutInIndexOrder(state);
    state.image = image;
    g_state = state;
    return true;
}

int ScriptNativeCount() { return g_state.counts[eNatives]; }
int ScriptFunctionCount() { return g_state.counts[eFunctions]; }
int ScriptMessageCount() { return g_state.counts[eMessages]; }
int ScriptNamedRecordCount() { return g_state.counts[eNamed]; }
int ScriptTypeRecordCount() { return g_state.counts[eTypes]; }

// The index is also the position, thanks to the ordering done at load. Negative and too large
// indices give null, as does any index while no image is loaded.
const ScriptNativeRecord* GetScriptNative(int index) {
    return index >= 0 && index < g_state.counts[eNatives] ? &g_state.natives[index] : nullptr;
}
const ScriptFunctionDef* GetScriptFunction(int index) {
    return index >= 0 && index < g_state.counts[eFunctions] ? &g_state.functions[index] : nullptr;
}
// A place that no message claims holds a record whose own index is -1, so a non-null result does
// not prove that the message has this index.
const ScriptMessageDef* GetScriptMessageDef(int index) {
    return index >= 0 && index < g_state.counts[eMessages] ? &g_state.messages[index] : nullptr;
}
const ScriptNamedRecord* GetScriptNamedRecord(int index) {
    return index >= 0 && index < g_state.counts[eNamed] ? &g_state.namedRecords[index] : nullptr;
}
const ScriptTypeRecord* GetScriptTypeRecord(int index) {
    return index >= 0 && index < g_state.counts[eTypes] ? &g_state.typeRecords[index] : nullptr;
}

// Compares names without regard to case and returns the first match in table order. Nameless
// records are skipped, and the record found may have index -1.
const ScriptMessageDef* FindScriptMessageDef(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < g_state.counts[eMessages]; ++i) {
        const ScriptMessageDef& m = g_state.messages[i];
        if (m.name && strcasecmp(m.name, name) == 0) return &m;
    }
    return nullptr;
}

// Both id halves must match, and nameless records are skipped. A match without a place returns its
// index of -1, the same as no match.
int FindScriptMessageIndexById(std::uint32_t idFirst, std::uint32_t idSecond) {
    for (int i = 0; i < g_state.counts[eMessages]; ++i) {
        const ScriptMessageDef& m = g_state.messages[i];
        if (m.name && m.idFirst == idFirst && m.idSecond == idSecond) return m.index;
    }
    return -1;
}

const ScriptNamedRecord* FindScriptNamedRecord(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < g_state.counts[eNamed]; ++i) {
        const ScriptNamedRecord& r = g_state.namedRecords[i];
        if (r.name && strcasecmp(r.name, name) == 0) return &r;
    }
    return nullptr;
}

// Compares the low 28 bits only, so the tag in bits 28-31 may stay in the argument: 0x30000012
// finds a record with id 0x00000012. The first match wins, as ids are not checked for duplicates
// at load.
const ScriptTypeRecord* FindScriptTypeRecord(std::uint32_t id) {
    for (int i = 0; i < g_state.counts[eTypes]; ++i) {
        const ScriptTypeRecord& r = g_state.typeRecords[i];
        if ((r.id & 0x0FFFFFFF) == (id & 0x0FFFFFFF)) return &r;
    }
    return nullptr;
}
