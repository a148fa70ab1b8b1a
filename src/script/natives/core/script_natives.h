#pragma once
// The program's native commands: the one table of the 612 names that
// compiled scripts call, each with the cells it takes and leaves, and the
// calling form every handler keeps.
//
// A handler gets the running object's handle and the image's record of the
// native. With base = sp - argCount, declared argument k is the cell
// base[argIndex[k]]; the handler reads its arguments first, then leaves
// resultCount results at base[0 ..] and sp = base + resultCount.

#include "god/god_id.h"
#include "script/objects/handle_table.h"
#include "script/vm/script_cell.h"

#include <cstdint>

struct ScriptNativeRecord;

using NativeHandler = void (*)(ObjectHandle owner, const ScriptNativeRecord* record);

// One row of the table. The signatures spell one letter per declared value:
// i int, b bool, f float, s seconds, g GodID (two cells), o ObjectHandle,
// e EntityHandle, t trigger slot, m matrix reference, p play handle; "*"
// takes whatever cells the image declares. A row without a handler has
// not been built yet: it takes its arguments and leaves zeros.
struct ScriptNativeEntry {
    const char* name;
    const char* arguments;
    const char* results;
    NativeHandler handler;
};

constexpr int kScriptNativeCount = 612;
// The rows, in table order, ended by a row whose name is null.
extern const ScriptNativeEntry kScriptNatives[kScriptNativeCount + 1];

// The row of a name, compared without regard to case; null when none.
const ScriptNativeEntry* FindNativeEntry(const char* name);
// The handler a name binds to (the placeholder for rows not built yet);
// null when the program has no native of that name.
NativeHandler FindNative(const char* name);
// A program's own form of a native: while set, the name binds to it in
// place of the table's handler. Set before a script image binds (the
// program's start-up); a later call replaces the whole list, none clears it.
struct NativeVariant {
    const char* name;
    NativeHandler handler;
};
// A variant reads the image's own argument and result counts, so it binds
// whatever cells the image declares.
void SetNativeVariants(const NativeVariant* variants, int count);
// The variant set for a name; null when none.
NativeHandler FindNativeVariant(const char* name);
// Cells of a signature; -1 for "*".
int NativeSignatureCells(const char* signature);
// Declared values of a signature (its letters).
int NativeSignatureValues(const char* signature);
// Cells of declared value k of a signature (2 for a GodID, else 1).
int NativeSignatureWidth(const char* signature, int k);
// The handler of rows not built yet.
void NativeNotBuilt(ObjectHandle owner, const ScriptNativeRecord* record);
// Runs the handler the game installed for a native, or, when it installed
// none, what a row not built yet does.
void ForwardNative(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record);
bool NativeIsBuilt(const ScriptNativeEntry& entry);

// What a handler reads and leaves, on the VM's stack.
class NativeCall {
public:
    explicit NativeCall(const ScriptNativeRecord* record);

    std::int32_t Int(int k) const { return CellToInt(Cell(k)); }
    float Float(int k) const { return CellToFloat(Cell(k)); }
    std::uint32_t Word(int k) const { return Cell(k); }
    // A GodID takes the argument's cell and the next.
    GodID God(int k) const;

    // Pops the arguments and leaves the declared results, all zero.
    void Return();
    void ReturnInt(std::int32_t value) { ReturnWord(IntToCell(value)); }
    void ReturnFloat(float value) { ReturnWord(FloatToCell(value)); }
    void ReturnWord(ScriptCell value);

private:
    ScriptCell Cell(int k, int offset = 0) const;

    const ScriptNativeRecord* m_record;
    ScriptCell* m_base;
};
