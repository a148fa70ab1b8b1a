// The level end's save through the game's own composition: the demo level
// ends through the quit path, the save conversation asks on the level
// camera in the console font with the card pages' words loaded into the
// freed section memory, the pad answers as a player would, and the save
// lands in the card folder; the save's work memory is given back after.

#include "demo_level_session.h"

#include "cardtool/card_folder_tool.h"
#include "core/host_log.h"
#include "core/settings_record.h"
#include "audio/audio_fade_states.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "framework/level_end_hooks.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/frame_tick.h"
#include "game/game_main.h"
#include "game/platform_hooks.h"
#include "platform/memcard/libmc.h"
#include "platform/memcard/mc_card_folder.h"
#include "platform/pad/pad_device.h"
#include "platform/gs/framebuffer.h"
#include "platform/rw/rw_draw_record.h"
#include "shell/mc_pages.h"
#include "shell/mc_screens.h"
#include "shell/save_manager.h"
#include "shell/mc_text_bank.h"
#include "shell/menus.h"
#include "support/pad_script_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
}

// The player, once asked: Yes to saving (the cursor starts on No), slot 0
// in the slot menu, then OK; each press held for three frames.
bool g_asked = false;
void AnswerTheSavePages() {
    if (MenuTopPageKey() != 11 || g_asked) return;
    g_asked = true;
    const std::uint32_t now = PadStandInFrame();
    PadScriptWriter pad;
    for (auto [at, button] : {std::pair{10u, "down"}, {20u, "cross"}, {150u, "cross"}, {220u, "cross"}})
        pad.State(now + at, 0, button).State(now + at + 3, 0, "-");
    InstallPadScript(pad);
}

class SaveFlowWiringTest : public ::testing::Test {
protected:
    virtual DemoLevelOptions Options() const { return {}; }
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "saveflow-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_cards = pattern;
        m_savedFolder = McStandInFolder();
        McStandInSetFolder(m_cards.c_str());
        McStandInReset();
        std::string error;
        ASSERT_TRUE(CardToolNew(m_cards, 0, 0, 8000, error)) << error;
        // The conversation's flags as the program starts them.
        McScreensReset();
        session.emplace(true, Options());
        ASSERT_TRUE(session->Started()) << session->Log().Text();
        m_clockMode = GameClockMode;
        GameClockMode = eClockFixedStep;
        Frames(5);
    }
    void TearDown() override {
        MenuLevelStart();
        GameClockMode = m_clockMode;
        session.reset();
        McScreensReset();
        RunState = 0;
        McStandInReset();
        McStandInSetFolder(m_savedFolder.c_str());
        std::error_code ec;
        std::filesystem::remove_all(m_cards, ec);
    }
    std::string m_cards;
    std::string m_savedFolder;
    std::int32_t m_clockMode = 0;
    std::optional<DemoLevelSession> session;
};

TEST_F(SaveFlowWiringTest, ALevelEndingThroughTheQuitPathOffersToSaveAndTheSaveLandsOnTheCard) {
    ASSERT_NE(GetLevelEndHooks().saveFlow, nullptr);
    ASSERT_NE(MenuGetFont(), nullptr) << "the pages are drawn in the console font";
    // The player answers as he is asked. A broken test must still end: the
    // host's quit, after enough frames.
    g_asked = false;
    PlatformSetFrameHook([](unsigned frames) {
        AnswerTheSavePages();
        if (frames > 1500) RunState |= eRunQuit;
    });
    RequestQuitLevel();
    for (int i = 0; i < 600 && !(RunState & eRunQuit); ++i) Frames(1);
    PlatformSetFrameHook(nullptr);
    ASSERT_TRUE(RunState & eRunQuit) << "the level ended";

    const std::string log = session->Log().Text();
    for (const char* line : {"memory card: page 11 $MCConfirmSave", "memory card: page 5 $MCChecking",
                             "memory card: page 12 $MCSelectSaveSlot", "memory card: page 14 $MCSaving",
                             "memory card: page 15 $MCSaveOK", "memory card: the progress was saved"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("did not load"), std::string::npos);
    EXPECT_EQ(log.find("do not fit"), std::string::npos) << "the texts fit in the lent section memory";
    const std::string save = McCardRoot(m_cards, 0, 0) + "/BASLUS-99901/";
    for (const char* file : {"zeb.ico", "icon.sys", "BASLUS-99901", "BASLUS-99901_0.chk", "BASLUS-99901_3.chk"})
        EXPECT_TRUE(std::filesystem::exists(save + file)) << file;
    EXPECT_EQ(McText(eMcTextYes), nullptr) << "no text points into the section memory after the save";
    EXPECT_EQ(MenuDepth(), 0);
}

// What the bright text of the frame holds in the rows of a line printed at
// the screen height y (counted up from the frame's bottom, ten rows high):
// its leftmost column and its number of pixels.
struct TextRow {
    int left = -1;
    int pixels = 0;
};
TextRow BrightRow(const Framebuffer& frame, int y) {
    TextRow row;
    for (int line = frame.Height() - y - 10; line < frame.Height() - y; ++line)
        for (int x = 0; x < frame.Width(); ++x) {
            const GsRgba p = frame.Pixel(x, line);
            if (p.r < 200 || p.g < 200 || p.b < 200) continue;
            ++row.pixels;
            if (row.left < 0 || x < row.left) row.left = x;
        }
    return row;
}

// While the save writes to the card, the frames of its page carry the two
// lines of the save warning at their places, (120, 156) and (136, 132);
// the checking page before it carries none.
TEST_F(SaveFlowWiringTest, TheSavesFramesCarryTheSaveWarningAtItsPlaces) {
    static Framebuffer s_saving, s_checking;
    static bool s_haveSaving, s_haveChecking;
    g_asked = s_haveSaving = s_haveChecking = false;
    PlatformSetFrameHook([](unsigned frames) {
        AnswerTheSavePages();
        const int top = MenuTopPageKey();
        if (top == 14 && !s_haveSaving) {
            s_saving = GsFramebuffer();
            s_haveSaving = true;
        }
        if (top == 5 && !s_haveChecking) {
            s_checking = GsFramebuffer();
            s_haveChecking = true;
        }
        if (frames > 1500) RunState |= eRunQuit;
    });
    RequestQuitLevel();
    for (int i = 0; i < 600 && !(RunState & eRunQuit); ++i) Frames(1);
    PlatformSetFrameHook(nullptr);
    ASSERT_TRUE(s_haveSaving) << "the save's page was shown: " << session->Log().Text();
    ASSERT_TRUE(s_haveChecking);
    const TextRow saving = BrightRow(s_saving, 156);
    const TextRow keep = BrightRow(s_saving, 132);
    EXPECT_EQ(saving.left, 120);
    EXPECT_GT(saving.pixels, 300) << "\"Saving progress to Memory Card in Slot 1\"";
    EXPECT_EQ(keep.left, 136);
    EXPECT_GT(keep.pixels, 300) << "\"Do not remove Memory Card in Slot 1\"";
    EXPECT_EQ(BrightRow(s_checking, 132).pixels, 0) << "no save runs while the card is checked";
}

// The words of the top page, as the player reads them.
std::string g_overwriteWords;
void NoteOverwritePage(unsigned frames) {
    if (MenuTopPageKey() == kMcPageOverwriteContinue && g_overwriteWords.empty()) {
        const MenuPage* page = MenuStackPage(MenuDepth() - 1);
        for (int i = 0; page && i < page->itemCount && page->items[i].choiceCount == 0; ++i)
            g_overwriteWords += std::string(page->items[i].label) + " ";
    }
    // A broken test must still end: the host's quit, after enough frames.
    if (frames > 2000) RunState |= eRunQuit;
}

TEST_F(SaveFlowWiringTest, OverAnotherProfilesSaveTheAnswersWaitForEachPageAndTheQuestionNamesIt) {
    // The card holds another player's save: "Ann" in slot 0.
    SettingsRecord* record = GetSettingsRecord();
    ASSERT_NE(record, nullptr);
    const SettingsRecord own = *record;
    std::memcpy(record->profileName, "Ann", 4);
    SaveCard other;
    ASSERT_TRUE(MC_Start(&other, 0, 0));
    ASSERT_EQ(MC_CheckCard(&other), 0);
    ASSERT_EQ(MC_SaveProfile(&other, 0), 0);
    MC_Stop(&other);
    *record = own;

    // The player answers each page once it has opened, as the host's pad
    // script does: Yes to saving, slot 0, Yes to overwriting, OK.
    PadScriptWriter pad;
    pad.After("memory card: page 11 $MCConfirmSave").Later(10, 0, "down").Later(13, 0, "-");
    pad.Later(20, 0, "cross").Later(23, 0, "-");
    pad.After("memory card: page 12 $MCSelectSaveSlot").Later(10, 0, "cross").Later(13, 0, "-");
    pad.After("memory card: page 26 $MCOverwriteContinue").Later(10, 0, "down").Later(13, 0, "-");
    pad.Later(20, 0, "cross").Later(23, 0, "-");
    pad.After("memory card: page 15").Later(10, 0, "cross").Later(13, 0, "-");
    InstallPadScript(pad);
    HostLogSetWatcher(PadStandInSee);
    g_overwriteWords.clear();
    PlatformSetFrameHook(NoteOverwritePage);
    RequestQuitLevel();
    for (int i = 0; i < 600 && !(RunState & eRunQuit); ++i) Frames(1);
    PlatformSetFrameHook(nullptr);
    HostLogSetWatcher(nullptr);
    const std::string awaited = PadStandInAwaitedCue();
    PadStandInSetSchedule({});

    const std::string log = session->Log().Text();
    EXPECT_EQ(awaited, "") << "every page opened\n" << log;
    EXPECT_NE(log.find("memory card: the progress was saved"), std::string::npos) << log;
    EXPECT_NE(g_overwriteWords.find("Overwrite the profile \"Ann\"?"), std::string::npos) << g_overwriteWords;
    EXPECT_EQ(g_overwriteWords.find("%name%"), std::string::npos) << g_overwriteWords;
}

TEST_F(SaveFlowWiringTest, TheLevelEndPausesTheSoundAndShowsTheLastPictureTwiceBeforeTheSectionsGo) {
    RwCamera* camera = GetLevelCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(GetSectionSlot(0).block.base) << "the level holds its first section's memory";
    const int pauseState = AudioPauseState;
    AudioPauseState = eAudioFadeIdle;
    const RwUInt32 kinds = RwDrawRecordGetKinds();
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWSHOWRASTER) | RwDrawRecordKindBit(rwDRAWCAMERABEGIN));
    RwDrawRecordClear();
    RwDrawRecordEnable(true);
    LevelEndCleanup();
    RwDrawRecordEnable(false);
    int shown = 0, updates = 0;
    for (RwInt32 i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        if (r->camera != camera) continue;
        if (r->kind == rwDRAWSHOWRASTER) ++shown;
        if (r->kind == rwDRAWCAMERABEGIN) ++updates;
    }
    RwDrawRecordClear();
    RwDrawRecordSetKinds(kinds);
    const int pauseAfter = AudioPauseState;
    AudioPauseState = pauseState;

    EXPECT_EQ(pauseAfter, eAudioFadeStart) << "the sound layer's pause fade began";
    EXPECT_EQ(shown, 2) << "the current picture is shown twice";
    EXPECT_EQ(updates, 2) << "each after an empty camera update, nothing drawn over it";
    for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(GetSectionSlot(slot).loaded, 0) << "the sections went: " << slot;
}

TEST_F(SaveFlowWiringTest, TextsThatDoNotFitTheLentMemoryGoToABlockOfTheMenusOwn) {
    const LevelEndHooks& hooks = GetLevelEndHooks();
    ASSERT_NE(hooks.lendSaveMemory, nullptr);
    // Room for the icon and 64 bytes: far less than the card pages' texts.
    std::vector<std::uint8_t> work(51200 + 64, 0xAB);
    hooks.lendSaveMemory(work.data(), work.size());
    // The host's quit: the conversation ends before its first page, once
    // the texts are loaded.
    RunState |= eRunQuit;
    hooks.saveFlow();
    RunState &= ~eRunQuit;
    hooks.lendSaveMemory(nullptr, 0);

    const std::string log = session->Log().Text();
    EXPECT_NE(log.find("memory card: the card pages' texts do not fit in the lent 51264 bytes; the menus hold them"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("did not load"), std::string::npos) << "the menus' own block took them";
    EXPECT_NE(log.find("memory card: the game goes on without saving"), std::string::npos);
    EXPECT_EQ(std::count(work.begin() + 51200, work.end(), 0xAB), 64) << "nothing was written past the lent block";
    EXPECT_FALSE(MenuTextBankHeld()) << "the texts go with the conversation";
    EXPECT_EQ(McText(eMcTextYes), nullptr);
}

// The demo level's script asks for the quit a second in, as
// `disctool demo --quit-level 60` writes it.
class DemoQuitLevelTest : public SaveFlowWiringTest {
protected:
    DemoLevelOptions Options() const override {
        DemoLevelOptions options;
        options.quitLevelFrames = 60;
        return options;
    }
};

TEST_F(DemoQuitLevelTest, TheLevelsScriptQuitsTheLevelThroughTheQuitPathThatOffersTheSave) {
    // The run loop's clock: a frame of game time a frame. (The fixture's
    // fixed step is the slow-motion fifth of a frame, under which the
    // script's second takes five.)
    GameClockMode = eClockNormal;
    // Once the save is offered the host quits, which ends the conversation.
    static int s_offeredAt;
    s_offeredAt = -1;
    PlatformSetFrameHook([](unsigned frames) {
        if (MenuTopPageKey() == 11 && s_offeredAt < 0) {
            s_offeredAt = static_cast<int>(frames);
            RunState |= eRunQuit;
        }
        if (frames > 2000) RunState |= eRunQuit;
    });
    int requestedAt = -1;
    for (int i = 0; i < 1000 && !(RunState & eRunQuit); ++i) {
        Frames(1);
        if (requestedAt < 0 && (RunState & eRunQuitRequested)) requestedAt = i;
    }
    PlatformSetFrameHook(nullptr);
    // A second after the level started, five frames before the loop.
    EXPECT_GE(requestedAt, 50) << "not before the script's timer";
    EXPECT_LE(requestedAt, 60) << "the script's QuitLevel asked for the quit";
    EXPECT_GE(s_offeredAt, 0) << "the quit path offered the save";
    const std::string log = session->Log().Text();
    EXPECT_NE(log.find("memory card: page 11 $MCConfirmSave"), std::string::npos) << log;
    EXPECT_NE(log.find("memory card: the game goes on without saving"), std::string::npos) << log;
    EXPECT_EQ(MenuDepth(), 0);
}

}  // namespace
