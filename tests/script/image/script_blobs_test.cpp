/*
 * Follows script blobs from raw bytes to the script tables. RelocateScriptBlob checks a block and
 * fills a ScriptBlob whose pointers lead into it; a Register call then enters the blob under its
 * id and requests the assets it depends on. The block must therefore outlive the ScriptBlob, and a
 * registered blob has to be unregistered before it is released. Broken blobs are refused at the
 * first step with a log line that names the fault.
 */
#include "script/image/script_blobs.h"

#include "god/god_database.h"
#include "script/image/god_script_file.h"
#include "script/image/script_resources.h"
#include "script/script_fixture.h"
#include "support/framework_fixture.h"
#include "world/banks/model_records.h"

#include <cstring>
#include <functional>

namespace {

using scriptasm::GetU32;
using scriptasm::PutU16;
using scriptasm::PutU32;

class ScriptBlobsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ScriptRegisterGodRecords();  // dependencies are scripts and tasks
        ModelRegisterGodRecords();   // or models
        GodAssetPoolsInit();
    }
    void TearDown() override {
        GodAssetPoolsShutdown();
        ForgetGodMakers();
        ScriptTest::TearDown();
    }
};

// Three states: 0's parent is 7 (later in the table), 5 is a top state, 7
// names a parent that is not there.
const char* const kClass = R"(blob class id=0x1234 variables=3 locals=2 name=Guard
state 0 parent=7 args=1 arglocal=1
  entry enter0
  exit leave0
  handler 12 onTwelve match=2 filter=0x23 purge=1
  handler 3 none
  function 4 fun
state 5
  entry enter5
state 7 parent=99
depend key=Scripts+Patrol tag=1
depend key=Tasks+Watch tag=2
depend key=Models+Crate tag=0 type=5
depend key=Points+Door tag=0 type=6
depend key=Nothing+Here tag=0 type=77
depend key=Other+Tag tag=3
enter0: push 1
  stop
leave0: stop
onTwelve: stop
fun: return
enter5: stop
)";

TEST_F(ScriptBlobsTest, AClassIsViewedInPlaceWithItsParentsAndEntries) {
    scriptasm::Output out = Assembled(kClass);
    BlobBlock block(out.bytes);
    ScriptBlob blob;
    ASSERT_TRUE(RelocateScriptBlob(blob, block.data(), block.size()));
    EXPECT_EQ(blob.type, eScriptBlobClass);
    EXPECT_EQ(blob.id, 0x1234u);
    EXPECT_EQ(blob.variableWords, 3);
    EXPECT_EQ(blob.localsWords, 2);
    ASSERT_EQ(blob.stateCount, 3);
    // Records stand in source order, so s[0], s[1] and s[2] are states 0, 5 and 7. Parents are
    // given by state id and not by index.
    const ScriptStateRecord* s = blob.states;
    EXPECT_EQ(s[0].parent, &s[2]) << "a parent later in the table is found by its id";
    EXPECT_EQ(s[1].parent, nullptr);
    EXPECT_EQ(s[2].parent, nullptr) << "a parent id that names no state gives a top state";
    const auto* base = static_cast<const unsigned char*>(block.data());
    // blobLayout gives byte positions from the start of the block. A state's entry and exit
    // offsets count words from its code, so the sums are cast to bytes before they are compared.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(s[0].code), base + out.blobLayout.code);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(s[0].code + s[0].entryOffset),
              base + out.blobLayout.labels.at("enter0"));
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(s[0].code + s[0].exitOffset), base + out.blobLayout.labels.at("leave0"));
    // State 5 has no exit line, and -1 marks the missing entry point.
    EXPECT_EQ(s[1].exitOffset, -1);
    EXPECT_EQ(s[0].argCount, 1);
    EXPECT_EQ(s[0].argLocal, 1);
    ASSERT_EQ(s[0].handlerCount, 2);
    // Handlers are raw records of 8 bytes. Message 3 comes first although the source lists it
    // after 12; its bytes 2 and 3 hold the code offset, 0xFFFF for a handler without code.
    EXPECT_EQ(s[0].handlerEntries[0], 3) << "handlers sorted by message";
    EXPECT_EQ(s[0].handlerEntries[2] | s[0].handlerEntries[3] << 8, 0xFFFF);
    // The second record starts at byte 8, so its match value is at 8 + 4 and its filter at 8 + 5.
    EXPECT_EQ(s[0].handlerEntries[8], 12);
    EXPECT_EQ(s[0].handlerEntries[12], 2);
    EXPECT_EQ(s[0].handlerEntries[13], 0x23);
    ASSERT_EQ(s[0].functionCount, 1);
    EXPECT_EQ(blob.dependencyCount, 6);
    // The code span covers the whole block from its first word, not just the code section.
    EXPECT_EQ(blob.Code().words, static_cast<const std::uint32_t*>(block.data()));
    EXPECT_EQ(blob.Code().count, block.size() / 4);

    // Again: the same view, and the block as it was read.
    const ScriptStateRecord* states = blob.states;
    // Relocating a second time has to work on the same bytes, which it can because the first pass
    // changed none of them.
    ASSERT_TRUE(RelocateScriptBlob(blob, block.data(), block.size()));
    EXPECT_EQ(blob.states, states);
    EXPECT_EQ(std::memcmp(block.data(), out.bytes.data(), out.bytes.size()), 0) << "no pointer is written into a blob";
    ReleaseScriptBlob(blob);
}

TEST_F(ScriptBlobsTest, RegisteringAClassRequestsItsDependencies) {
    // A dependency with tag 0 gives a type number, and the image turns it into a name. Type 5
    // becomes GOD_CLUMP and is requested as 3, type 6 becomes god_namedpoint and is requested as
    // 45; god_objective leads to no request.
    ASSERT_TRUE(InstallImage("image\ntype 5 GOD_CLUMP\ntype 6 god_namedpoint\ntype 77 god_objective\n"));
    BlobBlock block(Assembled(kClass).bytes);
    ScriptBlob blob;
    ASSERT_TRUE(RelocateScriptBlob(blob, block.data(), block.size()));
    EXPECT_EQ(RegisterScriptClass(&blob), &blob);
    // Tag 1 asks for a script (11) and tag 2 for a task (12) without looking at a type name; tag 3
    // requests nothing.
    struct {
        const char* key;
        int type;  // 0: nothing requested
    } expected[] = {{"Scripts+Patrol", 11}, {"Tasks+Watch", 12}, {"Models+Crate", 3},
                    {"Points+Door", 45},    {"Nothing+Here", 0}, {"Other+Tag", 0}};
    for (const auto& e : expected) {
        GodAsset* pending = GodAssetFindPending(GodNameToId(e.key));
        if (e.type == 0) {
            EXPECT_EQ(pending, nullptr) << e.key;
        } else {
            ASSERT_NE(pending, nullptr) << e.key;
            EXPECT_EQ(pending->GetType(), e.type) << e.key;
        }
    }
    EXPECT_EQ(FindScriptClass(0x1234), &blob);
    EXPECT_NE(ScriptClassToken(0x1234), 0u);
    EXPECT_EQ(ScriptClassFromToken(ScriptClassToken(0x1234)), &blob);
    // 0 is the token of an id that is not registered, so a registered class must never get it.
    EXPECT_EQ(ScriptClassToken(0x9999), 0u);
    UnregisterScriptClass(&blob);
    ReleaseScriptBlob(blob);
}

TEST_F(ScriptBlobsTest, TypedDependenciesMatchTheirNamesWithoutRegardToCase) {
    struct {
        const char* typeName;
        int type;
    } cases[] = {{"god_int", 1},   {"GOD_FLOAT", 1},      {"god_unique", 1}, {"god_string", 2}, {"God_Clump", 3},
                 {"god_namedpoint", 45}, {"god_set", 46}, {"god_soundbank", 0}, {"whatever", 0}};
    std::uint32_t n = 0;
    for (const auto& c : cases) {
        // A new id for each case, so a request left pending by one case cannot be found by the
        // next.
        GodID id{0x77, ++n};
        ResolveTypedDependency(id.first, id.second, c.typeName);
        GodAsset* pending = GodAssetFindPending(id);
        if (c.type == 0) {
            // A type name that is not matched makes no request at all, not one of some default
            // type.
            EXPECT_EQ(pending, nullptr) << c.typeName;
        } else {
            ASSERT_NE(pending, nullptr) << c.typeName;
            EXPECT_EQ(pending->GetType(), c.type) << c.typeName;
        }
    }
}

TEST_F(ScriptBlobsTest, TheFirstBlobOfAnIdStays) {
    BlobBlock first(Assembled("blob datafile id=9 locals=1\nstate 0\n").bytes);
    BlobBlock second(Assembled("blob datafile id=9 locals=4\nstate 0\n").bytes);
    ScriptBlob a, b;
    ASSERT_TRUE(RelocateScriptBlob(a, first.data(), first.size()));
    ASSERT_TRUE(RelocateScriptBlob(b, second.data(), second.size()));
    // The locals tell the two blobs apart, 1 against 4, as their ids are equal.
    EXPECT_EQ(a.localsWords, 1);
    EXPECT_EQ(RegisterScriptDataFile(&a), &a);
    // The call returns the blob that holds the id, so a caller finds out that its own was not
    // taken by comparing the result with it.
    EXPECT_EQ(RegisterScriptDataFile(&b), &a);
    EXPECT_EQ(RegisterScriptClass(&b), nullptr) << "a data file is not a class";
    // Has no effect: the entry for id 9 belongs to a, and the blob is compared as well as the id.
    UnregisterScriptDataFile(&b);
    EXPECT_EQ(FindScriptDataFile(9), &a) << "only the registered blob unregisters its id";
    UnregisterScriptDataFile(&a);
    EXPECT_EQ(FindScriptDataFile(9), nullptr);
    ReleaseScriptBlob(a);
    ReleaseScriptBlob(b);
}

TEST_F(ScriptBlobsTest, AFullTableRefusesWithALogLine) {
    std::vector<BlobBlock*> blocks;
    // Sized once and never grown. The table hands back the addresses of these elements, and a
    // reallocation would leave it with dangling pointers.
    std::vector<ScriptBlob> blobs(51);
    LogCapture log;
    for (int i = 0; i < 51; ++i) {
        blocks.push_back(new BlobBlock(Assembled("blob class id=" + std::to_string(i) + "\nstate 0\n").bytes));
        ASSERT_TRUE(RelocateScriptBlob(blobs[i], blocks[i]->data(), blocks[i]->size()));
        const ScriptBlob* registered = RegisterScriptClass(&blobs[i]);
        // The table holds 50. Ids 0 to 49 are taken and id 50, which the log prints as 00000032,
        // gets null.
        EXPECT_EQ(registered, i < 50 ? &blobs[i] : nullptr) << i;
    }
    EXPECT_TRUE(log.Contains("the script class table is full; 00000032 is not registered"));
    for (int i = 0; i < 51; ++i) {
        // The loop includes the blob that was refused; unregistering one that is not in the table
        // does nothing.
        UnregisterScriptClass(&blobs[i]);
        // The blob points into its block, so it is released before the block is deleted.
        ReleaseScriptBlob(blobs[i]);
        delete blocks[i];
    }
}

TEST_F(ScriptBlobsTest, PerformancesAndTasks) {
    // Branches keep their source order, so branches[0] is b although its code comes after that of
    // a.
    scriptasm::Output perf = Assembled("blob performance id=0x1234\nrow\n branch b low=-5 high=5 uses=2 norepeat=1\n branch a\nrow\n"
                     "start: stop\na: stop\nb: stop\n");
    BlobBlock pblock(perf.bytes);
    ScriptBlob p;
    ASSERT_TRUE(RelocateScriptBlob(p, pblock.data(), pblock.size()));
    EXPECT_EQ(p.id, 0x1234u);
    ASSERT_EQ(p.rowCount, 2);
    ASSERT_EQ(p.rows[0].branchCount, 2);
    EXPECT_EQ(p.rows[1].branchCount, 0);
    const unsigned char* branch = p.rows[0].branches;
    // The lower bound is a signed 16-bit value with the low byte first.
    EXPECT_EQ(static_cast<std::int16_t>(branch[0] | branch[1] << 8), -5);
    // start and a are one stop of one word each, so b begins at word 2.
    EXPECT_EQ(branch[4], 2) << "words from the code";
    EXPECT_EQ(branch[6], 2);
    EXPECT_EQ(branch[7], 1);
    // blobLayout.code is in bytes and p.code points to words, hence the division by 4.
    EXPECT_EQ(p.code, static_cast<const std::uint32_t*>(pblock.data()) + perf.blobLayout.code / 4);
    EXPECT_EQ(RegisterPerformanceDef(&p), &p);
    EXPECT_EQ(FindPerformanceDef(0x1234), &p);

    scriptasm::Output task = Assembled("blob task id=0x55\ndata 7 8.5\ndepend key=A+B tag=1\nstart: loadstatic 0\nstop\n");
    BlobBlock tblock(task.bytes);
    ScriptBlob t;
    ASSERT_TRUE(RelocateScriptBlob(t, tblock.data(), tblock.size()));
    ScriptCellSpan data = t.TaskData();
    // At least 2, since the span may run on past the two data cells.
    ASSERT_GE(data.count, 2u);
    EXPECT_EQ(data.cells[0], 7u);
    // The cell holds the bits of the float, so it is read through CellToFloat and not converted as
    // an integer.
    EXPECT_EQ(CellToFloat(data.cells[1]), 8.5f);
    EXPECT_EQ(RegisterTaskDef(&t), &t);
    EXPECT_EQ(GodAssetFindPending(GodNameToId("A+B"))->GetType(), 11);
    EXPECT_EQ(FindTaskDef(0x55), &t);
    UnregisterPerformanceDef(&p);
    UnregisterTaskDef(&t);
    ReleaseScriptBlob(p);
    ReleaseScriptBlob(t);
}

// One field of a good blob broken per case.
TEST_F(ScriptBlobsTest, BadBlobsAreRefused) {
    using Bytes = std::vector<std::uint8_t>;
    const scriptasm::Output cls = Assembled(kClass);
    const scriptasm::Output perf = Assembled("blob performance id=3\nrow\n branch a\nstart: stop\na: stop\n");
    const scriptasm::Output task = Assembled("blob task id=4\ndepend key=A+B tag=1\nstop\n");
    // Byte offset of the state table. A state takes 32 bytes and begins with its parent's id, so
    // st + 64 is the parent of state 7: writing 0 there makes the loop 0, 7, 0, and writing 0 at
    // st makes state 0 its own parent.
    std::uint32_t st = cls.blobLayout.stateTable;
    const struct {
        // Serves both as the label of the case and as the text that the log has to contain.
        const char* what;
        const scriptasm::Output* good;
        std::function<void(Bytes&)> breakIt;
    } cases[] = {
        {"shorter than a blob's header", &task, [](Bytes& b) { b.resize(3); }},
        {"blob type 5 is none of 0-4", &task, [](Bytes& b) { b[3] = 5; }},
        {"shorter than a task definition's header", &task, [](Bytes& b) { b.resize(16); }},
        {"shorter than a state table's header", &cls, [](Bytes& b) { b.resize(20); }},
        {"no states", &cls, [](Bytes& b) { PutU16(b, 16, 0); }},
        {"the state table at", &cls, [](Bytes& b) { PutU16(b, 16, 400); }},
        {"3 states without a table", &cls, [](Bytes& b) { PutU32(b, 12, 0); }},
        {"a state's code at", &cls, [st](Bytes& b) { PutU32(b, st + 4, 0x10000); }},
        {"a state's code at byte", &cls, [st](Bytes& b) { PutU32(b, st + 4, GetU32(b, st + 4) + 2); }},
        {"a state's entry code", &cls, [st](Bytes& b) { PutU16(b, st + 18, 3000); }},
        {"a state's exit code", &cls, [st](Bytes& b) { PutU16(b, st + 20, 0x7FFF); }},
        {"a handler's code", &cls,
         [st](Bytes& b) {
             // Offsets to a state's handlers and functions count from the state table, so st is
             // added to the stored value.
             std::uint32_t handlers = st + GetU32(b, st + 12);
             // Byte 10 is the code offset of the second handler, 8 + 2. The first has no code to
             // break.
             PutU16(b, handlers + 10, 4000);
         }},
        {"a function entry's code", &cls,
         [st](Bytes& b) {
             std::uint32_t functions = st + GetU32(b, st + 8);
             // A function entry keeps its code offset at byte 2; word 4000 is far beyond the end
             // of this blob.
             PutU16(b, functions + 2, 4000);
         }},
        {"a state's handler entries", &cls, [st](Bytes& b) { b[st + 27] = 200; }},
        {"state 0 counts entries without a table", &cls, [st](Bytes& b) { PutU32(b, st + 12, 0); }},
        {"state 0 has entry points but no code", &cls, [st](Bytes& b) { PutU32(b, st + 4, 0); }},
        {"the dependency list", &cls, [](Bytes& b) { PutU16(b, 22, 1000); }},
        {"6 dependencies without a list", &cls, [](Bytes& b) { PutU32(b, 24, 0); }},
        {"the second state table", &cls, [](Bytes& b) { PutU32(b, 28, static_cast<std::uint32_t>(b.size())); }},
        {"a dependency count of -2", &task, [](Bytes& b) { PutU16(b, 22, 0xFFFE); }},
        {"a task without code", &task, [](Bytes& b) { PutU32(b, 12, 0); }},
        {"a performance definition without code", &perf, [](Bytes& b) { PutU32(b, 12, 0); }},
        {"9 choice rows (at most 8)", &perf, [](Bytes& b) { b[10] = 9; }},
        {"choice row 0 has 12 branches (at most 11)", &perf,
         [](Bytes& b) { b[GetU32(b, 20) + 4] = 12; }},
        {"a branch's code", &perf,
         [](Bytes& b) {
             // Here the offsets count from the start of the block: bytes 20 to 23 lead to the
             // first row, and the row's first word leads to its branches.
             std::uint32_t row = GetU32(b, 20);
             PutU16(b, GetU32(b, row) + 4, 999);
         }},
        {"the parents of state 0 form a loop", &cls, [st](Bytes& b) { PutU32(b, st + 64, 0); }},
        {"the parents of state 0 form a loop", &cls, [st](Bytes& b) { PutU32(b, st, 0); }},
        {"the choice rows", &perf, [](Bytes& b) { PutU32(b, 20, static_cast<std::uint32_t>(b.size()) - 4); }},
    };
    for (const auto& c : cases) {
        // Each case breaks a fresh copy, so the damage of one does not carry over into the next.
        Bytes bytes = c.good->bytes;
        c.breakIt(bytes);
        BlobBlock block(bytes);
        ScriptBlob blob;
        // One capture for each case, so a line logged by an earlier one cannot satisfy the checks
        // below.
        LogCapture log;
        EXPECT_FALSE(RelocateScriptBlob(blob, block.data(), block.size())) << c.what;
        // A refused blob must not pass for a usable one; it is not released here either.
        EXPECT_FALSE(blob.relocated) << c.what;
        EXPECT_EQ(RegisterScriptClass(&blob), nullptr) << c.what;
        EXPECT_TRUE(log.Contains(c.what)) << c.what << "\n" << log.Text();
        EXPECT_TRUE(log.Contains("refused")) << c.what;
    }
}

}  // namespace
