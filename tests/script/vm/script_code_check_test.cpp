#include "script/vm/script_code_check.h"

#include "script/image/script_blobs.h"
#include "script/vm/script_instructions.h"
#include "script/vm/script_vm.h"
#include "script/script_fixture.h"
#include "support/framework_fixture.h"

#include <string>
#include <vector>

namespace {

class ScriptCodeCheckTest : public ScriptTest {};

// Runs a relocated task blob's code with its data record, as a task does,
// with the kinds the relocation made or without them.
class BlobRunner : public ScriptObject {
public:
    BlobRunner(const ScriptBlob& blob, bool checked) : m_blob(blob), m_checked(checked) {}
    ScriptCodeSpan GetCodeSpan() const override {
        ScriptCodeSpan span = m_blob.Code();
        if (!m_checked) span.kinds = nullptr;
        return span;
    }
    ScriptCellSpan GetStackSpan() const override { return {const_cast<ScriptCell*>(stack), 8}; }
    ScriptCellSpan GetDataRecord() const override { return m_blob.TaskData(); }
    void Start() {
        SetIP(m_blob.code);
        SetStackPointer(stack);
        SetFrame(stack);
    }
    ScriptCell stack[8] = {};

private:
    const ScriptBlob& m_blob;
    bool m_checked;
};

struct Outcome {
    ScriptFault fault;
    std::string log;
    std::vector<ScriptCell> stack;
    std::vector<std::uint8_t> block;
    bool operator==(const Outcome&) const = default;
};

Outcome RunTask(const std::string& source, bool checked) {
    scriptasm::Output task = Assembled(source);
    BlobBlock block(task.bytes);
    ScriptBlob blob;
    EXPECT_TRUE(RelocateScriptBlob(blob, block.data(), block.size()));
    EXPECT_NE(blob.Code().kinds, nullptr) << "relocation checks the code";
    BlobRunner runner(blob, checked);
    runner.Start();
    Outcome out;
    {
        LogCapture log;
        ScriptVMStart();
        RunScript(&runner);
        out.log = log.Text();
    }
    out.fault = ScriptVM::LastFault();
    out.stack.assign(runner.stack, runner.GetStackPointer());
    const auto* bytes = static_cast<const std::uint8_t*>(block.data());
    out.block.assign(bytes, bytes + block.size());
    ReleaseScriptBlob(blob);
    return out;
}

// A task whose static stores write into its own code: the words a store
// changes run as they now are, also inside a sequence checked code runs as
// one. Data cell k is the blob's word k + 6.
TEST_F(ScriptCodeCheckTest, CodeRewrittenByAStaticStoreRunsAsWritten) {
    const std::string loadFrame0 = std::to_string(eOpLoadFrame | 1 << 8);
    const struct {
        const char* what;
        std::string source;
        std::vector<ScriptCell> stack;
    } cases[] = {
        // "push 1" of the sequence at word 11 becomes "loadframe 1 0"; its
        // constant then runs as an integer add.
        {"inside a sequence",
         "blob task id=1\nstart: push " + loadFrame0 +
             "\nstorestatic 1 6\npush 5\nloadframe 1 0\npush 1\nadd\nstoreframe 1 0\nloadframe 1 0\nstop\n",
         {15}},
        // The sequence's jump (word 15) becomes a nop: no branch is taken.
        {"a branch's jump",
         "blob task id=2\nstart: push 0\nstorestatic 1 9\npush 40\nloadframe 1 0\npush 9\nless\njumpiffalse no\n"
         "push 1\nno: stop\n",
         {40, 0, 1}},
        // Words after the store keep their kinds.
        {"after the sequence",
         "blob task id=3\nstart: push 5\nloadframe 1 0\npush 2\nmul\nstoreframe 1 0\npush 0\nstorestatic 1 1\nloadframe 1 0\nstop\n",
         {10, 10}},
    };
    for (const auto& c : cases) {
        Outcome unchecked = RunTask(c.source, false);
        Outcome checked = RunTask(c.source, true);
        EXPECT_EQ(unchecked.fault, eScriptFaultNone) << c.what << "\n" << unchecked.log;
        EXPECT_EQ(unchecked.stack, c.stack) << c.what;
        EXPECT_EQ(checked, unchecked) << c.what << "\n" << checked.log;
    }
}

// Each fault of a checked sequence is reported at the word it is reported
// at without the check.
TEST_F(ScriptCodeCheckTest, FaultsReportTheSameWordWithAndWithoutTheCheck) {
    const char* const cases[] = {
        "blob task id=1\nstart: push 1 2 3 4 5 6 7\nloadframe 1 0\npush 1\nadd\nstoreframe 1 0\nstop\n",
        "blob task id=1\nstart: push 1 2 3 4 5 6 7\nloadframe 1 0\npush 1\nless\njumpiffalse end\nend: stop\n",
        "blob task id=1\nstart: push 1 2 3 4 5 6 7 8\nloadframe 1 0\npush 1\nless\njumpiffalse end\nend: stop\n",
        "blob task id=1\nstart: loadframe 1 0\npush 1\nadd\nstoreframe 1 9\nstop\n",
        "blob task id=1\nstart: push 3\nloop: loadframe 1 0\npush 1\ngreater\njumpiffalse end\nloadframe 1 0\npush 1\nadd\n"
        "storeframe 1 0\njump loop\nend: stop\n",
        "blob task id=1\nstart: push 1 2\nsub\nstoreframe 1 -3\nstop\n",
        "blob task id=1\nstart: loadframe 1 0\n",
    };
    for (const char* source : cases) {
        Outcome unchecked = RunTask(source, false);
        Outcome checked = RunTask(source, true);
        EXPECT_NE(unchecked.fault, eScriptFaultNone) << source;
        EXPECT_EQ(checked, unchecked) << source << "\n" << unchecked.log << checked.log;
    }
}

// A word's kind says how it runs when ip lands on it, whatever lies before
// it; kinds never cover a jump outside the code or words past its end.
TEST_F(ScriptCodeCheckTest, KindsHoldForTheirOwnWordAlone) {
    scriptasm::Output out = Assembled(
        "blob raw\nloadframe 1 0\npush 7\nadd\nstoreframe 1 1\njump -6\nloadframe 1 0\npush 1\nless\njumpiffalse 200\n"
        "loadframe 1 2\npush 3\n");
    const auto* words = reinterpret_cast<const std::uint32_t*>(out.bytes.data()) + 1;
    const auto count = static_cast<std::uint32_t>(out.bytes.size() / 4 - 1);
    std::uint32_t* kinds = ScriptCheckCode(words, count);
    ASSERT_NE(kinds, nullptr);
    const std::vector<std::uint32_t> expected = {
        eCodeFrameAddConstStore, eCodePush, eCodeChecked /* the constant 7 */, eCodeAddStore, eCodeStoreFrame,
        eCodeChecked /* jumps before the code */, eCodeLoadFrame /* its branch jumps outside */, eCodePush,
        eCodeAdd /* the constant 1 */, eCodeChecked, eCodeChecked, eCodeLoadFrame /* too near the end for more */,
        eCodePush, eCodeMul /* the constant 3 */, eCodeChecked /* past the end */};
    EXPECT_EQ(std::vector<std::uint32_t>(kinds, kinds + count + 1), expected);
    ScriptFreeCodeKinds(kinds);
}

}  // namespace
