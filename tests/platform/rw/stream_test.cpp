/*
 * Checks reading and writing of chunk streams, over memory blocks and over files. Most tests open
 * a stream on a few known bytes, search, read or skip, and then look at both the result and where
 * the stream was left, since a failed call also moves it. A chunk is a 12-byte header followed by
 * its payload, and the expected lengths and offsets follow from that. Streams are closed before
 * the bytes under them go.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "rwwriter/chunk_writer.h"
#include "support/host_file_functions.h"
#include "support/rw_engine_fixture.h"
#include "support/test_folders.h"

namespace {

class StreamTest : public RwEngineTest {};

// Three chunks with payloads of 4, 8 and 0 bytes, 48 bytes with their headers. The empty one
// stands last, so finding it leaves a stream at its end.
std::vector<std::uint8_t> ThreeChunks() {
    rwwriter::ChunkWriter out;
    out.Begin(0x22);
    out.U32(1);
    out.End();
    out.Begin(0x16);
    out.U32(0xAABBCCDD);
    out.U32(7);
    out.End();
    out.Begin(0x10);
    out.End();
    return out.Take();
}

}  // namespace

TEST(RwStreamStamp, VersionsRoundTripAndBareVersionsStand) {
    RwUInt32 version = 0;
    RwUInt32 build = 0;
    RwStreamDecodeVersionStamp(RwStreamEncodeVersionStamp(0x36003, 5), &version, &build);
    EXPECT_EQ(version, 0x36003u);
    EXPECT_EQ(build, 5u);
    EXPECT_EQ(rwwriter::VersionStamp(0x34000, 1), RwStreamEncodeVersionStamp(0x34000, 1));
    // A bare version number is not packed with a build, and must decode to itself.
    RwStreamDecodeVersionStamp(0x35000, &version, &build);
    EXPECT_EQ(version, 0x35000u);
    // The supported range includes both ends, 0x34000 and 0x36003; the numbers just outside are
    // refused.
    EXPECT_TRUE(RwStreamVersionSupported(0x34000));
    EXPECT_TRUE(RwStreamVersionSupported(0x36003));
    EXPECT_FALSE(RwStreamVersionSupported(0x33FFF));
    EXPECT_FALSE(RwStreamVersionSupported(0x36004));
}

TEST_F(StreamTest, FindChunkSkipsOtherChunksWhole) {
    const std::vector<std::uint8_t> bytes = ThreeChunks();
    RwStream* stream = OpenMemory(bytes);
    RwUInt32 length = 0;
    RwUInt32 version = 0;
    ASSERT_TRUE(RwStreamFindChunk(stream, 0x16, &length, &version));
    // The length counts the payload's two words and not the header.
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(version, 0x36003u);
    RwUInt32 word = 0;
    // A successful search leaves the stream at the first payload byte, ready to read.
    ASSERT_NE(RwStreamReadUInt32(stream, &word, 4), nullptr);
    EXPECT_EQ(word, 0xAABBCCDDu);
    // Only one of the payload's two words has been read, so this search sets out from inside the
    // chunk and must still end in a plain false.
    EXPECT_FALSE(RwStreamFindChunk(stream, 0x16, &length, &version));  // the rest holds no second one
    EXPECT_TRUE(RwStreamIsAtEnd(stream));
    RwStreamClose(stream, nullptr);
}

TEST_F(StreamTest, ReadsStopAtTheEndAndSkipsPastItFail) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
    RwStream* stream = OpenMemory(bytes);
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(RwStreamRead(stream, buffer, 3), 3u);
    // Two bytes are left, so skipping three fails; it also uses them up, which is why the next
    // read gets 0 and not 2.
    EXPECT_EQ(RwStreamSkip(stream, 3), nullptr);
    EXPECT_EQ(RwStreamRead(stream, buffer, 8), 0u);
    RwStreamClose(stream, nullptr);

    stream = OpenMemory(bytes);
    RwInt32 words[2];
    // RwStreamRead may return fewer bytes than asked for, but a typed read succeeds whole or
    // returns null.
    EXPECT_EQ(RwStreamReadInt32(stream, words, 8), nullptr);  // only five bytes
    RwStreamClose(stream, nullptr);
}

TEST_F(StreamTest, AnEmptyBlockReadsNothing) {
    // An empty record or body opens a stream over no memory at all.
    RwMemory none{nullptr, 0};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &none);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(RwStreamIsAtEnd(stream));
    std::uint8_t buffer[12] = {9, 9, 9};
    EXPECT_EQ(RwStreamRead(stream, buffer, sizeof buffer), 0u);
    EXPECT_EQ(RwStreamRead(stream, buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 9) << "the buffer is left as it was";
    RwUInt32 word = 0;
    EXPECT_EQ(RwStreamReadUInt32(stream, &word, 4), nullptr);
    RwChunkHeaderInfo header{};
    EXPECT_FALSE(RwStreamReadChunkHeaderInfo(stream, &header));
    // Callers that want neither length nor version may pass null for both.
    EXPECT_FALSE(RwStreamFindChunk(stream, 0x10, nullptr, nullptr));
    // Skipping nothing succeeds even at the end; one byte more does not.
    EXPECT_NE(RwStreamSkip(stream, 0), nullptr);
    EXPECT_EQ(RwStreamSkip(stream, 1), nullptr);
    EXPECT_EQ(RwStreamGetPosition(stream), 0u);
    EXPECT_TRUE(RwStreamClose(stream, nullptr));

    // A block without a start but with a length is refused.
    RwMemory bad{nullptr, 4};
    EXPECT_EQ(RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &bad), nullptr);
}

TEST_F(StreamTest, MemoryWriteStreamsHandTheirBytesOver) {
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    ASSERT_NE(stream, nullptr);
    for (RwUInt32 i = 0; i < 1000; ++i) {
        ASSERT_NE(RwStreamWrite(stream, &i, 4), nullptr);
    }
    RwStreamWriteChunkHeader(stream, 0x10, 0);
    RwMemory memory{};
    ASSERT_TRUE(RwStreamClose(stream, &memory));
    // 1000 words of 4 bytes and one 12-byte header make 4012; the last word starts at 3996.
    ASSERT_EQ(memory.length, 4012u);
    RwUInt32 last = 0;
    std::memcpy(&last, memory.start + 3996, 4);
    EXPECT_EQ(last, 999u);
    // Closing the writer handed its buffer to the caller. The reader works on that same memory, so
    // it is freed only after the reader is closed.
    RwStream* reader = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ASSERT_NE(RwStreamSkip(reader, 4000), nullptr);
    EXPECT_TRUE(RwStreamFindChunk(reader, 0x10, nullptr, nullptr));
    RwStreamClose(reader, nullptr);
    RwFree(memory.start);
}

TEST_F(StreamTest, FileStreamsGoThroughTheFileTable) {
    const std::string path = std::string(GameBinaryDir()) + "/rw_stream_test.bin";
    const std::vector<std::uint8_t> bytes = ThreeChunks();
    RwStream* out = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMWRITE, path.c_str());
    ASSERT_NE(out, nullptr);
    RwStreamWrite(out, bytes.data(), static_cast<RwUInt32>(bytes.size()));
    RwStreamClose(out, nullptr);

    RwStream* in = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, path.c_str());
    ASSERT_NE(in, nullptr);
    // The search passes over both chunks in front; the one it finds is empty, so the stream is at
    // the end of the file.
    EXPECT_TRUE(RwStreamFindChunk(in, 0x10, nullptr, nullptr));
    EXPECT_TRUE(RwStreamIsAtEnd(in));
    EXPECT_EQ(RwStreamSkip(in, 1), nullptr);
    RwStreamClose(in, nullptr);
    std::remove(path.c_str());

    EXPECT_EQ(RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "no/such/file.bin"), nullptr);
}
