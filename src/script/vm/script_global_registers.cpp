/*
 * Keeps one table of registers that scripts read and write by index. The type passed to a read
 * decides how many words are copied and is not compared with the stored type.
 */
#include "script/vm/script_global_registers.h"

namespace {

struct GlobalRegister {
    std::uint32_t value;
    std::uint32_t second;
    std::int32_t type;
};

// The registers every script shares.
GlobalRegister g_registers[kScriptGlobalRegisters];

bool InRange(int index) { return index >= 0 && index < kScriptGlobalRegisters; }

}  // namespace

void GetGlobalRegister(int index, int type, std::uint32_t* out) {
    if (!out || type < 0 || type > 3) return;
    const GlobalRegister r = InRange(index) ? g_registers[index] : GlobalRegister{0, 0, 0};
    out[0] = r.value;
    if (type == 3) out[1] = r.second;
}

void SetGlobalRegister(int index, int type, const std::uint32_t* in) {
    if (!in || !InRange(index) || type < 0 || type > 3) return;
    GlobalRegister& r = g_registers[index];
    r.value = in[0];
    // Types 0-2 leave the old second word, so a later type 3 read returns it beside the new value.
    if (type == 3) r.second = in[1];
    r.type = type;
}

int GlobalRegisterType(int index) { return InRange(index) ? g_registers[index].type : 0; }

void ClearGlobalRegisters() {
    for (GlobalRegister& r : g_registers) r = GlobalRegister{0, 0, 0};
}
