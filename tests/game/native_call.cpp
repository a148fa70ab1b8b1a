/*
 * Calls a script native by name without running a script: it finds the native's table row, lays
 * the arguments on a private stack, points ScriptVM::sp at it and collects what the handler
 * leaves. CallNative expects exactly the declared number of cells and returns all that is left,
 * while CallNativeResult fits the arguments to the declaration and returns one cell.
 */
#include "native_call.h"

#include "script/natives/core/script_natives.h"
#include "script/image/script_image.h"
#include "script/vm/script_vm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

// Cells of the row's declared arguments, and the index of each in them.
int ArgumentCells(const ScriptNativeEntry& entry, std::vector<std::int8_t>& index) {
    // An argument may span several cells, so its index is the sum of the widths before it: widths
    // 1, 3 and 1 give indices 0, 1 and 4, and 5 cells.
    int cells = 0;
    for (int k = 0; k < NativeSignatureValues(entry.arguments); ++k) {
        index.push_back(static_cast<std::int8_t>(cells));
        cells += NativeSignatureWidth(entry.arguments, k);
    }
    return cells;
}

// Runs the row's handler over the argument cells; the cells it leaves.
std::vector<ScriptCell> Run(const ScriptNativeEntry& entry, const char* name, ObjectHandle owner,
                            const std::vector<std::int8_t>& index, const std::vector<ScriptCell>& args) {
    const int results = NativeSignatureCells(entry.results);
    const ScriptNativeRecord record{name, 0, static_cast<std::int32_t>(args.size()), results, entry.handler,
                                    index.data()};
    // Room for the results beyond the arguments, as the VM's stack has.
    std::vector<ScriptCell> stack(args.size() + 32, 0);
    std::copy(args.begin(), args.end(), stack.begin());
    // sp is shared by the whole VM, so it is saved here and put back after the call. It starts one
    // past the last argument: two arguments give 34 cells with sp at cell 2.
    ScriptCell* saved = ScriptVM::sp;
    ScriptVM::sp = stack.data() + args.size();
    entry.handler(owner, &record);
    // Copied from the base up to the handler's sp, before the local stack goes away.
    std::vector<ScriptCell> left(stack.data(), ScriptVM::sp);
    ScriptVM::sp = saved;
    return left;
}

}  // namespace

std::vector<ScriptCell> CallNative(const char* name, ObjectHandle owner, const std::vector<ScriptCell>& args) {
    const ScriptNativeEntry* entry = FindNativeEntry(name);
    EXPECT_NE(entry, nullptr) << name;
    // EXPECT records a failure but carries on, so the null case still has to return here.
    if (!entry || !entry->handler) return {};
    std::vector<std::int8_t> index;
    const int cells = ArgumentCells(*entry, index);
    EXPECT_EQ(cells, static_cast<int>(args.size())) << name;
    return Run(*entry, name, owner, index, args);
}

ScriptCell CallNativeResult(const char* name, ObjectHandle owner, std::vector<ScriptCell> args) {
    const ScriptNativeEntry* entry = FindNativeEntry(name);
    EXPECT_TRUE(entry && entry->handler) << name << " is in the table and built";
    // A marker that differs from the 0 returned for a native without results.
    if (!entry || !entry->handler) return 0xDEAD;
    std::vector<std::int8_t> index;
    // Omitted trailing arguments become 0 and surplus cells are dropped.
    args.resize(static_cast<std::size_t>(ArgumentCells(*entry, index)), 0);
    const std::vector<ScriptCell> left = Run(*entry, name, owner, index, args);
    return NativeSignatureCells(entry->results) > 0 && !left.empty() ? left[0] : 0;
}
