// Script blob relocation on outside bytes: the blob is checked and viewed;
// a good one is walked (states, parents, entries, rows, dependencies) and
// its code is run by the VM from every entry point, once with the kinds the
// relocation worked out and once through the checked path alone, from the
// same block and stack: both runs must end alike (fault, registers, stack
// and block).

#include "core/heap_layer.h"
#include "fuzz_script_object.h"
#include "input_balance.h"
#include "platform/rw/rp_random.h"
#include "script/objects/handle_table.h"
#include "script/image/script_blobs.h"
#include "script/vm/script_code_check.h"
#include "script/vm/script_vm.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Both objects run the code from ip on stacks alike; the block is put back
// between the runs, and its kinds with it.
class TwoRuns {
public:
    // Member order matters here: m_blob, m_checked, then m_plain. Both objects get the same code
    // words and task data, and differ only in that m_plain's span has no kinds.
    TwoRuns(ScriptBlob& blob) : m_blob(blob), m_checked(blob.Code(), blob.TaskData()), m_plain(Plain(blob), blob.TaskData()) {}

    // Runs the checked object, keeps what it left in the block, rewinds the block, runs the plain
    // object and compares. The block is not rewound afterwards, so writes made from one entry
    // point are seen by the next.
    void RunFrom(const std::uint32_t* ip) {
        auto* bytes = static_cast<std::uint8_t*>(m_blob.block);
        std::vector<std::uint8_t> before(bytes, bytes + m_blob.size);
        const Outcome checked = Run(m_checked, ip);
        std::vector<std::uint8_t> after(bytes, bytes + m_blob.size);
        std::memcpy(bytes, before.data(), before.size());
        ScriptCodeSpan code = m_blob.Code();
        // Works the kinds out again over the whole span, 0 to count, because the copy above has
        // just put the code words back.
        ScriptCheckCodeWords(code.words, code.count, code.kinds, 0, code.count);
        const Outcome plain = Run(m_plain, ip);
        // At this point bytes holds the plain run's block and after holds the checked run's, so
        // the memcmp catches differing writes even when the outcomes agree.
        if (!(checked == plain) || std::memcmp(bytes, after.data(), after.size()) != 0) {
            Report("checked", checked);
            Report("plain", plain);
            std::abort();
        }
    }

private:
    // What one run leaves behind. sp and frame are offsets from the object's own stack, since the
    // two stacks lie at different addresses; ip can stay a pointer because both runs execute the
    // same block.
    struct Outcome {
        ScriptFault fault;
        int faults;
        const std::uint32_t* ip;
        std::ptrdiff_t sp, frame;
        std::vector<ScriptCell> stack;
        bool operator==(const Outcome&) const = default;
    };

    // Prints ip as a word index from the start of the block, not from the start of the code, and
    // at most the first 24 stack cells.
    void Report(const char* what, const Outcome& o) const {
        std::fprintf(stderr, "%s: fault %d (%d), ip %ld, sp %ld, frame %ld, stack", what, o.fault, o.faults,
                     static_cast<long>(o.ip - static_cast<const std::uint32_t*>(m_blob.block)), static_cast<long>(o.sp),
                     static_cast<long>(o.frame));
        for (std::size_t i = 0; i < 24 && i < o.stack.size(); ++i) std::fprintf(stderr, " %08x", o.stack[i]);
        std::fprintf(stderr, "\n");
    }

    // Clears kinds in a copy of the span, so the blob's own kinds stay in place for m_checked.
    static ScriptCodeSpan Plain(const ScriptBlob& blob) {
        ScriptCodeSpan span = blob.Code();
        span.kinds = nullptr;
        return span;
    }

    static Outcome Run(FuzzScriptObject& object, const std::uint32_t* ip) {
        RpRandomSeed(1);  // random pushes draw alike
        const int faults = ScriptVM::FaultCount();
        object.RunFrom(ip);
        // FaultCount runs on across runs, so the difference gives this run's faults. LastFault is
        // read only when the count rose; otherwise it could belong to an earlier run.
        return Outcome{ScriptVM::FaultCount() > faults ? ScriptVM::LastFault() : eScriptFaultNone,
                       ScriptVM::FaultCount() - faults,
                       object.GetIP(),
                       object.GetStackPointer() - object.Stack(),
                       object.GetFrame() - object.Stack(),
                       std::vector<ScriptCell>(object.Stack(), object.Stack() + FuzzScriptObject::kCells)};
    }

    ScriptBlob& m_blob;
    FuzzScriptObject m_checked;
    FuzzScriptObject m_plain;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Runs once per process and ahead of InputBalance, so what the start calls allocate is not
    // counted against an input.
    static bool started = [] {
        HandleTableStart();
        ScriptVMStart();
        return true;
    }();
    (void)started;
    const InputBalance balance;
    if (size > 1 << 20) return 0;
    // An empty input still asks for one byte, so a null result can only mean that the allocation
    // failed.
    void* block = MemAllocRaw(size ? size : 1);
    if (!block) return 0;
    if (size) std::memcpy(block, data, size);
    ScriptBlob blob;
    if (RelocateScriptBlob(blob, block, static_cast<std::uint32_t>(size))) {
        // Relocates the block a second time, now that the first call has already worked on it; the
        // walk below uses the blob as this call leaves it.
        RelocateScriptBlob(blob, block, static_cast<std::uint32_t>(size));
        TwoRuns object(blob);
        for (int i = 0; i < blob.stateCount; ++i) {
            const ScriptStateRecord& s = blob.states[i];
            // The empty body is enough: a parent chain that looped would never reach null, and the
            // input would hang.
            for (const ScriptStateRecord* p = s.parent; p; p = p->parent) {
            }
            if (s.entryOffset != -1) object.RunFrom(s.code + s.entryOffset);
            if (s.exitOffset != -1) object.RunFrom(s.code + s.exitOffset);
            for (int f = 0; f < s.functionCount; ++f) {
                // Function entries are 4 bytes, with a little-endian word offset in bytes 2 and 3:
                // 0x34, 0x12 gives s.code + 0x1234.
                const unsigned char* e = s.functionEntries + 4 * f;
                object.RunFrom(s.code + (e[2] | e[3] << 8));
            }
            for (int h = 0; h < s.handlerCount; ++h) {
                const unsigned char* e = s.handlerEntries + 8 * h;
                unsigned offset = e[2] | e[3] << 8;
                // Handler entries are 8 bytes with the offset in the same place; 0xFFFF marks a
                // handler without code.
                if (offset != 0xFFFF) object.RunFrom(s.code + offset);
            }
        }
        for (int r = 0; r < blob.rowCount; ++r) {
            for (int b = 0; b < blob.rows[r].branchCount; ++b) {
                // A row's branch keeps its offset in bytes 4 and 5, counted from blob.code and not
                // from a state's code.
                const unsigned char* e = blob.rows[r].branches + 8 * b;
                object.RunFrom(blob.code + (e[4] | e[5] << 8));
            }
        }
        if (blob.code) object.RunFrom(blob.code);
        for (int d = 0; d < blob.dependencyCount; ++d) ScriptBlobDependency(blob, d);
    }
    // Reached after a refused relocation too. The blob is released while its block still exists,
    // and the block is freed last.
    ReleaseScriptBlob(blob);
    MemFreeRaw(block);
    return 0;
}
