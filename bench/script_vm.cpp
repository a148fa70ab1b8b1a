// The script VM on an arithmetic loop and on a loop of native calls, with
// Lua 5.4 running the same loops beside it as the reference.

#include "core/heap_layer.h"
#include "script/objects/handle_table.h"
#include "script/vm/script_code_check.h"
#include "script/image/script_image.h"
#include "script/vm/script_vm.h"
#include "scriptasm/script_assembler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Compares the script VM with Lua on two loops of 1000 passes, one summing i * 3 and one calling a
// native bitwise or. The VM side assembles its source, wraps the code in a script object and
// reruns it from a reset state; the Lua side compiles a chunk once and calls it repeatedly. Each
// benchmark checks its final result after timing. This count sets the expected sums and item
// totals, so it has to match the literal 1000 in all four sources.
constexpr int kLoops = 1000;

// i and sum are the frame's first two cells.
const char* const kArithmetic = R"(blob raw
  push 0 0
loop:
  loadframe 1 0
  push 1000
  less
  jumpiffalse done
  loadframe 1 1
  loadframe 1 0
  push 3
  mul
  add
  storeframe 1 1
  loadframe 1 0
  push 1
  add
  storeframe 1 0
  jump loop
done:
  stop
)";

// The two loaded cells, sum and i, are the call's arguments, and its result is stored back as sum.
// Or-ing 0 to 999 gives 1023, because 511 and 512 together already set all ten low bits.
const char* const kNativeCalls = R"(blob raw
  push 0 0
loop:
  loadframe 1 0
  push 1000
  less
  jumpiffalse done
  loadframe 1 1
  loadframe 1 0
  call 0
  storeframe 1 1
  loadframe 1 0
  push 1
  add
  storeframe 1 0
  jump loop
done:
  stop
)";

const char* const kLuaArithmetic = R"(
local i, sum = 0, 0
while i < 1000 do
  sum = sum + i * 3
  i = i + 1
end
return sum
)";

// Copying the global into a local spares the loop a global lookup on each pass.
const char* const kLuaNativeCalls = R"(
local bitor = bitor
local i, sum = 0, 0
while i < 1000 do
  sum = bitor(sum, i)
  i = i + 1
end
return sum
)";

// Aborts on a source that doesn't assemble, so callers always get usable bytes.
std::vector<std::uint8_t> Assemble(const char* source) {
    scriptasm::Output out;
    std::string error;
    if (!scriptasm::Assemble(source, out, error)) {
        std::fprintf(stderr, "bench: %s\n", error.c_str());
        std::abort();
    }
    return out.bytes;
}

// Owns the code copy, its kinds table and a 16-cell stack. Execution starts at the second word, so
// the word count leaves out the first: 80 bytes give 19 words.
class BenchObject : public ScriptObject {
public:
    explicit BenchObject(const char* source) : m_bytes(Assemble(source)) {
        m_words = static_cast<std::uint32_t*>(std::malloc(m_bytes.size()));
        std::memcpy(m_words, m_bytes.data(), m_bytes.size());
        // Checked as the blob loader checks the code it relocates.
        m_kinds = ScriptCheckCode(m_words + 1, WordCount());
    }
    ~BenchObject() override {
        ScriptFreeCodeKinds(m_kinds);
        std::free(m_words);
    }
    ScriptCodeSpan GetCodeSpan() const override { return {m_words + 1, WordCount(), m_kinds}; }
    ScriptCellSpan GetStackSpan() const override { return {const_cast<ScriptCell*>(m_stack), 16}; }
    // Resets instruction, stack and frame pointers, as the previous run left them at its end. The
    // script's opening push then zeroes i and sum again.
    void Run() {
        SetIP(m_words + 1);
        SetStackPointer(m_stack);
        SetFrame(m_stack);
        RunScript(this);
    }
    // Reads the frame's second cell, where the script keeps its sum; it is still there after the
    // script stops.
    std::int32_t Sum() const { return static_cast<std::int32_t>(m_stack[1]); }

private:
    std::uint32_t WordCount() const { return static_cast<std::uint32_t>(m_bytes.size() / 4 - 1); }

    std::vector<std::uint8_t> m_bytes;
    std::uint32_t* m_words;
    std::uint32_t* m_kinds = nullptr;
    ScriptCell m_stack[16] = {};
};

// Starts the handle table and VM before loading an image whose native has index 0, the number that
// `call 0` uses. Callers pair this with ScriptVMStop.
void StartVM() {
    HandleTableStart();
    ScriptVMStart();
    std::vector<std::uint8_t> image = Assemble("image\nnative BitOr index=0\n");
    void* block = MemAllocRaw(image.size());
    std::memcpy(block, image.data(), image.size());
    LoadScriptImage(block, static_cast<std::uint32_t>(image.size()));
}

void VMArithmeticLoop(benchmark::State& state) {
    StartVM();
    BenchObject object(kArithmetic);
    for (auto _ : state) {
        object.Run();
        benchmark::DoNotOptimize(object.Sum());
    }
    // 3 * 999 * 1000 / 2 = 1498500. Multiplying first keeps the division exact.
    if (object.Sum() != 3 * (kLoops - 1) * kLoops / 2) state.SkipWithError("wrong sum");
    // Counts loop passes rather than whole runs, so the reported rate is passes per second.
    state.SetItemsProcessed(state.iterations() * kLoops);
    ScriptVMStop();
}
BENCHMARK(VMArithmeticLoop);

void VMNativeCallLoop(benchmark::State& state) {
    StartVM();
    BenchObject object(kNativeCalls);
    for (auto _ : state) {
        object.Run();
        benchmark::DoNotOptimize(object.Sum());
    }
    if (object.Sum() != 1023) state.SkipWithError("wrong result");
    state.SetItemsProcessed(state.iterations() * kLoops);
    ScriptVMStop();
}
BENCHMARK(VMNativeCallLoop);

int LuaBitOr(lua_State* L) {
    lua_Integer a = luaL_checkinteger(L, 1), b = luaL_checkinteger(L, 2);
    lua_pushinteger(L, a | b);
    // Tells Lua how many values on the stack are results.
    return 1;
}

void LuaLoop(benchmark::State& state, const char* chunk, lua_Integer expected) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "bitor", LuaBitOr);
    if (luaL_loadstring(L, chunk) != LUA_OK) {
        // The message belongs to the Lua state, so it is used before lua_close.
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    // Pops the compiled chunk into the registry, keeping compilation out of the timing. Each
    // iteration pushes it back, and popping the result leaves the stack level.
    int function = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_Integer result = 0;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        lua_call(L, 0, 1);
        result = lua_tointeger(L, -1);
        lua_pop(L, 1);
        benchmark::DoNotOptimize(result);
    }
    if (result != expected) state.SkipWithError("wrong result");
    state.SetItemsProcessed(state.iterations() * kLoops);
    lua_close(L);
}

void LuaArithmeticLoop(benchmark::State& state) { LuaLoop(state, kLuaArithmetic, 3 * (kLoops - 1) * kLoops / 2); }
BENCHMARK(LuaArithmeticLoop);

void LuaNativeCallLoop(benchmark::State& state) { LuaLoop(state, kLuaNativeCalls, 1023); }
BENCHMARK(LuaNativeCallLoop);

}  // namespace
