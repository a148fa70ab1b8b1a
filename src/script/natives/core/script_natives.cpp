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

NativeHandler FindNative(const char* name) {
    const ScriptNativeEntry* entry = FindNativeEntry(name);
    if (!entry) return nullptr;
    return entry->handler ? entry->handler : NativeNotBuilt;
}

int NativeSignatureWidth(const char* signature, int k) { return signature[k] == 'g' ? 2 : 1; }

int NativeSignatureValues(const char* signature) {
    int n = 0;
    while (signature[n]) ++n;
    return n;
}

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

NativeCall::NativeCall(const ScriptNativeRecord* record)
    : m_record(record), m_base(ScriptVM::sp - record->argCount) {}

ScriptCell NativeCall::Cell(int k, int offset) const { return m_base[m_record->argIndex[k] + offset]; }

GodID NativeCall::God(int k) const { return GodID{Cell(k), Cell(k, 1)}; }

void NativeCall::Return() {
    for (int i = 0; i < m_record->resultCount; ++i) m_base[i] = 0;
    ScriptVM::sp = m_base + m_record->resultCount;
}

void NativeCall::ReturnWord(ScriptCell value) {
    Return();
    if (m_record->resultCount > 0) m_base[0] = value;
}
