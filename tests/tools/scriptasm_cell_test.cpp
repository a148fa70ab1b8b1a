// scriptasm reads a cell written as an integer as that integer or refuses
// it; only a number written as a float is stored as one.

#include "scriptasm/script_assembler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ScriptAssemblerCells, AnIntegerThatAWordCannotHoldIsRefusedNotStoredAsAFloat) {
    const struct {
        const char* value;
        bool accepted;
        std::uint32_t cell;
    } cases[] = {
        {"4294967295", true, 0xFFFFFFFFu},
        {"-2147483648", true, 0x80000000u},
        {"0x7f", true, 0x7Fu},
        {"4294967296", false, 0},
        {"99999999999999999999", false, 0},
        {"-99999999999999999999", false, 0},
        {"0x1FFFFFFFF", false, 0},
        {"099", false, 0},  // a leading 0 reads as octal
        {"1.5", true, 0x3FC00000u},
        {"2f", true, 0x40000000u},
        {"1e3", true, 0x447A0000u},
    };
    for (const auto& c : cases) {
        scriptasm::Output out;
        std::string error;
        const bool ok = scriptasm::Assemble(std::string("blob raw\npush ") + c.value + "\n", out, error);
        EXPECT_EQ(ok, c.accepted) << c.value << ": " << error;
        if (ok) {
            EXPECT_EQ(scriptasm::GetU32(out.bytes, 8), c.cell) << c.value;
        } else {
            EXPECT_EQ(error, std::string("line 2: '") + c.value + "' does not fit a cell") << c.value;
        }
    }
}

}  // namespace
