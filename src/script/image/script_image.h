#pragma once
// The compiled script image: the tables through which script code and game
// code name natives, script functions, messages, named records and typed
// dependencies. One image is current at a time. The image block stays as
// read; at load it is checked whole, and host-side tables are built from
// it, bound and put in index order, so that every call, post and function
// call at run time is a direct index.

#include "script/natives/core/script_natives.h"

#include <cstdint>

// Host records of the image's tables (names point into the image block).
struct ScriptNativeRecord {
    const char* name;
    std::int32_t index;
    std::int32_t argCount;
    std::int32_t resultCount;
    NativeHandler handler;  // null: the call does nothing
    const std::int8_t* argIndex;
};

struct ScriptFunctionDef {
    const char* name;
    std::int32_t index;
    std::int32_t argCount;
    std::int32_t hasResult;
    std::int32_t resultCount;
};

struct ScriptMessageDef {
    const char* name;  // null: unnamed, never found by name or id
    std::int32_t index;  // -1: an entry without a place
    std::uint32_t idFirst;
    std::uint32_t idSecond;
    std::int16_t argCount;
    std::int16_t deliveryClass;  // 2: target-only
};

struct ScriptNamedRecord {
    const char* name;
    std::int32_t index;
};

struct ScriptTypeRecord {
    std::uint32_t id;  // bits 0-27 match a dependency's id
    const char* typeName;
};

// The image as read: header of 44 bytes, tables counted from byte 4.
constexpr std::uint32_t kScriptImageHeaderSize = 44;
constexpr int kScriptNativeRecordSize = 32;
constexpr int kScriptFunctionRecordSize = 20;
constexpr int kScriptMessageRecordSize = 20;
constexpr int kScriptNamedRecordSize = 16;
constexpr int kScriptTypeRecordSize = 68;
// Limits the run-time relies on.
constexpr int kScriptMaxMessages = 1350;  // message chains
constexpr int kScriptMaxMessageArgs = 10;
constexpr int kScriptMaxReturnCells = 4;  // the VM's return buffer
constexpr int kScriptMaxCallCells = 255;
constexpr int kScriptMaxRecords = 32768;  // what a 16-bit operand reaches

// Adopts the image block (from MemAllocRaw; the loader frees it when another
// image replaces it, when the VM stops, or now when it is refused). The
// image before it is unloaded first, so after a refusal no image is
// current. False, with a log line naming the fault, for a bad image.
bool LoadScriptImage(void* image, std::uint32_t size);
// Frees the current image and its tables.
void UnloadScriptImage();
const void* CurrentScriptImage();

int ScriptNativeCount();
int ScriptFunctionCount();
int ScriptMessageCount();
int ScriptNamedRecordCount();
int ScriptTypeRecordCount();

// Records by position (after the sort and placement, position = index);
// null outside the table.
const ScriptNativeRecord* GetScriptNative(int index);
const ScriptFunctionDef* GetScriptFunction(int index);
const ScriptMessageDef* GetScriptMessageDef(int index);
const ScriptNamedRecord* GetScriptNamedRecord(int index);
const ScriptTypeRecord* GetScriptTypeRecord(int index);

// First record whose name matches without regard to case; null if none.
const ScriptMessageDef* FindScriptMessageDef(const char* name);
// The index field of the first named message with that id, -1 if none.
int FindScriptMessageIndexById(std::uint32_t idFirst, std::uint32_t idSecond);
const ScriptNamedRecord* FindScriptNamedRecord(const char* name);
// The first type record whose id (bits 0-27) matches; null if none.
const ScriptTypeRecord* FindScriptTypeRecord(std::uint32_t id);
