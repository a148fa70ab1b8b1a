/*
 * Checks the script assembler through its one entry point, Assemble, which turns source text into
 * bytes or returns false with a message. Successful output is read back as 32-bit words with
 * GetU32, starting at byte 4 because a word precedes the code even in a raw blob. The tests cover
 * the messages for bad source, the way jump distances are counted, and the exact words of the
 * object instructions.
 */
#include "scriptasm/script_assembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(ScriptAssembler, ErrorsNameTheSourceLine) {
    const struct {
        // A std::string rather than a literal pointer, because the type name case builds its
        // 64-character name at run time.
        std::string source;
        const char* error;
    } cases[] = {
        {"", "line 0: the source is empty"},
        {"picture\n", "line 1: the source must begin with 'image' or 'blob'"},
        {"image\nnative BitAnd\n", "line 2: 'index=' is missing"},
        {"image\nnative Unknown index=0\n", "line 2: 'args=' is needed for Unknown"},
        {"image\nnative BitAnd index=0\nnative BitOr index=0\n", "line 3: native index 0 is used twice"},
        {"image\nnative BitAnd index=1\n", "line 2: native index 1 is not below the native count 1"},
        {"image\nfunction F index=0 results=5\n", "line 2: result cells 5 is outside 0..4"},
        {"image\nmessage M index=1350\n", "line 2: message index 1350 is outside -1..1349"},
        {"image\nmessage M index=0 args=11\n", "line 2: message cells 11 is outside 0..10"},
        {"image\ntype 1 " + std::string(64, 'a') + "\n", "line 2: a type name has at most 63 characters"},
        {"blob task id=1\njump nowhere\n", "line 2: label 'nowhere' is not defined"},
        {"blob task id=1\na: stop\na: stop\n", "line 3: label 'a' is defined twice"},
        {"blob task id=1\npush x\n", "line 2: 'x' is not a number or a defined name"},
        {"blob task id=1\nfrobnicate\n", "line 2: 'frobnicate' is not an instruction or a blob line"},
        {"blob class id=1\n", "line 1: a class or data file needs at least one state"},
        {"blob class id=1\nentry x\n", "line 2: 'entry' belongs to a state"},
        {"blob task id=1\nstate 0\n", "line 2: only a class or a data file has states"},
        {"blob performance id=0x10000\n", "line 1: a performance id 65536 is outside 0..65535"},
        {"blob task id=1\nswitch 1:a\na: stop\n", "line 2: a switch ends with default:LABEL"},
        {"blob task id=1\npushrandom 1 200\n", "line 2: a byte operand 200 is outside -128..127"},
        {"blob task\n", "line 1: 'id=' is missing"},
    };
    for (const auto& c : cases) {
        scriptasm::Output out;
        std::string error;
        EXPECT_FALSE(scriptasm::Assemble(c.source, out, error)) << c.source;
        // Finding the text at position 0 makes this a prefix match, so a message may carry more
        // detail after the expected words.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.source << "\n got: " << error;
        // A failure on a later line must not leave the code of the earlier lines in the output.
        EXPECT_TRUE(out.bytes.empty());
    }
}

TEST(ScriptAssembler, JumpsCountFromTheJumpingInstruction) {
    scriptasm::Output out;
    std::string error;
    ASSERT_TRUE(scriptasm::Assemble("blob raw\nback: nop\npush 1 2\njump back\njumpiffalse 3\n", out, error)) << error;
    // Six words follow the leading one: nop takes 1, push 1 2 takes 3 (itself and two cells), and
    // each jump takes 1.
    ASSERT_EQ(out.bytes.size(), 4u + 4 * 6);
    // The jump is word 4 and its label is word 0, so the distance is -4, stored as 0xFFFC in the
    // upper half above opcode 0x12.
    EXPECT_EQ(scriptasm::GetU32(out.bytes, 4 + 4 * 4), 0xFFFC0012u) << "four words back, to the nop";
    // A number in place of a label is taken as the distance itself, so 3 goes into the upper half
    // unchanged.
    EXPECT_EQ(scriptasm::GetU32(out.bytes, 4 + 4 * 5), 0x00030011u);
    EXPECT_EQ(scriptasm::GetU32(out.bytes, 4 + 4 * 1), 0x00020205u) << "push: count 2, two cells";
}

// The object instructions as words: opcode, type, operand (or b2 and b3)
// and the words that follow.
TEST(ScriptAssembler, ObjectInstructionsEncodeAsTheirWords) {
    const struct {
        const char* line;
        // The lowest byte is the opcode. For "wait message new 3 0x22" the bytes from low to high
        // are 27, 05, 03 and 22, giving 0x22030527.
        std::vector<std::uint32_t> words;
    } cases[] = {
        {"gotostate 3", {0x0003001D}},
        {"sendto 2", {0x0002001F}},
        {"sendto 2 machine", {0x0002011F}},
        {"storeobjvar 4", {0x00040021}},
        {"loadobjvar 4", {0x00040023}},
        {"taskreturn", {0x00000225}},
        {"wait suspend", {0x00000027}},
        {"wait message new 3 0x22", {0x22030527}},
        {"wait interrupt", {0x00000227}},
        {"yield any", {0x00010028}},
        {"resumetask", {0x00000029}},
        {"starttask 0x77", {0x0000002A, 0x77}},
        {"starttask stack object child first", {0x00000F2A, 0}},
        {"stoptask object", {0x0000012B}},
        {"replacetask 9", {0x0009002C}},
        {"interrupt any 2", {0x0201002F}},
        {"playloop 1 0xA 0xB", {0x00010116, 0xA, 0xB}},
        {"playlist 2 0xA", {0x00020117, 0xA}},
        {"play 12", {0x000C0018}},
        {"endperf finish", {0x00000119}},
        {"endperf reset", {0x00000219}},
        {"choose 1 2", {0x0002011A}},
        {"playsound self 5 6", {0x0000022E, 5, 6}},
        {"playsound player 5 6", {0x0000002E, 5, 6}},
    };
    for (const auto& c : cases) {
        scriptasm::Output out;
        std::string error;
        ASSERT_TRUE(scriptasm::Assemble(std::string("blob raw\n") + c.line + "\n", out, error)) << c.line << ": " << error;
        std::vector<std::uint32_t> words;
        for (std::uint32_t at = 4; at + 4 <= out.bytes.size(); at += 4) words.push_back(scriptasm::GetU32(out.bytes, at));
        // Comparing the whole list also catches a missing or surplus trailing word, such as the 0
        // that "starttask stack" must still emit.
        EXPECT_EQ(words, c.words) << c.line;
    }
    scriptasm::Output out;
    std::string error;
    ASSERT_TRUE(scriptasm::Assemble("blob raw\nback: nop\nrepeat 1 2 3 back\n", out, error)) << error;
    EXPECT_EQ(scriptasm::GetU32(out.bytes, 8), 0x0302011Bu);
    // The distance fills a whole word here. It counts from the repeat's first word, at byte 8,
    // back to the nop at byte 4; counted from the word that holds it, it would be -2.
    EXPECT_EQ(scriptasm::GetU32(out.bytes, 12), 0xFFFFFFFFu) << "one word back, from the repeat";
    // These three lines are refused for an unknown wait kind, a repeated word and missing
    // operands. Only the refusal is checked, not the message.
    EXPECT_FALSE(scriptasm::Assemble("blob raw\nwait later\n", out, error));
    EXPECT_FALSE(scriptasm::Assemble("blob raw\nyield any any\n", out, error));
    EXPECT_FALSE(scriptasm::Assemble("blob raw\nplayloop 0\n", out, error));
}

}  // namespace
