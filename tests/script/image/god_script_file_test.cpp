/*
 * Sends script records through the asset loader and checks which blobs end up in the script
 * tables. An id is requested as a type, an assembled blob is wrapped in a record and read from
 * memory, and the file object it fills is compared with what the Find functions return.
 * Registration depends on the requested type and the blob's own type agreeing. Releasing a record
 * has to take its blob out of the table, since the blob's memory goes with it.
 */
#include "script/image/god_script_file.h"

#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "godwriter/god_writer.h"
#include "script/image/script_resources.h"
#include "script/script_fixture.h"
#include "support/framework_fixture.h"

namespace {

class GodScriptFileTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // The loader needs the makers of the script types before Deliver makes its first request.
        ScriptRegisterGodRecords();
        GodAssetPoolsInit();
    }
    void TearDown() override {
        GodAssetPoolsShutdown();
        ForgetGodMakers();
        ScriptTest::TearDown();
    }

    // Requests the id as the type, then delivers the record as level data does.
    GodScriptFile* Deliver(GodID id, int type, const std::string& source) {
        // The request hands out the object before there is any data. GodAssetReadRecords then
        // fills that same object, so its blob and fileId mean something only after the read.
        auto* file = static_cast<GodScriptFile*>(GodAssetRequest(id, type, nullptr, nullptr, nullptr));
        GodBytes bytes = GodWriteRecords({GodRecordTree(id, Assembled(source).bytes)});
        GodMemoryStream stream(bytes.data(), bytes.size());
        GodRecordHeader header;
        EXPECT_TRUE(GodReadRecordHeader(stream, &header));
        EXPECT_TRUE(GodAssetReadRecords(stream, header));
        return file;
    }
};

TEST_F(GodScriptFileTest, RecordsRegisterTheirBlobsByType) {
    const struct {
        int type;
        const char* source;
        // 0xFFFFFFFF is the value of a record whose blob was not registered.
        std::uint32_t fileId;
        // Null in the rows that expect no registration.
        const ScriptBlob* (*find)(std::uint32_t);
    } cases[] = {
        {10, "blob class id=0xAABBCCDD\nstate 0\n", 0xAABBCCDD, FindScriptClass},
        {11, "blob datafile id=0x11\nstate 0\n", 0x11, FindScriptDataFile},
        {12, "blob task id=0x01020304\nstop\n", 0x01020304, FindTaskDef},
        {13, "blob performance id=0x1234\nstop\n", 0x1234, FindPerformanceDef},
        {14, "blob task id=0x55\nstop\n", 0xFFFFFFFF, nullptr},  // kept without registration
        {10, "blob task id=0x66\nstop\n", 0xFFFFFFFF, nullptr},  // a task where a class belongs
        {12, "blob raw\nword 1 2\n", 0xFFFFFFFF, nullptr},
    };
    std::uint32_t n = 0;
    for (const auto& c : cases) {
        LogCapture log;
        // A fresh id for each case keeps an earlier record from answering a later request.
        GodScriptFile* file = Deliver(GodID{0x5C, ++n}, c.type, c.source);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->fileId, c.fileId) << c.source;
        if (c.find) {
            EXPECT_EQ(c.find(c.fileId), file->blob) << c.source;
        }
        if (c.type == 10 && !c.find) {
            EXPECT_TRUE(log.Contains("holds a blob of type 4; not registered")) << log.Text();
        }
    }
}

TEST_F(GodScriptFileTest, ReleasingARecordUnregistersOnlyItsOwnBlob) {
    GodID first{0x5C, 1}, second{0x5C, 2};
    GodScriptFile* a = Deliver(first, 11, "blob datafile id=0x42\nstate 0\n");
    // The same blob id with another number of locals, under a record id of its own, so both
    // records are loaded at once.
    GodScriptFile* b = Deliver(second, 11, "blob datafile id=0x42 locals=3\nstate 0\n");
    ASSERT_EQ(FindScriptDataFile(0x42), a->blob);
    ASSERT_NE(b->blob, nullptr);
    // The second goes first: unregistering by the id 0x42 alone would throw out the first record's
    // blob here.
    GodAssetRelease(second);
    EXPECT_EQ(FindScriptDataFile(0x42), a->blob) << "the second of an id was never registered";
    GodAssetRelease(first);
    EXPECT_EQ(FindScriptDataFile(0x42), nullptr) << "no table keeps a blob whose block is gone";
}

TEST_F(GodScriptFileTest, ABadBlobIsKeptUnregistered) {
    scriptasm::Output out = Assembled("blob class id=7\nstate 0\n");
    // Byte 16 is the low byte of the state count.
    out.bytes[16] = 9;  // nine states in a table of one
    GodID id{0x5C, 9};
    GodAssetRequest(id, 10, nullptr, nullptr, nullptr);
    GodBytes bytes = GodWriteRecords({GodRecordTree(id, out.bytes)});
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    LogCapture log;
    ASSERT_TRUE(GodReadRecordHeader(stream, &header));
    GodAssetReadRecords(stream, header);
    EXPECT_EQ(FindScriptClass(7), nullptr);
    EXPECT_TRUE(log.Contains("script file 00000007 refused")) << log.Text();
}

}  // namespace
