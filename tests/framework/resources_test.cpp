/*
 * Replays hand-built command streams and checks which resources they leave registered, which are
 * refused, and what a reset, an unload or a clear-level removes. Header and the data builders make
 * the parts of a load command, CommandStreamWriter joins them, Replay runs the stream, and the
 * registry lookups read back the result. Refused loads are often followed by a good one in the
 * same stream, so a command that consumed too many or too few bytes shows up as a missing record.
 * The fixture starts the script run time before the framework and resets the shared load globals
 * around each test.
 */
#include "framework/framework_start.h"
#include "framework/level_load.h"
#include "framework/resource_registry.h"
#include "framework/run_state.h"
#include "god/god_database.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rw_image.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "rwwriter/object_writers.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "script/image/script_blobs.h"
#include "script/image/script_resources.h"
#include "scriptasm/script_assembler.h"
#include "script/image/script_image.h"
#include "script/image/script_resource_handler.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Id and RId must spell the same four words: the first goes into the stream, the second into the
// registry lookup.
CmdId16 Id(std::uint32_t n) { return {7, 0, 0, n}; }
ResourceId RId(std::uint32_t n) { return ResourceId{{7, 0, 0, n}}; }

// The name is derived from the number, so Header(5, ...) gives res5, the text one test looks for
// in the log. The file field stays at its default unless a test sets it afterwards.
ResourceHeaderSpec Header(std::uint32_t n, const std::string& type, std::uint32_t keep = 0) {
    ResourceHeaderSpec h;
    h.name = "res" + std::to_string(n);
    h.id = Id(n);
    h.type = type;
    h.keep = keep;
    return h;
}

// A script image or blob, written with the assembler.
CmdBytes Script(const std::string& source) {
    scriptasm::Output out;
    std::string error;
    // The function returns a value, which rules out ASSERT; after a failed assembly the caller
    // still gets whatever bytes out holds.
    EXPECT_TRUE(scriptasm::Assemble(source, out, error)) << error;
    return CmdBytes(out.bytes.begin(), out.bytes.end());
}
CmdBytes DataFile(std::uint32_t id) { return Script("blob datafile id=" + std::to_string(id) + "\nstate 0\n"); }

// A spline chunk of three points.
CmdBytes SplineData() {
    rwwriter::ChunkWriter out;
    rwwriter::SplineDesc spline;
    spline.name = "path";
    spline.points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    rwwriter::WriteSpline(out, spline);
    return out.Take();
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)ScriptResourceHandler();  // the script's handler, as the game names it
        ScriptResourcesStart();
        FrameworkStart(512, 448, 32);
        ClearLoadSequenceFlags();
        PendingLoadSteps = 0;
    }
    void TearDown() override {
        // Resources go first, while the framework and the script run time are still up. The image
        // needs its own call below because unloading its resource leaves it installed.
        ReleaseAllResources();
        FrameworkStop();
        ScriptResourcesStop();
        UnloadScriptImage();
        ClearLoadSequenceFlags();
        PendingLoadSteps = 0;
    }
};

TEST_F(ResourcesTest, AnEmptySplineRegistersItsIdWithAPlaceholder) {
    Replay(CommandStreamWriter().LoadResourceStreamed(Header(1, "rwID_SPLINE"), {}));
    const char* type = nullptr;
    std::uint32_t extra = 99;
    void* data = ResourceFindById(RId(1), &type, &extra, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(type, "rwID_SPLINE");
    EXPECT_EQ(extra, 0u);
    std::int32_t word;
    std::memcpy(&word, data, 4);
    EXPECT_EQ(word, -1);
    Replay(CommandStreamWriter().UnloadResource(Id(1)));
    EXPECT_EQ(ResourceFindById(RId(1), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(ResourceRecordCount(), 0);
}

TEST_F(ResourcesTest, ASplineIsReadFromItsChunkAndTheStreamStaysInStep) {
    // Five loads in one stream: id 2 with 6 bytes of padding, id 2 again, a type in the wrong
    // case, twelve bytes that are no spline chunk, and id 5. Just 2 and 5 are registered, and 5 is
    // found only if the four commands before it were consumed to their exact ends.
    Replay(CommandStreamWriter()
               .LoadResourceStreamed(Header(2, "rwID_SPLINE"), SplineData(), 6)
               .LoadResourceStreamed(Header(2, "rwID_SPLINE"), SplineData())
               .LoadResourceStreamed(Header(3, "rwID_spline"), SplineData())
               .LoadResourceStreamed(Header(4, "rwID_SPLINE"), {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9})
               .LoadResourceStreamed(Header(5, "rwID_SPLINE"), SplineData()));
    std::uint32_t extra = 0;
    EXPECT_NE(ResourceFindById(RId(2), nullptr, &extra, nullptr), nullptr);
    EXPECT_EQ(extra, SplineData().size()) << "the extra word is the data size";
    auto* spline = static_cast<RpSpline*>(ResourceFindById(RId(2), nullptr, nullptr, nullptr));
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(RpSplineGetNumControlPoints(spline), 3);
    EXPECT_EQ(ResourceFindById(RId(3), nullptr, nullptr, nullptr), nullptr) << "the type is case-sensitive";
    EXPECT_EQ(ResourceFindById(RId(4), nullptr, nullptr, nullptr), nullptr) << "not a spline chunk";
    EXPECT_NE(ResourceFindById(RId(5), nullptr, nullptr, nullptr), nullptr)
        << "padding, a repeated id and refused loads all left the stream in step";
    EXPECT_EQ(ResourceRecordCount(), 2);
    EXPECT_STREQ(RwImageGetPath(), "") << "a streamed spline sets an empty image path";
}

TEST_F(ResourcesTest, EngineObjectsLoadThroughTheEngineHandler) {
    rwwriter::TexDictionaryDesc d;
    d.textures.push_back(rwwriter::SolidTexture("sky", 2, 2, 1, 2, 3));
    std::vector<std::uint8_t> dictionary = rwwriter::WriteTexDictionary(d);
    Replay(CommandStreamWriter().LoadResourceStreamed(Header(1, "rwID_TEXDICTIONARY"),
                                                      CmdBytes(dictionary.begin(), dictionary.end())));
    auto* dict = static_cast<RwTexDictionary*>(ResourceFindById(RId(1), nullptr, nullptr, nullptr));
    ASSERT_NE(dict, nullptr);
    // Loading also makes the dictionary the current one, so the unload must clear that pointer
    // too, or it would be left aimed at a destroyed object.
    EXPECT_EQ(RwTexDictionaryGetCurrent(), dict);
    EXPECT_NE(RwTexDictionaryFindNamedTexture(dict, "sky"), nullptr);
    Replay(CommandStreamWriter().UnloadResource(Id(1)));
    EXPECT_EQ(ResourceRecordCount(), 0);
    EXPECT_EQ(RwTexDictionaryGetCurrent(), nullptr) << "the dictionary was destroyed";
}

TEST_F(ResourcesTest, ADictionaryUnderAnotherEngineTypeIsUnloadedAsADictionary) {
    // A load reads the dictionary whatever the type; going by the type, the
    // unload would destroy it as a clump, world or atomic.
    rwwriter::TexDictionaryDesc d;
    d.textures.push_back(rwwriter::SolidTexture("sky", 2, 2, 1, 2, 3));
    const std::vector<std::uint8_t> dictionary = rwwriter::WriteTexDictionary(d);
    const CmdBytes data(dictionary.begin(), dictionary.end());
    // The callback returns the dictionary it was given, because a null return would end the walk
    // early. It captures nothing so that it can be passed as a plain function pointer, hence the
    // count through the void pointer.
    const auto dictionaries = [] {
        int n = 0;
        RwTexDictionaryForAllTexDictionaries([](RwTexDictionary* each, void* count) {
            ++*static_cast<int*>(count);
            return each;
        }, &n);
        return n;
    };
    const int before = dictionaries();
    CommandStreamWriter w;
    std::uint32_t n = 1;
    // The loop uses ids 1 to 5 and leaves n at 6 for the load after it; distinct ids matter
    // because a repeated one is refused.
    for (const char* type : {"rwID_CLUMP", "rwID_WORLD", "rwID_ATOMIC", "rwID_HANIMANIMATION", "rwID_2DFONT"})
        w.LoadResourceStreamed(Header(n++, type), data);
    w.LoadResourceStreamed(Header(n, "rwID_PITEXDICTIONARY"), data);
    Replay(w);
    EXPECT_EQ(ResourceRecordCount(), 6) << "each is loaded, as a dictionary";
    EXPECT_NE(ResourceFindById(RId(1), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(dictionaries(), before + 6);
    EXPECT_TRUE(ReleaseAllResources());
    EXPECT_EQ(ResourceRecordCount(), 0);
    EXPECT_EQ(dictionaries(), before) << "every one destroyed as the dictionary it is";
}

TEST_F(ResourcesTest, KeptResourcesSurviveAResetButNotAClearLevel) {
    // Id 1 carries the keep flag and id 2 does not, so the steps below tell them apart: the reset
    // drops 2, a single unload leaves 1, UnloadAllResources reports false while 1 remains, and the
    // clear-level removes it.
    Replay(CommandStreamWriter()
               .LoadResourceStreamed(Header(1, "rwID_SPLINE", 1), {})
               .LoadResourceStreamed(Header(2, "rwID_SPLINE"), {}));
    LevelRunning = 0;
    Replay(CommandStreamWriter().Reset());
    EXPECT_NE(ResourceFindById(RId(1), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(ResourceFindById(RId(2), nullptr, nullptr, nullptr), nullptr);
    Replay(CommandStreamWriter().UnloadResource(Id(1)));
    EXPECT_NE(ResourceFindById(RId(1), nullptr, nullptr, nullptr), nullptr) << "a kept resource refuses to unload";
    EXPECT_FALSE(UnloadAllResources());
    Replay(CommandStreamWriter().ClearLevel());
    EXPECT_EQ(ResourceRecordCount(), 0);
}

TEST_F(ResourcesTest, ScriptImagesAndBlobsGoToTheScriptRunTime) {
    CmdBytes image = Script("image\nmessage Tick index=0\n");
    Replay(CommandStreamWriter()
               .LoadResourceStreamed(Header(1, "DRID_TAVIDATAFILE"), image)
               .LoadResourceStreamed(Header(2, "drID_TaviScriptFile"), DataFile(0xCAFE))
               .LoadResourceStreamed(Header(3, "drID_TaviScriptFile"), Script("blob performance id=0xBEEF\nstop\n"))
               .LoadResourceStreamed(Header(4, "drID_TaviScriptFile"), {0, 0, 0, 3}));
    void* installed = ResourceFindById(RId(1), nullptr, nullptr, nullptr);
    ASSERT_NE(installed, nullptr) << "the image type matches without regard to case";
    EXPECT_EQ(CurrentScriptImage(), installed);
    EXPECT_NE(FindScriptDataFile(0xCAFE), nullptr) << "a blob of kind 3 is a data file";
    EXPECT_EQ(FindScriptDataFile(0xBEEF), nullptr);
    EXPECT_EQ(ResourceFindById(RId(4), nullptr, nullptr, nullptr), nullptr) << "a blob shorter than its header";
    Replay(CommandStreamWriter().UnloadResource(Id(2)).UnloadResource(Id(1)));
    EXPECT_EQ(FindScriptDataFile(0xCAFE), nullptr);
    EXPECT_EQ(CurrentScriptImage(), installed) << "the image stays until the next one replaces it";
    LogCapture log;
    // These 64 bytes are refused as an image, yet the load still drops the one installed before
    // it, so a failed load ends with no current image and not with the old one.
    Replay(CommandStreamWriter().LoadResourceStreamed(Header(5, "drID_TaviDataFile"), CmdBytes(64, 0x11)));
    EXPECT_EQ(ResourceFindById(RId(5), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CurrentScriptImage(), nullptr) << "a refused image leaves none";
    EXPECT_TRUE(log.Contains("script image res5 not loaded")) << log.Text();
}

TEST_F(ResourcesTest, FileResourcesLoadFromTheDiscOnly) {
    TempDisc disc;
    CmdBytes blob = DataFile(0xF11E);
    disc.Write("SCRIPTS/DATA.BIN", std::vector<unsigned char>(blob.begin(), blob.end()));
    ResourceHeaderSpec h = Header(1, "drID_TaviScriptFile");
    h.file = "SCRIPTS\\DATA.BIN";
    ResourceHeaderSpec missing = Header(2, "drID_TaviScriptFile");
    missing.file = "SCRIPTS\\NONE.BIN";
    ResourceHeaderSpec outside = Header(3, "drID_TaviScriptFile");
    outside.file = "..\\..\\etc\\passwd";
    LogCapture capture;
    // The first header is loaded twice to show that a used id is refused. Its backslashes reach
    // the file that was written with forward slashes, and the log text checked below has the
    // converted form. The third path climbs above the disc root.
    Replay(CommandStreamWriter().LoadResource(h).LoadResource(h).LoadResource(missing).LoadResource(outside));
    EXPECT_NE(ResourceFindById(RId(1), nullptr, nullptr, nullptr), nullptr);
    EXPECT_NE(FindScriptDataFile(0xF11E), nullptr);
    EXPECT_EQ(ResourceRecordCount(), 1)
        << "a second load of an id, a missing file and a path off the disc load nothing";
    EXPECT_TRUE(capture.Contains("SCRIPTS/NONE.BIN cannot be opened"));
}

TEST_F(ResourcesTest, MalformedHeadersAreRefused) {
    // Each row breaks one thing: a name one byte over the 255 that fit, a length of 200 with two
    // bytes behind it, a length of 2 whose bytes have no closing zero, and a header cut 4 bytes
    // short, which removes the keep word at its end.
    const struct {
        const char* what;
        CmdBytes header;
        const char* logged;
    } cases[] = {
        {"a name of 256 bytes",
         EncodeResourceHeader(ResourceHeaderSpec{std::string(256, 'n'), Id(1), "rwID_SPLINE", "", "", 0}),
         "256 bytes or longer"},
        {"a length past the end", {200, 0, 0, 0, 'a', 0}, "runs past the end"},
        {"an unterminated string", {2, 0, 0, 0, 'a', 'b'}, "not terminated"},
        {"no keep flag",
         [] {
             CmdBytes b = EncodeResourceHeader(ResourceHeaderSpec{"x", Id(1), "rwID_SPLINE", "", "", 0});
             return CmdBytes(b.begin(), b.end() - 4);
         }(),
         "before the keep flag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture capture;
        // The raw chunk lets a broken header into the stream, and the good load after it proves
        // that the reader skipped the whole payload.
        Replay(CommandStreamWriter().Chunk(1813, c.header).LoadResourceStreamed(Header(9, "rwID_SPLINE"), {}));
        EXPECT_TRUE(capture.Contains(c.logged)) << capture.Text();
        EXPECT_EQ(ResourceRecordCount(), 1) << "only the good command after it loaded";
        // Id 9 is loaded again in the next round, and a repeated id would be refused if this
        // record stayed.
        ReleaseAllResources();
    }
    ResourceHeaderSpec ok = Header(8, "rwID_SPLINE");
    ok.name = std::string(255, 'n');
    Replay(CommandStreamWriter().LoadResourceStreamed(ok, {}));
    EXPECT_EQ(ResourceRecordCount(), 1) << "255 bytes still fit";

    LogCapture capture;
    CmdBytes bad;
    // Claims a header of 1000 bytes with nothing behind it. Id 8 is still registered here, so the
    // count of 2 below is ids 8 and 9.
    CmdPut32(bad, 1000);
    Replay(CommandStreamWriter().Chunk(1814, bad).LoadResourceStreamed(Header(9, "rwID_SPLINE"), {}));
    EXPECT_TRUE(capture.Contains("header size runs past the payload"));
    EXPECT_EQ(ResourceRecordCount(), 2);
}

TEST_F(ResourcesTest, AStreamedHeaderThatLeavesNoRoomForTheDataSizeIsRefused) {
    // Header sizes from size - 7 to size - 4 would take the data size word
    // from the next command; a payload under 8 bytes has no room for both words.
    const CmdBytes header = EncodeResourceHeader(ResourceHeaderSpec{"bad", Id(1), "rwID_SPLINE", "", "", 0});
    const auto size = static_cast<std::uint32_t>(header.size());
    // The payload is 4 + size + tail bytes, so tail is what remains for the 4-byte data size. With
    // a header of 40 bytes and a tail of 3, the payload is 47 bytes where 48 would be needed.
    for (std::uint32_t tail : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE("header size = payload size - " + std::to_string(4 + tail));
        CmdBytes bad;
        CmdPut32(bad, size);
        bad.insert(bad.end(), header.begin(), header.end());
        bad.resize(bad.size() + tail, 0);
        LogCapture capture;
        Replay(CommandStreamWriter().Chunk(1814, bad).LoadResourceStreamed(Header(9, "rwID_SPLINE"), {}));
        EXPECT_TRUE(capture.Contains("header size runs past the payload")) << capture.Text();
        EXPECT_EQ(ResourceFindById(RId(1), nullptr, nullptr, nullptr), nullptr);
        EXPECT_NE(ResourceFindById(RId(9), nullptr, nullptr, nullptr), nullptr) << "the next command still loads";
        ReleaseAllResources();
    }
    // A payload of 4 holds just the header size, and one of 7 is a byte short of the second word.
    // The header size is 0, so a check of that size against the payload alone would let both
    // through.
    for (std::uint32_t payload : {4u, 7u}) {
        SCOPED_TRACE("a payload of " + std::to_string(payload) + " bytes");
        CmdBytes tiny;
        CmdPut32(tiny, 0);
        tiny.resize(payload, 0);
        LogCapture capture;
        Replay(CommandStreamWriter().Chunk(1814, tiny).LoadResourceStreamed(Header(9, "rwID_SPLINE"), {}));
        EXPECT_TRUE(capture.Contains("header size runs past the payload")) << capture.Text();
        EXPECT_EQ(ResourceRecordCount(), 1) << "the next command still loads";
        ReleaseAllResources();
    }
}

}  // namespace
