// Script blob relocation on outside bytes: the blob is checked and viewed;
// a good one is walked (states, parents, entries, rows, dependencies) and
// its code is run by the VM from every entry point.

#include "core/heap_layer.h"
#include "fuzz_script_object.h"
#include "input_balance.h"
#include "script/handle_table.h"
#include "script/script_blobs.h"
#include "script/script_vm.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool started = [] {
        HandleTableStart();
        ScriptVMStart();
        return true;
    }();
    (void)started;
    const InputBalance balance;
    if (size > 1 << 20) return 0;
    void* block = MemAllocRaw(size ? size : 1);
    if (!block) return 0;
    if (size) std::memcpy(block, data, size);
    ScriptBlob blob;
    if (RelocateScriptBlob(blob, block, static_cast<std::uint32_t>(size))) {
        RelocateScriptBlob(blob, block, static_cast<std::uint32_t>(size));
        FuzzScriptObject object(blob.Code(), blob.TaskData());
        for (int i = 0; i < blob.stateCount; ++i) {
            const ScriptStateRecord& s = blob.states[i];
            for (const ScriptStateRecord* p = s.parent; p; p = p->parent) {
            }
            if (s.entryOffset != -1) object.RunFrom(s.code + s.entryOffset);
            if (s.exitOffset != -1) object.RunFrom(s.code + s.exitOffset);
            for (int f = 0; f < s.functionCount; ++f) {
                const unsigned char* e = s.functionEntries + 4 * f;
                object.RunFrom(s.code + (e[2] | e[3] << 8));
            }
            for (int h = 0; h < s.handlerCount; ++h) {
                const unsigned char* e = s.handlerEntries + 8 * h;
                unsigned offset = e[2] | e[3] << 8;
                if (offset != 0xFFFF) object.RunFrom(s.code + offset);
            }
        }
        for (int r = 0; r < blob.rowCount; ++r) {
            for (int b = 0; b < blob.rows[r].branchCount; ++b) {
                const unsigned char* e = blob.rows[r].branches + 8 * b;
                object.RunFrom(blob.code + (e[4] | e[5] << 8));
            }
        }
        if (blob.code) object.RunFrom(blob.code);
        for (int d = 0; d < blob.dependencyCount; ++d) ScriptBlobDependency(blob, d);
    }
    ReleaseScriptBlob(blob);
    MemFreeRaw(block);
    return 0;
}
