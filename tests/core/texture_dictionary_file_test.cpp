// Single texture dictionary files: the first texture comes out and its
// dictionary keeps the others, the hook of the file-function table for the
// one load, its seek by reading, the length its stream learns, and files
// that are missing or short.

#include "bankwriter/bank_file_writer.h"
#include "core/file_in.h"
#include "core/loaded_texture.h"
#include "core/texture_dictionary_file.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bankwriter::WriteTxdFile;

// Three solid 2 by 2 textures in a fixed order; the tests rely on "first" being the one handed out
// and on "second" at index 1.
std::vector<rwwriter::TextureDesc> Three() {
    return {rwwriter::SolidTexture("first", 2, 2, 255, 0, 0), rwwriter::SolidTexture("second", 2, 2, 0, 255, 0),
            rwwriter::SolidTexture("third", 2, 2, 0, 0, 255)};
}

// The sizes of every read that reaches the disc's table.
std::vector<std::size_t> g_reads;
// The file table as it stood before RecordingRead went in. RecordingRead forwards through this
// copy, since calling through the live table would reach itself again without end.
RwFileFunctions g_disc{};

std::size_t RecordingRead(void* buffer, std::size_t size, std::size_t count, RwFileHandle file) {
    g_reads.push_back(size * count);
    return g_disc.rwfread(buffer, size, count, file);
}

class TxdFileTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        m_disc = std::make_unique<TempDisc>();
        g_reads.clear();
        g_disc = *RwOsGetFileInterface();
        RwOsGetFileInterface()->rwfread = RecordingRead;
    }
    void TearDown() override {
        EXPECT_FALSE(TxdFileInterfaceHooked()) << "every load unhooks";
        m_disc.reset();
        RwEngineTest::TearDown();
    }
    void Write(const char* name, const std::vector<std::uint8_t>& bytes) {
        m_disc->Write(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }

private:
    std::unique_ptr<TempDisc> m_disc;
};

TEST_F(TxdFileTest, TheFirstTextureComesOutAndItsDictionaryKeepsTheOthers) {
    Write("ui/flags.txd", WriteTxdFile(Three()));
    const int before = RwTextureGetRegistry().LiveObjects();
    RwTexture* first = LoadTextureDictionaryFile("ui/flags.txd");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(RwTextureGetName(first), "first");
    RwTexDictionary* dict = RwTextureGetDictionary(first);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(RwTexDictionaryCountTextures(dict), 3);
    EXPECT_NE(RwTexDictionaryFindNamedTexture(dict, "third"), nullptr);
    EXPECT_EQ(RwTextureGetRegistry().LiveObjects(), before + 3);
    EXPECT_EQ(RwOsGetFileInterface()->rwfread, RecordingRead) << "the table is as it was";
    // Destroying one texture takes its dictionary and the two siblings with it, so the count falls
    // by 3 and no pointer to "second" or "third" may be used afterwards.
    LoadedTexture::Destroy(first);
    EXPECT_EQ(RwTextureGetRegistry().LiveObjects(), before) << "the whole dictionary went";

    // A texture of no dictionary goes alone.
    RwTexture* alone = RwTextureCreate(nullptr);
    ASSERT_NE(alone, nullptr);
    LoadedTexture::Destroy(alone);
    EXPECT_EQ(RwTextureGetRegistry().LiveObjects(), before);
    LoadedTexture::Destroy(nullptr);
}

TEST_F(TxdFileTest, TheHookGoesInOnceAndAnswersOnlyForItsExtension) {
    EXPECT_FALSE(UnhookTxdFileInterface()) << "not hooked";
    ASSERT_TRUE(HookTxdFileInterface(".txd"));
    EXPECT_FALSE(HookTxdFileInterface(".txd")) << "hooked already";
    // A reference to the live table, whose entries the hook swaps in place, so t sees the hooked
    // functions.
    const RwFileFunctions& t = *RwOsGetFileInterface();
    EXPECT_TRUE(t.rwfexist("ui/a.txd"));
    EXPECT_FALSE(t.rwfexist("ui/a.dff"));
    // Opening gives the fixed handle 1 for a matching extension even though no ui/a.txd was
    // written here. The real file has to be set separately, which is why seek, tell and read fail
    // below.
    EXPECT_EQ(t.rwfopen("ui/a.txd", "rb"), 1u);
    EXPECT_EQ(t.rwfopen("ui/a.dff", "rb"), 0u);
    EXPECT_EQ(t.rwfclose(1), 1);
    EXPECT_EQ(t.rwfwrite, nullptr);
    EXPECT_EQ(t.rwfgets, nullptr);
    EXPECT_EQ(t.rwfputs, nullptr);
    EXPECT_EQ(t.rwfflush, nullptr);
    EXPECT_EQ(t.rwfseek(1, 600, SEEK_SET), -1) << "no file to seek in";
    EXPECT_EQ(t.rwftell(1), -1);
    char byte = 0;
    EXPECT_EQ(t.rwfread(&byte, 1, 1, 1), 0u) << "no file to read from";
    EXPECT_TRUE(UnhookTxdFileInterface());
    EXPECT_EQ(RwOsGetFileInterface()->rwfread, RecordingRead);
}

TEST_F(TxdFileTest, ASeekReadsAndDropsThePassedBytesInPiecesOf256) {
    // A 600-byte chunk before the dictionary: the chunk search skips it.
    Write("ui/padded.txd", WriteTxdFile({Three()[1]}, {600}));
    RwTexture* t = LoadTextureDictionaryFile("ui/padded.txd");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(RwTextureGetName(t), "second");
    LoadedTexture::Destroy(t);
    bool found = false;
    // The chunk's 600 bytes are passed over as 256 + 256 + 88. Other reads come before and after,
    // so the three are looked for anywhere in a row. Writing i + 2 on the left keeps the unsigned
    // size from wrapping when fewer than two reads were recorded.
    for (std::size_t i = 0; i + 2 < g_reads.size(); ++i)
        found = found || (g_reads[i] == 256 && g_reads[i + 1] == 256 && g_reads[i + 2] == 88);
    EXPECT_TRUE(found) << "256, 256 and 88 bytes";
}

TEST_F(TxdFileTest, TheHookedStreamKnowsItsFilesLengthSoASkipPastTheEndReadsNothing) {
    const std::vector<std::uint8_t> bytes = WriteTxdFile(Three());
    Write("ui/flags.txd", bytes);
    cFileIn* file = nullptr;
    cFileIn::Open("ui/flags.txd", file);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(HookTxdFileInterface(".txd"));
    // The file must be set before the stream opens, because the stream already knows its length
    // once RwStreamOpen returns.
    TxdFileInterfaceSetFile(file);
    RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "ui/flags.txd");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->lengthKnown);
    EXPECT_EQ(stream->fileLength, bytes.size());
    g_reads.clear();
    EXPECT_EQ(RwStreamSkip(stream, static_cast<RwUInt32>(bytes.size()) + 1), nullptr);
    EXPECT_TRUE(g_reads.empty()) << "refused by the length, before a byte is read";

    RwChunkHeaderInfo header{};
    ASSERT_TRUE(RwStreamReadChunkHeaderInfo(stream, &header));
    const RwFileFunctions& t = *RwOsGetFileInterface();
    // A chunk header is three 32-bit words, hence position 12. The refused seeks must leave it
    // there.
    EXPECT_EQ(t.rwftell(1), 12);
    EXPECT_EQ(t.rwfseek(1, 0, SEEK_SET), -1) << "it reads forward only";
    EXPECT_EQ(t.rwfseek(1, 1, SEEK_END), -1) << "nor past its end";
    EXPECT_EQ(t.rwftell(1), 12);
    // The order matters: the stream closes while the hooked table is in place, then the table is
    // restored, and the file goes last because the hook reads from it. Closing the stream does not
    // free the file; the test owns it.
    RwStreamClose(stream, nullptr);
    EXPECT_TRUE(UnhookTxdFileInterface());
    delete file;
}

// The largest allocation the engine's memory table serves meanwhile.
std::size_t g_largest = 0;
RwMemoryFunctions g_memory{};
// Both counters note the size of the request and pass it on through g_memory, the saved table, so
// allocation itself behaves as usual. Here the request is count times size, so that a large array
// of small elements is noticed too.
void* CountingCalloc(std::size_t count, std::size_t size, RwUInt32 hint) {
    g_largest = std::max(g_largest, count * size);
    return g_memory.rwcalloc(count, size, hint);
}
void* CountingMalloc(std::size_t size, RwUInt32 hint) {
    g_largest = std::max(g_largest, size);
    return g_memory.rwmalloc(size, hint);
}

TEST_F(TxdFileTest, PixelsClaimedPastTheFilesEndAreRefusedBeforeTheirMemoryIsTaken) {
    // A 512 by 512 texture asks for 1 MiB of pixels; the file is cut after
    // its fixed fields.
    std::vector<std::uint8_t> bytes = WriteTxdFile({rwwriter::SolidTexture("big", 512, 512, 9, 9, 9)});
    // 300 bytes are far short of the 512 * 512 * 4 = 1048576 the texture claims, so the length
    // check has to come before the allocation.
    bytes.resize(300);
    Write("ui/big.txd", bytes);
    g_memory = *RwOsGetMemoryInterface();
    g_largest = 0;
    RwOsGetMemoryInterface()->rwcalloc = CountingCalloc;
    RwOsGetMemoryInterface()->rwmalloc = CountingMalloc;
    const int before = RwTextureGetRegistry().LiveObjects();
    EXPECT_EQ(LoadTextureDictionaryFile("ui/big.txd"), nullptr);
    *RwOsGetMemoryInterface() = g_memory;
    // 64 << 10 is 65536 bytes, which leaves room for the engine's small objects but is a sixteenth
    // of the claimed pixels.
    EXPECT_LT(g_largest, std::size_t{64} << 10) << "no room for the claimed pixels";
    EXPECT_EQ(RwTextureGetRegistry().LiveObjects(), before);
}

TEST_F(TxdFileTest, MissingShortAndEmptyFilesGiveNone) {
    EXPECT_EQ(LoadTextureDictionaryFile("ui/none.txd"), nullptr);
    EXPECT_TRUE(g_reads.empty()) << "nothing is read before the file opens";
    std::vector<std::uint8_t> whole = WriteTxdFile(Three());
    // Cut at half its length, the file ends before the dictionary is complete, so textures already
    // read must be released for the final count to match.
    Write("ui/short.txd", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    const int before = RwTextureGetRegistry().LiveObjects();
    EXPECT_EQ(LoadTextureDictionaryFile("ui/short.txd"), nullptr);
    Write("ui/empty.txd", WriteTxdFile({}));
    EXPECT_EQ(LoadTextureDictionaryFile("ui/empty.txd"), nullptr);
    // An empty dictionary behind a 600-byte chunk, cut to 300 bytes: the chunk's header is intact
    // but its data runs out. A seek that tried to read would show up as a piece of 256.
    std::vector<std::uint8_t> cut = WriteTxdFile({}, {600});
    cut.resize(300);
    Write("ui/cut.txd", cut);
    g_reads.clear();
    EXPECT_EQ(LoadTextureDictionaryFile("ui/cut.txd"), nullptr) << "a skip past the file's end fails";
    EXPECT_EQ(std::count(g_reads.begin(), g_reads.end(), std::size_t{256}), 0)
        << "the stream knows the file's length: nothing of the skip is read";
    EXPECT_EQ(RwTextureGetRegistry().LiveObjects(), before) << "nothing is left behind";
}

}  // namespace
