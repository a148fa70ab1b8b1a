// The movie front end over a recording player layer with scripted
// statuses: the file by language with its fallback, the memory window, the
// skip buttons of each slot, which statuses present a frame, and the loop's
// frames ending as the run loop's do.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/settings_record.h"
#include "framework/level_camera.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_id.h"
#include "god/god_string.h"
#include "god/god_string_buffer.h"
#include "god/god_string_pool.h"
#include "core/heap_layer.h"
#include "input/controller_input.h"
#include "platform/pad/pad_device.h"
#include "render/fade.h"
#include "shell/movie_layer.h"
#include "shell/movies.h"
#include "support/pad_script_fixture.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"

#include <cstring>

namespace {

// A button scripted for an earlier pad frame would be missed, since the pad is still being set up
// until then.
constexpr std::uint32_t kFirstRead = 8;

// Takes the place of the real player, handing out one scripted status per decode and recording the
// calls made. Init, Open and Close always succeed, so how a movie runs depends only on the
// statuses, the input and the services a test sets.
class RecordingMovieLayer final : public MovieLayer {
public:
    int Init(MoviePlayer& player) override {
        player = MoviePlayer{};
        player.state = 1;
        return 1;
    }
    int Open(MoviePlayer& player, const char* path, int) override {
        opened.push_back(path);
        player.state = 2;
        return 1;
    }
    int DecodeFrame(MoviePlayer&) override {
        ++decoded;
        // An empty script gives 0 without end. A test must therefore script kMovieEnded or cause a
        // skip or a quit, or the movie loop would never return.
        if (statuses.empty()) return 0;
        const int s = statuses.front();
        statuses.pop_front();
        return s;
    }
    void ShowFrame(MoviePlayer&) override { ++shown; }
    int Close(MoviePlayer& player) override {
        ++closed;
        player.state = 0;
        return 1;
    }

    std::deque<int> statuses;
    std::vector<std::string> opened;
    int decoded = 0, shown = 0, closed = 0;
};

// The service lambdas in SetUp capture nothing, so what a test changes or counts through them has
// to live in globals. SetUp resets all three for each test.
std::int64_t g_window = 0;
int g_frames = 0;
bool g_quit = false;

class MoviesTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc.emplace();
        cam = TestCamera::Create(512, 448, 1.0f, 1000.0f);
        savedRecord = GetSettingsRecord();
        ProfileDefaults();
        record = *GetSettingsRecord();
        SetSettingsRecord(&record);
        PadStandInReset();
        g_controllerInput.Reset();
        while (PadStandInFrame() < kFirstRead) {
            g_controllerInput.Update();
            PadStandInNextFrame();
        }
        GodAssetPoolsInit();
        MovieSetLayer(&layer);
        // One byte above the minimum is the smallest window in which a movie plays, so tests that
        // don't touch it can play theirs.
        g_window = kMovieMemoryMinimum + 1;
        g_frames = 0;
        g_quit = false;
        MovieServices services;
        // The range is built backwards from the window wanted. Take off 512 * 448 * 4 = 917,504
        // bytes for a screen and the 1,000 bytes reported as used, and exactly g_window bytes are
        // left.
        services.worldMemory = [](std::uintptr_t* start, std::uintptr_t* end, std::int64_t* used) {
            *start = 0x100000;
            *used = 1000;
            *end = *start + 512 * 448 * 4 + static_cast<std::uintptr_t>(g_window + 1000);
            return true;
        };
        // Moving the pad on here is what lets scripted presses arrive while a movie plays. Without
        // it the loop would read the same pad frame over and over.
        services.endFrame = [] {
            ++g_frames;
            PadStandInNextFrame();
        };
        services.quitRequested = [] { return g_quit; };
        SetMovieServices(services);
        MoviesInit();
    }
    void TearDown() override {
        // The movies shut down while their layer and services are still installed. The slots,
        // level camera and memory window are cleared after that, so that no request or address
        // reaches the next test.
        MoviesShutdown();
        SetMovieA(GodID{});
        SetMovieB(GodID{});
        SetLevelCamera(nullptr);
        SetMovieServices(MovieServices{});
        MovieSetLayer(nullptr);
        MovieSetMemory(0, 0, -1);
        GodAssetPoolsShutdown();
        g_controllerInput.Shutdown();
        PadStandInReset();
        g_controllerInput.Reset();
        g_controllerInput.Shutdown();
        PadStandInReset();
        SetSettingsRecord(savedRecord);
        cam.Destroy();
        disc.reset();
        RwEngineTest::TearDown();
    }
    // A movie asset whose text is the file name.
    GodID MovieAsset(const char* key, const char* name) {
        const GodID id = GodNameToId(key);
        auto* asset = static_cast<GodString*>(GodAssetCreate(id, GodString::kType));
        const std::size_t n = std::strlen(name);
        asset->text = static_cast<char*>(MemAllocRaw(n + 1));
        // The length n + 1 takes the terminator along, matching the size allocated above.
        std::memcpy(asset->text, name, n + 1);
        EXPECT_TRUE(GodAssetRegister(asset));
        return id;
    }
    // A movie asset as the level asks for one: a text buffer (type 59)
    // holding the file name.
    GodID MovieBufferAsset(const char* key, const char* name) {
        const GodID id = GodNameToId(key);
        auto* asset = static_cast<GodStringBuffer*>(GodAssetCreate(id, GodStringBuffer::kType));
        asset->buffer = GodAssetStringAlloc();
        std::snprintf(asset->buffer, kGodAssetStringSize, "%s", name);
        EXPECT_TRUE(GodAssetRegister(asset));
        return id;
    }
    // Presses these buttons from the movie's n-th frame on.
    void PressFrom(int n, const char* buttons) {
        // The frame counts from the pad's present one. No release is scripted, so the button stays
        // down until another script is installed.
        InstallPadScript(PadScriptWriter().State(PadStandInFrame() + static_cast<std::uint32_t>(n), 0, buttons));
    }

    std::optional<TempDisc> disc;
    TestCamera cam;
    RecordingMovieLayer layer;
    SettingsRecord record{};
    SettingsRecord* savedRecord = nullptr;
};

TEST_F(MoviesTest, TheFileComesFromTheLanguageFolderElseTheMoviesFolder) {
    record.language = 2;
    char path[256];
    ASSERT_TRUE(MovieBuildPath(path, sizeof path, "intro.bik"));
    EXPECT_STREQ(path, "\\SHELL\\MOVIES\\INTRO.BIK") << "no French file on the disc";
    // The file is written only after the first query, so its presence is the one thing that
    // differs between the two results.
    disc->Write("SHELL/MOVIES/FRENCH/INTRO.BIK", std::string("movie"));
    ASSERT_TRUE(MovieBuildPath(path, sizeof path, "intro.bik"));
    EXPECT_STREQ(path, "\\SHELL\\MOVIES\\FRENCH\\INTRO.BIK");
    record.language = 99;  // out of range: English
    disc->Write("SHELL/MOVIES/ENGLISH/INTRO.BIK", std::string("movie"));
    ASSERT_TRUE(MovieBuildPath(path, sizeof path, "intro.bik"));
    EXPECT_STREQ(path, "\\SHELL\\MOVIES\\ENGLISH\\INTRO.BIK");
    // With 300 characters the name cannot fit the 256 byte buffer. The call must fail before
    // writing, which the marker text shows: a cut path would have replaced it.
    const std::string tooLong(300, 'a');
    std::strcpy(path, "kept");
    EXPECT_FALSE(MovieBuildPath(path, sizeof path, tooLong.c_str()));
    EXPECT_STREQ(path, "kept");
}

TEST_F(MoviesTest, AMovieNeedsAWindowAboveTheMinimum) {
    SetMovieA(MovieAsset("Movies+Intro", "intro.bik"));
    // The first play is refused before it decodes anything, so both statuses are still there for
    // the second.
    layer.statuses = {0, kMovieEnded};
    g_window = kMovieMemoryMinimum;
    // A known value is set first, so the check after the refused play can show that the flip wait
    // survives that early way out too.
    SetFlipWait(1);
    PlayPendingMovieA();
    EXPECT_TRUE(layer.opened.empty()) << "1,310,719 bytes: skipped";
    EXPECT_EQ(layer.closed, 1) << "the player is closed all the same";
    EXPECT_EQ(GetFlipWait(), 1) << "and the flip wait put back";
    g_window = kMovieMemoryMinimum + 1;
    PlayPendingMovieA();
    ASSERT_EQ(layer.opened.size(), 1u);
    EXPECT_EQ(MovieGetMemoryWindow().size, kMovieMemoryMinimum + 1);
    EXPECT_EQ(MovieGetMemoryWindow().address, 0x100000u + 512u * 448u * 4u);
    EXPECT_EQ(MovieRequestA(), GodNameToId("Movies+Intro")) << "playing keeps the request";
}

// The level's settings ask for a slot's movie as a text buffer: its name
// is the file played.
TEST_F(MoviesTest, ASlotsMovieAskedForAsATextBufferPlaysItsFile) {
    disc->Write("SHELL/MOVIES/ENGLISH/OUTRO.BIK", std::string("movie"));
    SetMovieB(MovieBufferAsset("Movies+Outro", "OUTRO.BIK"));
    layer.statuses = {0, kMovieEnded};
    PlayPendingMovieB();
    ASSERT_EQ(layer.opened.size(), 1u);
    // Only part of the path is compared, so the test does not depend on what may stand before the
    // folder.
    EXPECT_NE(layer.opened[0].find("\\SHELL\\MOVIES\\ENGLISH\\OUTRO.BIK"), std::string::npos) << layer.opened[0];
    EXPECT_STREQ(MovieAssetFileName(GodNameToId("Movies+Outro")), "OUTRO.BIK");
}

TEST_F(MoviesTest, TheSlotsSkipOnTheirButtons) {
    SetMovieA(MovieAsset("Movies+Intro", "intro.bik"));
    SetMovieB(MovieAsset("Movies+Outro", "outro.bik"));
    const struct {
        bool slotA;
        const char* button;
        bool skips;
    } cases[] = {{true, "cross", true}, {true, "start", true}, {false, "cross", true}, {false, "start", false}};
    for (const auto& c : cases) {
        layer.decoded = 0;
        // Twenty frames and then the end make 21 decodes when nothing skips. The button goes down
        // at frame 3, so a skip has to show within 6, which leaves a little room for the press to
        // be noticed.
        layer.statuses = std::deque<int>(20, 0);
        layer.statuses.push_back(kMovieEnded);
        PressFrom(3, c.button);
        if (c.slotA)
            PlayPendingMovieA();
        else
            PlayPendingMovieB();
        if (c.skips)
            EXPECT_LE(layer.decoded, 6) << c.button << (c.slotA ? " on A" : " on B");
        else
            EXPECT_EQ(layer.decoded, 21) << c.button << " plays B to its end";
        // The button is still held from this case. Releasing it and reading the pad once keeps it
        // from being carried into the next movie.
        InstallPadScript(PadScriptWriter().State(PadStandInFrame(), 0, "-"));
        g_controllerInput.Update();
        PadStandInNextFrame();
    }
}

TEST_F(MoviesTest, StatusTwoPresentsNothingAndOneEnds) {
    // Traced through: 0, -3 and 7 are shown, both 2s are not, and the sixth status ends the movie.
    // That makes 6 decodes, 3 frames shown and 5 frames ended, and the last two zeros are never
    // fetched.
    layer.statuses = {0, 2, 2, -3, 7, kMovieEnded, 0, 0};
    EXPECT_EQ(PlayMovie("credits.bik", cam.camera, 0, 0), 1);
    EXPECT_EQ(layer.decoded, 6);
    EXPECT_EQ(layer.shown, 3) << "0, a negative status and one above 2 present a frame";
    EXPECT_EQ(g_frames, 5) << "every frame but the last ends as the run loop's";
    ASSERT_EQ(layer.opened.size(), 1u);
    EXPECT_EQ(layer.opened[0], "\\SHELL\\MOVIES\\CREDITS.BIK");
}

TEST_F(MoviesTest, AnyInputSkipsWhenAskedEvenOnesThatWouldCancelInASum) {
    layer.statuses = std::deque<int>(30, 0);
    // The left stick pushed up and left at once: -1 and +1 sum to nothing.
    InstallPadScript(PadScriptWriter().State(PadStandInFrame() + 2, 0, "-", 0, 0));
    // The final 1 asks for a skip on any input; the other direct calls pass 0. If the axes were
    // summed, the push would look like no input and, with no end in the script, the movie would
    // run forever.
    PlayMovie("credits.bik", cam.camera, 0, 1);
    EXPECT_LE(layer.decoded, 5);
}

TEST_F(MoviesTest, AQuitOfTheGameEndsTheMovieAsSkipped) {
    layer.statuses = std::deque<int>(30, 0);
    // The quit is already pending when the movie starts. One frame is still decoded before the
    // loop notices, and the player is closed once as usual.
    g_quit = true;
    PlayMovie("credits.bik", cam.camera, 0, 0);
    EXPECT_EQ(layer.decoded, 1);
    EXPECT_EQ(layer.closed, 1);
}

TEST_F(MoviesTest, SettingASlotNeedsBothWords) {
    SetMovieA(GodID{5, 0});
    EXPECT_TRUE(MovieRequestA().IsNone());
    SetMovieA(GodID{5, 6});
    EXPECT_EQ(MovieRequestA(), (GodID{5, 6}));
    // The slot held a valid request until now. An ID with a zero word clears it instead of leaving
    // the old one in place.
    SetMovieA(GodID{0, 6});
    EXPECT_TRUE(MovieRequestA().IsNone());
    layer.statuses = {0, kMovieEnded};
    PlayPendingMovieA();
    EXPECT_TRUE(layer.opened.empty()) << "no request, nothing played";
    // Without a request the player is not touched at all, unlike the play refused for lack of
    // memory, which still closes it.
    EXPECT_EQ(layer.closed, 0);
}

}  // namespace
