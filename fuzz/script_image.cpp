// The compiled script image loader on outside bytes: the image is checked
// and bound, then every bound native is called through the VM with its
// declared cells on the stack.

#include "core/heap_layer.h"
#include "fuzz_script_object.h"
#include "input_balance.h"
#include "script/objects/handle_table.h"
#include "script/image/script_image.h"
#include "script/vm/script_instructions.h"
#include "script/vm/script_vm.h"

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
    // Constructed after the one-time start and before the block is allocated, so it spans
    // everything this input takes, early returns included.
    const InputBalance balance;
    if (size > 1 << 20) return 0;
    void* block = MemAllocRaw(size ? size : 1);
    if (!block) return 0;
    if (size) std::memcpy(block, data, size);
    if (LoadScriptImage(block, static_cast<std::uint32_t>(size))) {
        // At most the first 64 natives are called, each on a new object, so no call sees stack
        // cells left by another.
        for (int i = 0; i < ScriptNativeCount() && i < 64; ++i) {
            const ScriptNativeRecord* native = GetScriptNative(i);
            // A two-word program: the opcode sits in the low half of the first word and the
            // native's index in the high half, so index 3 adds 0x00030000. eOpStop ends the run
            // after the call.
            const std::uint32_t code[2] = {
                static_cast<std::uint32_t>(eOpCallNative) | static_cast<std::uint32_t>(i) << 16, eOpStop};
            FuzzScriptObject object({code, 2});
            object.RunFrom(code, static_cast<std::uint32_t>(native->argCount));
        }
        // The lookups are made for their reads of the image's tables; their results are not
        // compared.
        for (int i = 0; i < ScriptMessageCount(); ++i) {
            const ScriptMessageDef* m = GetScriptMessageDef(i);
            if (m->name) FindScriptMessageDef(m->name);
            FindScriptMessageIndexById(m->idFirst, m->idSecond);
        }
        for (int i = 0; i < ScriptNamedRecordCount(); ++i) {
            if (const char* name = GetScriptNamedRecord(i)->name) FindScriptNamedRecord(name);
        }
        for (int i = 0; i < ScriptTypeRecordCount(); ++i) FindScriptTypeRecord(GetScriptTypeRecord(i)->id);
    }
    // Called whether or not the load succeeded; this function does not free the block itself.
    UnloadScriptImage();
    return 0;
}
