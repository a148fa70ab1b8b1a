#pragma once
// The 101 global registers scripts share values through: each holds a
// value word, a second word (the second half of a god name) and the type
// it was last written as (0 other, 1 integer, 2 float, 3 god name). An
// index outside 0-100 reads 0 and writes nothing.

#include <cstdint>

constexpr int kScriptGlobalRegisters = 101;

// Types 0-2 give the value word, type 3 both words; other types nothing.
void GetGlobalRegister(int index, int type, std::uint32_t* out);
// Types 0-2 write the value word, type 3 both; the stored type follows.
// Other types write nothing.
void SetGlobalRegister(int index, int type, const std::uint32_t* in);
// The stored type; 0 outside the registers.
int GlobalRegisterType(int index);
void ClearGlobalRegisters();
