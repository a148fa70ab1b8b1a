#pragma once
// Compiled script blobs (performance definitions, script classes, script
// data files, task definitions): blocks read whole from level data with
// offsets in place of pointers. The block stays as read; relocation checks
// every offset, count and code position against the block's size and
// builds a host-side view of it, once, with the checked kinds of its code
// words (script_code_check.h). A blob that fails a check gets no view and
// is not registered.

#include "script/objects/script_object.h"

#include <cstddef>
#include <cstdint>

enum ScriptBlobType : std::uint8_t {
    eScriptBlobRaw = 0,
    eScriptBlobPerformance = 1,
    eScriptBlobClass = 2,
    eScriptBlobDataFile = 3,
    eScriptBlobTask = 4,
};

constexpr std::uint32_t kScriptBlobHeaderSize = 4;
constexpr int kScriptStateRecordSize = 32;
constexpr int kScriptFunctionEntrySize = 4;
constexpr int kScriptHandlerEntrySize = 8;
constexpr int kScriptDependencySize = 12;
constexpr int kScriptChoiceRowSize = 8;
constexpr int kScriptChoiceBranchSize = 8;
// What a performance player keeps per definition.
constexpr int kScriptMaxChoiceRows = 8;
constexpr int kScriptMaxChoiceBranches = 11;

// A state of a script class or data file.
struct ScriptStateRecord {
    const ScriptStateRecord* parent;  // null for a top state
    const std::uint32_t* code;
    const unsigned char* functionEntries;  // functionCount entries of 4 bytes
    const unsigned char* handlerEntries;   // handlerCount entries of 8 bytes
    std::int16_t stateId;
    std::int16_t entryOffset;  // words from code; -1 = none
    std::int16_t exitOffset;
    std::int16_t argLocal;
    std::uint8_t functionCount;
    std::uint8_t handlerCount;
    std::uint8_t argCount;
};

// A choice row of a performance definition.
struct ScriptChoiceRow {
    const unsigned char* branches;  // branchCount branches of 8 bytes
    std::uint8_t branchCount;
};

struct ScriptBlob {
    void* block = nullptr;
    std::uint32_t size = 0;
    std::uint8_t type = 0;
    bool relocated = false;
    const unsigned char* payload = nullptr;
    std::uint32_t id = 0;  // 16 bits for a performance definition

    // Script classes and data files.
    ScriptStateRecord* states = nullptr;
    std::uint16_t stateCount = 0;
    std::uint16_t variableWords = 0;  // class: its AI object's variable block
    std::uint16_t localsWords = 0;

    // Every type but raw: where its code lies (task, performance).
    const std::uint32_t* code = nullptr;
    // The checked kinds of the blob's words (script_code_check.h).
    std::uint32_t* kinds = nullptr;

    // Performance definitions.
    std::uint8_t rowCount = 0;
    ScriptChoiceRow rows[kScriptMaxChoiceRows] = {};

    const unsigned char* dependencies = nullptr;  // dependencyCount entries of 12 bytes
    int dependencyCount = 0;

    // The words the blob's code may reach.
    ScriptCodeSpan Code() const;
    // A task definition's cells after its header (its data record).
    ScriptCellSpan TaskData() const;
};

// A dependency entry: a GodID and a tag with a type-record id.
struct ScriptDependency {
    std::uint32_t idFirst;
    std::uint32_t idSecond;
    std::uint32_t tagAndId;  // bits 28-31 the tag, 0-27 the id
};
ScriptDependency ScriptBlobDependency(const ScriptBlob& blob, int index);

// Checks the block and builds its view in blob. A second call for the same
// block changes nothing. False, with a log line naming the fault, for a bad
// blob (and for a type above 4); the view is then empty.
bool RelocateScriptBlob(ScriptBlob& blob, void* block, std::uint32_t size, const char* what = "script blob");
// Frees what the view holds (the block stays with its owner).
void ReleaseScriptBlob(ScriptBlob& blob);
