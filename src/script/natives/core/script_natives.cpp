/*
 * Binds script names to handlers and gives those handlers their view of the VM's stack. A lookup
 * goes from the name to its table row, then to a variant if one is set, then to the row's own
 * handler, then to the placeholder. NativeCall fixes the base of the arguments when it is built
 * and later writes the results over them from that same base.
 */
#include "script/natives/core/script_natives.h"

#include "script/image/script_image.h"
#include "script/vm/script_vm.h"

#include <strings.h>

const ScriptNativeEntry* FindNativeEntry(const char* name) {
    if (!name) return nullptr;
    for (const ScriptNativeEntry* entry = kScriptNatives; entry->name; ++entry) {
        if (strcasecmp(entry->name, name) == 0) return entry;
    }
    return nullptr;
}

namespace {

// The program's variants, set at its start-up.
const NativeVariant* g_variants = nullptr;
int g_variantCount = 0;

}  // namespace

void SetNativeVariants(const NativeVariant* variants, int count) {
    // The list is kept by pointer, not copied, so it must outlive the lookups. A count of zero or
    // less empties it.
    g_variants = count > 0 ? variants : nullptr;
    g_variantCount = g_variants ? count : 0;
}

NativeHandler FindNativeVariant(const char* name) {
    // Only a name the table holds takes a variant: scripts bind alike in both programs.
    const ScriptNativeEntry* entry = FindNativeEntry(name);
    if (!entry) return nullptr;
    for (int i = 0; i < g_variantCount; ++i)
        if (g_variants[i].handler && strcasecmp(g_variants[i].name, entry->name) == 0) return g_variants[i].handler;
    return nullptr;
}

NativeHandler FindNative(const char* name) {
    const ScriptNativeEntry* entry = FindNativeEntry(name);
    if (!entry) return nullptr;
    if (NativeHandler variant = FindNativeVariant(name)) return variant;
    return entry->handler ? entry->handler : NativeNotBuilt;
}

int NativeSignatureWidth(const char* signature, int k) { return signature[k] == 'g' ? 2 : 1; }

int NativeSignatureValues(const char* signature) {
    int n = 0;
    while (signature[n]) ++n;
    return n;
}

// Widths add up per letter: "gif" has 3 values but 2 + 1 + 1 = 4 cells.
int NativeSignatureCells(const char* signature) {
    if (signature[0] == '*') return -1;
    int cells = 0;
    for (int k = 0; signature[k]; ++k) cells += NativeSignatureWidth(signature, k);
    return cells;
}

bool NativeIsBuilt(const ScriptNativeEntry& entry) { return entry.handler != nullptr; }

void NativeNotBuilt(ObjectHandle, const ScriptNativeRecord* record) { NativeCall(record).Return(); }

void ForwardNative(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record) {
    (handler ? handler : NativeNotBuilt)(owner, record);
}

// The base comes from sp as it stands now, so build this before anything moves sp.
NativeCall::NativeCall(const ScriptNativeRecord* record)
    : m_record(record), m_base(ScriptVM::sp - record->argCount) {}

ScriptCell NativeCall::Cell(int k, int offset) const { return m_base[m_record->argIndex[k] + offset]; }

GodID NativeCall::God(int k) const { return GodID{Cell(k), Cell(k, 1)}; }

// Results start where the arguments did, so zeroing can overwrite them: read arguments first. With
// argCount 3 and resultCount 1, sp ends two cells lower.
void NativeCall::Return() {
    for (int i = 0; i < m_record->resultCount; ++i) m_base[i] = 0;
    ScriptVM::sp = m_base + m_record->resultCount;
}

void NativeCall::ReturnWord(ScriptCell value) {
    Return();
    if (m_record->resultCount > 0) m_base[0] = value;
}
