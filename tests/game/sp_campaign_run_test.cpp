// The single-player program plays the campaign's last two levels as the
// boot program runs it: the disc of `disctool sp`, a fresh card, a host
// record for level 37 and each level's pad script, one run a level while
// the record names one. What is checked is what the player and the boot
// program get: the hand-back, the record's bytes, the card's save, the
// frames shown and the sound heard.

#include "frame_shots.h"

#include "disctool/demo_texts.h"
#include "disctool/sp_campaign_pads.h"
#include "disctool/sp_levels.h"
#include "disctool/sp_scenes.h"
#include "disctool/startup_files.h"
#include "cardtool/card_folder_tool.h"
#include "hostrecord/host_record_file.h"
#include "support/run_command.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

bool Dark(std::uint32_t pixel) { return (pixel & 0xF8F8F8u) == 0; }

// How many shots show a frame of the movie whole on a dark screen, placed
// at (left, top).
int ShotsShowingTheMovie(const std::vector<std::string>& shots, const MovieSpec& spec, int left, int top) {
    int showing = 0;
    const int w = static_cast<int>(spec.width), h = static_cast<int>(spec.height);
    for (const std::string& path : shots) {
        const Shot s = ReadShot(path);
        if (s.width != 512 || s.height != 448) continue;
        if (!Dark(s.Pixel(left - 1, top + h / 2)) || !Dark(s.Pixel(left + w, top + h / 2)) || !Dark(s.Pixel(256, top - 1)))
            continue;
        for (std::uint32_t k = 0; k < spec.frames; ++k) {
            const auto at = [&](int x, int y) {
                return s.Pixel(left + x, top + y) == (MoviePixel(spec, k, static_cast<std::uint32_t>(x),
                                                                 static_cast<std::uint32_t>(y)) &
                                                      0xFFFFFFu);
            };
            if (at(0, 0) && at(w - 1, h - 1) && at(w / 2, h / 2) && at(w / 4, h / 3)) {
                ++showing;
                break;
            }
        }
    }
    return showing;
}

// The silent stretches of a WAV file's sound, in seconds, measured in
// tenths of a second.
std::vector<double> SilentStretches(const std::string& path) {
    const std::vector<std::uint8_t> wav = ReadBytes(path);
    std::vector<double> stretches;
    std::size_t at = 12;
    std::size_t data = 0, size = 0;
    std::uint32_t rate = 0, channels = 0;
    while (at + 8 <= wav.size()) {
        const std::uint32_t length = Word(wav, at + 4);
        if (std::memcmp(&wav[at], "fmt ", 4) == 0) {
            channels = wav[at + 10] | wav[at + 11] << 8;
            rate = Word(wav, at + 12);
        } else if (std::memcmp(&wav[at], "data", 4) == 0) {
            data = at + 8;
            size = std::min<std::size_t>(length, wav.size() - data);
            break;
        }
        at += 8 + length;
    }
    if (!data || !rate || !channels) return stretches;
    const std::size_t window = rate / 10 * channels * 2;
    double run = 0;
    for (std::size_t w = 0; w + window <= size; w += window) {
        bool silent = true;
        for (std::size_t i = 0; i < window && silent; i += 2) silent = wav[data + w + i] == 0 && wav[data + w + i + 1] == 0;
        if (silent) {
            run += 0.1;
        } else if (run > 0) {
            stretches.push_back(run);
            run = 0;
        }
    }
    return stretches;
}

class SpCampaignRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        ASSERT_TRUE(WriteDemoTexts(disc.Root(), error)) << error;
        ASSERT_TRUE(WriteSinglePlayerLevels(disc.Root(), error)) << error;
        disc.Write("pad37.txt", SpPadScript(37));
        disc.Write("pad38.txt", SpPadScript(38));
    }

    // A play of the campaign from level 37 at difficulty 1 into out/NAME:
    // its card, record, sounds and shots; the runs' output.
    struct Play {
        std::string folder, record, cards;
        std::vector<CommandResult> runs;
    };
    Play PlayCampaign(const std::string& name) {
        Play p;
        p.folder = disc.HostPath("out/" + name);
        p.record = p.folder + "/record";
        p.cards = p.folder + "/cards";
        std::filesystem::create_directories(p.cards);
        std::string error;
        EXPECT_TRUE(CardToolNew(p.cards, 0, 0, 8000, error)) << error;
        HostRecordChoice choice;
        choice.level = 37;
        choice.difficulty = 1;
        EXPECT_TRUE(WriteHostRecord(p.record, NewHostRecord(choice), nullptr));
        for (int run = 1; run <= 3; ++run) {
            const std::uint32_t level = Word(ReadBytes(p.record), 16);
            if (Word(ReadBytes(p.record), 8) == 0 || (level != 37 && level != 38)) break;
            const std::string shots = p.folder + "/shots-" + std::to_string(run);
            std::filesystem::create_directories(shots);
            p.runs.push_back(RunBuiltProgram(
                "spgame", "--disc " + disc.Root() + " --card " + p.cards + " --host-record " + p.record +
                              " --clock virtual --frames 3000 --pad " + disc.HostPath("pad" + std::to_string(level) + ".txt") +
                              " --wav " + p.folder + "/run-" + std::to_string(run) + ".wav --shots " + shots));
        }
        return p;
    }

    // One run of the level at difficulty 1 with its pad script, from a
    // record of its own on a fresh card, for the frames; its shots in
    // shots/.
    CommandResult PlayLevel(int level, int frames) {
        const std::string cards = disc.HostPath("cards");
        std::filesystem::create_directories(cards);
        std::filesystem::create_directories(disc.HostPath("shots"));
        std::string error;
        if (!CardToolNew(cards, 0, 0, 8000, error)) return {-1, error};
        const std::string record = disc.HostPath("record");
        HostRecordChoice choice;
        choice.level = level;
        choice.difficulty = 1;
        if (!WriteHostRecord(record, NewHostRecord(choice), nullptr)) return {-1, "no host record"};
        return RunBuiltProgram("spgame", "--disc " + disc.Root() + " --card " + cards + " --host-record " + record +
                                             " --clock virtual --frames " + std::to_string(frames) + " --pad " +
                                             disc.HostPath("pad" + std::to_string(level) + ".txt") + " --shots " +
                                             disc.HostPath("shots"));
    }

    TempDisc disc;
};

// Run 1 plays level 37: the player uses the end-of-level trigger, the
// level fades, the outro plays centred, the save pages are answered, and
// the boot program gets the record back with level 38 next and the
// player's state carried. Run 2 plays level 38: two seconds paused by start
// and a pause by the pulled pad are silent, the trigger there quits the
// campaign: the credits play centred, the save pages write over run 1's
// save, and the record and the card's save carry the campaign's progress
// at difficulty 1. A second play of the same disc, pads and record gives
// the same frames, sound, record and card.
TEST_F(SpCampaignRunTest, TheTwoLevelsEndAtTheirTriggersWithTheMoviesAndTheSaveTheSameEachPlay) {
    const Play p = PlayCampaign("a");
    ASSERT_EQ(p.runs.size(), 2u) << (p.runs.empty() ? "" : p.runs.back().out);
    for (const CommandResult& r : p.runs) {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("handback: " + p.record), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("pad script: the run ended still waiting"), std::string::npos) << r.out;
    }
    const std::string& first = p.runs[0].out;
    EXPECT_NE(first.find("end-of-level trigger: \"You reached the end of the level\""), std::string::npos) << first;
    EXPECT_NE(first.find("hit by a bullet"), std::string::npos) << "the guard fires at him\n" << first;
    EXPECT_NE(first.find("memory card: the progress was saved"), std::string::npos)
        << "the next level is a later run's: the level end saves\n" << first;
    EXPECT_GT(ShotsShowingTheMovie(Shots(p.folder + "/shots-1"), SpOutroMovieSpec(), 128, 112), 10);

    const std::string& second = p.runs[1].out;
    EXPECT_NE(second.find("memory card: the progress was saved"), std::string::npos) << second;
    EXPECT_GT(ShotsShowingTheMovie(Shots(p.folder + "/shots-2"), SpCreditsMovieSpec(), 96, 104), 10);
    const std::vector<double> silent = SilentStretches(p.folder + "/run-2.wav");
    const auto has = [&](double lo, double hi) {
        for (double s : silent)
            if (s >= lo && s <= hi) return true;
        return false;
    };
    EXPECT_TRUE(has(1.95, 2.05)) << "two seconds paused by start";
    EXPECT_TRUE(has(1.25, 1.75)) << "the pause of the pulled pad";

    // The record as the boot program reads it.
    const std::vector<std::uint8_t> record = ReadBytes(p.record);
    ASSERT_EQ(record.size(), 452u);
    EXPECT_EQ(Word(record, 8), 0u) << "a quit leaves no level chosen";
    EXPECT_EQ(Word(record, 56), 0x403Fu) << "level 38 quit at difficulty 1";
    EXPECT_EQ(Word(record, 92), 38u) << "the highest level reached";
    EXPECT_EQ(Word(record, 96), 1u) << "a carried state";
    // The save in slot 0 of the card carries the progress.
    const std::vector<std::uint8_t> save = ReadBytes(p.cards + "/port0-slot0/BASLUS-99901/BASLUS-99901_0.chk");
    ASSERT_EQ(save.size(), 216u);
    EXPECT_EQ(Word(save, 72), 0x403Fu);

    // The second play.
    const Play& a = p;
    const Play b = PlayCampaign("b");
    ASSERT_EQ(b.runs.size(), 2u);
    EXPECT_EQ(ReadBytes(a.record), ReadBytes(b.record));
    for (const char* wav : {"/run-1.wav", "/run-2.wav"}) {
        const std::vector<std::uint8_t> sound = ReadBytes(a.folder + wav);
        EXPECT_GT(sound.size(), 44u) << wav;
        EXPECT_EQ(sound, ReadBytes(b.folder + wav)) << wav;
    }
    for (int slot = 0; slot < 4; ++slot) {
        const std::string file = "/port0-slot0/BASLUS-99901/BASLUS-99901_" + std::to_string(slot) + ".chk";
        EXPECT_EQ(ReadBytes(a.cards + file), ReadBytes(b.cards + file)) << file;
    }
    for (const char* run : {"/shots-1", "/shots-2"}) {
        const std::vector<std::string> shotsA = Shots(a.folder + run), shotsB = Shots(b.folder + run);
        ASSERT_EQ(shotsA.size(), shotsB.size()) << run;
        EXPECT_GT(shotsA.size(), 100u) << run;
        int differing = 0;
        for (std::size_t i = 0; i < shotsA.size(); ++i) differing += ReadBytes(shotsA[i]) != ReadBytes(shotsB[i]);
        EXPECT_EQ(differing, 0) << run;
    }
}

// The record between the runs: what level 37's end hands the boot program,
// with the loadout the player carries on.
TEST_F(SpCampaignRunTest, TheFirstLevelHandsBackTheNextLevelAndTheCarriedState) {
    const std::string cards = disc.HostPath("cards");
    std::filesystem::create_directories(cards);
    std::string error;
    ASSERT_TRUE(CardToolNew(cards, 0, 0, 8000, error)) << error;
    const std::string record = disc.HostPath("record");
    HostRecordChoice choice;
    choice.level = 37;
    choice.difficulty = 1;
    ASSERT_TRUE(WriteHostRecord(record, NewHostRecord(choice), nullptr));
    const CommandResult r = RunBuiltProgram("spgame", "--disc " + disc.Root() + " --card " + cards +
                                                          " --host-record " + record + " --clock virtual --frames 3000 --pad " +
                                                          disc.HostPath("pad37.txt"));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::uint8_t> back = ReadBytes(record);
    ASSERT_EQ(back.size(), 452u);
    EXPECT_EQ(Word(back, 16), 38u) << "destination 22: level 38";
    EXPECT_EQ(Word(back, 8), 1u) << "a level chosen";
    EXPECT_EQ(Word(back, 56), 0u) << "no progress bit for leaving 37";
    EXPECT_EQ(Word(back, 92), 38u);
    EXPECT_EQ(Word(back, 96), 1u);
    // The loadout he carries: the rifle in hand with its 90 rounds, the two
    // grenades, and what the guard's shot left of his health.
    EXPECT_EQ(Word(back, 100), 2u) << "the rifle in hand";
    EXPECT_EQ(Word(back, 108), 2u);
    EXPECT_EQ(Word(back, 116), 90u);
    EXPECT_EQ(Word(back, 128 + 4 * 10), 2u) << "two grenades";
    float health = 0;
    std::memcpy(&health, back.data() + 184, 4);
    EXPECT_FLOAT_EQ(health, 0.75f) << "one hit of 25";
    EXPECT_EQ(Word(back, 100 + 88), 37u) << "the carried state keeps the level it was saved in";
    // The guard's second shot finds its clip of one empty: its script hears
    // "OutOfAmmo" (it prints 123) and the rifle reloads instead of firing,
    // before its fire is held (122).
    const auto at = [&](int printed) { return r.out.find(": prints " + std::to_string(printed) + "\n"); };
    ASSERT_NE(at(kSpSoldierPrint + 1), std::string::npos) << r.out;
    ASSERT_NE(at(kSpSoldierPrint + 3), std::string::npos) << "the empty clip is reported\n" << r.out;
    EXPECT_LT(at(kSpSoldierPrint + 1), at(kSpSoldierPrint + 3));
    EXPECT_LT(at(kSpSoldierPrint + 3), at(kSpSoldierPrint + 2)) << r.out;
}

// The second level takes what the first handed on: level 38's player
// trigger gives no loadout of its own, so the player starts there with the
// rifle, its rounds, the grenades and the health level 37 left him; the
// guard's hit there takes a second 25, and the record he hands back at the
// quit carries the rifle on.
TEST_F(SpCampaignRunTest, TheSecondLevelStartsWithTheLoadoutAndHealthTheFirstHandedOn) {
    const std::string cards = disc.HostPath("cards");
    std::filesystem::create_directories(cards);
    std::string error;
    ASSERT_TRUE(CardToolNew(cards, 0, 0, 8000, error)) << error;
    const std::string record = disc.HostPath("record");
    HostRecordChoice choice;
    choice.level = 37;
    choice.difficulty = 1;
    ASSERT_TRUE(WriteHostRecord(record, NewHostRecord(choice), nullptr));
    for (int level : {37, 38}) {
        ASSERT_EQ(Word(ReadBytes(record), 16), static_cast<std::uint32_t>(level));
        const CommandResult r = RunBuiltProgram(
            "spgame", "--disc " + disc.Root() + " --card " + cards + " --host-record " + record +
                          " --clock virtual --frames 3000 --pad " + disc.HostPath("pad" + std::to_string(level) + ".txt"));
        ASSERT_EQ(r.status, 0) << r.out;
    }
    const std::vector<std::uint8_t> back = ReadBytes(record);
    ASSERT_EQ(back.size(), 452u);
    EXPECT_EQ(Word(back, 96), 1u);
    EXPECT_EQ(Word(back, 100), 2u) << "the rifle in hand";
    EXPECT_EQ(Word(back, 108), 2u) << "the rifle carried";
    EXPECT_EQ(Word(back, 116), 90u) << "its rounds";
    EXPECT_EQ(Word(back, 128 + 4 * 10), 2u) << "two grenades";
    float health = 0;
    std::memcpy(&health, back.data() + 184, 4);
    EXPECT_FLOAT_EQ(health, 0.5f) << "0.75 carried in, one hit of 25";
    EXPECT_EQ(Word(back, 100 + 88), 38u);
}

}  // namespace

namespace {

// The mean of a patch's channels, and how many of its pixels are near white
// or plainly red.
struct Patch {
    double mean = 0;
    int white = 0, red = 0;
};

Patch Measure(const Shot& s, int x0, int y0, int x1, int y1) {
    Patch p;
    if (s.width != 512 || s.height != 448) return p;
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t c = s.Pixel(x, y);
            const int r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
            sum += r + g + b;
            ++n;
            p.white += r > 200 && g > 200 && b > 200;
            p.red += r > 150 && g < 90 && b < 90;
        }
    p.mean = n ? sum / n : 0;
    return p;
}

// Level 38's pause by start: the HUD's health bar shows while playing; the
// pause hides the HUD and dims the view over the level's 490 ms to half,
// then the pause menu opens and the objective list fades in at the top
// left; resuming brings the view and the HUD back.
TEST_F(SpCampaignRunTest, APauseDimsTheViewThenOpensTheMenuAndTheObjectiveListFadesIn) {
    const std::string shots = disc.HostPath("shots");
    const CommandResult r = PlayLevel(38, 520);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> paths = Shots(shots);
    ASSERT_GT(paths.size(), 450u);
    std::vector<Patch> sky, list, health, title;
    for (const std::string& path : paths) {
        const Shot s = ReadShot(path);
        sky.push_back(Measure(s, 200, 10, 400, 40));
        list.push_back(Measure(s, 30, 50, 180, 66));
        health.push_back(Measure(s, 30, 395, 110, 420));
        title.push_back(Measure(s, 70, 376, 240, 392));
    }
    // While loading, the title above the bar takes a dot a step.
    int early = -1, late = -1;
    for (std::size_t i = 0; i < 200 && i < title.size(); ++i) {
        if (title[i].white > 20 && early < 0) early = title[i].white;
        if (title[i].white > 20) late = title[i].white;
    }
    EXPECT_GT(early, 20) << "the loading title";
    EXPECT_GT(late, early) << "its dots grow";
    // Playing: the health bar and no list.
    const std::size_t playing = 300;
    ASSERT_GT(sky[playing].mean, 0);
    EXPECT_GT(health[playing].red, 100) << "the health bar";
    EXPECT_EQ(list[playing].white, 0);
    // The dim begins, and reaches half about 30 frames (490 ms) later.
    std::size_t begin = playing;
    while (begin < sky.size() && sky[begin].mean > 0.97 * sky[playing].mean) ++begin;
    ASSERT_LT(begin + 60, sky.size()) << "no pause dimmed the view";
    std::size_t half = begin;
    while (half < sky.size() && sky[half].mean > 0.55 * sky[playing].mean) ++half;
    EXPECT_GE(half - begin, 20u) << "the dim grows over the delay";
    EXPECT_LE(half - begin, 32u);
    EXPECT_NEAR(sky[half + 10].mean / sky[playing].mean, 0.5, 0.03) << "dim level 0.5";
    EXPECT_EQ(health[begin + 2].red, 0) << "paused, the HUD is hidden";
    EXPECT_EQ(list[begin + 5].white, 0) << "no list before the menu opens";
    EXPECT_GT(list[half + 20].white, 100) << "the objective list faded in";
    // Resumed by start two seconds after the pause.
    std::size_t resumed = half;
    while (resumed < sky.size() && sky[resumed].mean < 0.97 * sky[playing].mean) ++resumed;
    ASSERT_LT(resumed + 2, sky.size());
    EXPECT_NEAR(static_cast<double>(resumed - begin), 120.0, 4.0) << "two seconds paused";
    EXPECT_GT(health[resumed + 2].red, 100);
    EXPECT_EQ(list[resumed + 2].white, 0);
}

}  // namespace

namespace {

// The compass box at the top right: the star's centre (its yellow pixels),
// and how many pixels of the box differ from the frame before.
struct CompassLook {
    int starPixels = 0;
    double starX = 0;
    int changed = 0;
};

std::vector<CompassLook> CompassLooks(const std::vector<std::string>& paths) {
    std::vector<CompassLook> looks;
    Shot before;
    for (const std::string& path : paths) {
        const Shot s = ReadShot(path);
        CompassLook look;
        if (s.width != 512 || s.height != 448) {
            looks.push_back(look);
            continue;
        }
        double sx = 0;
        for (int y = 20; y < 105; ++y)
            for (int x = 420; x < 505; ++x) {
                const std::uint32_t c = s.Pixel(x, y);
                const int r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
                if (r > b + 15 && g > b) {
                    ++look.starPixels;
                    sx += x;
                }
                if (before.width == 512 && (before.Pixel(x, y) & 0xFFFFFF) != (c & 0xFFFFFF)) ++look.changed;
            }
        look.starX = look.starPixels ? sx / look.starPixels : 0;
        looks.push_back(look);
        before = s;
    }
    return looks;
}

// Level 37's own objectives, on the campaign's natives: the crates' counter
// shows "3 crates left to count", then 2; their completion shows its text,
// and the compass star, which pointed at the crates, turns to the guard
// post and pulses there: once the view has settled the compass changes for
// part of every 1.25 seconds (75 frames) and rests in between.
TEST_F(SpCampaignRunTest, TheFirstLevelsObjectivesCountCompleteAndTheStarPulsesOnTheNext) {
    const std::string shots = disc.HostPath("shots");
    const CommandResult r = PlayLevel(37, 3000);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto at = [&](const std::string& text) { return r.out.find("objectives: \"" + text + "\"\n"); };
    const std::size_t three = at("3 crates left to count"), two = at("2 crates left to count"),
                      done = at("All the crates are counted");
    ASSERT_NE(three, std::string::npos) << r.out;
    ASSERT_NE(two, std::string::npos) << r.out;
    ASSERT_NE(done, std::string::npos) << r.out;
    EXPECT_LT(three, two);
    EXPECT_LT(two, done);

    const std::vector<CompassLook> looks = CompassLooks(Shots(shots));
    ASSERT_GT(looks.size(), 500u);
    // The star's place while it points at the crates, and where it comes to
    // rest once it points at the post.
    std::size_t first = 0;
    while (first < looks.size() && looks[first].starPixels < 60) ++first;
    ASSERT_LT(first + 300, looks.size()) << "no compass star";
    const double crates = looks[first + 50].starX;
    std::size_t moved = first + 50;
    // (A hit's red flash tints the box: those frames say nothing of the star.)
    while (moved < looks.size() && (looks[moved].starPixels > 100 || std::abs(looks[moved].starX - crates) < 6.0)) ++moved;
    ASSERT_LT(moved + 200, looks.size()) << "the star stays on the crates";
    // Once the view has settled (a still compass box), the pulse: changing
    // frames in runs that start 75 frames apart, with still frames between.
    const auto restedBefore = [&](std::size_t i) {
        for (std::size_t k = i - 5; k < i; ++k)
            if (looks[k].changed != 0) return false;
        return true;
    };
    std::size_t still = moved + 5;
    while (still < looks.size() && !restedBefore(still)) ++still;
    std::vector<std::size_t> starts;
    for (std::size_t i = still; i < looks.size() && i < still + 200; ++i)
        if (looks[i].changed > 0 && restedBefore(i)) starts.push_back(i);
    ASSERT_GE(starts.size(), 2u) << "no pulse on the star";
    EXPECT_NEAR(static_cast<double>(starts[1] - starts[0]), 75.0, 2.0) << "a pulse every 1.25 seconds";
    int changing = 0;
    for (std::size_t i = starts[0]; i < starts[1]; ++i) changing += looks[i].changed > 0;
    EXPECT_GT(changing, 20) << "it grows and fades";
    EXPECT_LT(changing, 70) << "and rests before the next";
}

}  // namespace

namespace {

// The pause menu's box in the middle of the screen, inside its frame.
std::vector<std::uint8_t> MenuBox(const Shot& s) {
    std::vector<std::uint8_t> box;
    if (s.width != 512 || s.height != 448) return box;
    for (int y = 226; y < 340; ++y)
        for (int x = 116; x < 396; ++x) {
            const std::uint32_t c = s.Pixel(x, y);
            box.push_back(static_cast<std::uint8_t>(c & 0xFF));
            box.push_back(static_cast<std::uint8_t>(c >> 8 & 0xFF));
            box.push_back(static_cast<std::uint8_t>(c >> 16 & 0xFF));
        }
    return box;
}

double SkyMean(const Shot& s) {
    if (s.width != 512 || s.height != 448) return 0;
    double sum = 0;
    int n = 0;
    for (int y = 10; y < 40; y += 3)
        for (int x = 200; x < 400; x += 5, ++n) {
            const std::uint32_t c = s.Pixel(x, y);
            sum += (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF);
        }
    return n ? sum / n : 0;
}

// Level 38's second pause comes from the pad pulled out: after the delay
// the no-controller page stands where the pause menu stood in the first
// pause, and once the pad is back the pause menu takes its place again,
// before start resumes the level.
TEST_F(SpCampaignRunTest, APulledPadShowsTheNoControllerPageAndThePadBackThePauseMenu) {
    const std::string shots = disc.HostPath("shots");
    const CommandResult r = PlayLevel(38, 700);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<double> sky;
    std::vector<std::vector<std::uint8_t>> boxes;
    for (const std::string& path : Shots(shots)) {
        const Shot s = ReadShot(path);
        sky.push_back(SkyMean(s));
        boxes.push_back(MenuBox(s));
    }
    ASSERT_GT(sky.size(), 650u);
    // The pauses: the view dimmed below 0.6 of the playing view's.
    const double playing = sky[300];
    ASSERT_GT(playing, 0);
    std::vector<std::pair<std::size_t, std::size_t>> pauses;
    for (std::size_t i = 300; i < sky.size(); ++i) {
        if (sky[i] >= 0.6 * playing) continue;
        std::size_t end = i;
        while (end < sky.size() && sky[end] < 0.6 * playing) ++end;
        pauses.emplace_back(i, end);
        i = end;
    }
    ASSERT_GE(pauses.size(), 2u) << "the pause by start and the pulled pad's";
    const std::vector<std::uint8_t>& pauseMenu = boxes[pauses[0].second - 5];
    ASSERT_FALSE(pauseMenu.empty());
    // In the second pause: frames of another page, then the pause menu.
    std::size_t other = 0, menuAfter = 0;
    bool seenOther = false;
    for (std::size_t i = pauses[1].first + 10; i < pauses[1].second; ++i) {
        if (boxes[i] != pauseMenu) {
            EXPECT_EQ(menuAfter, 0u) << "the pause menu came back and went again at shot " << i;
            ++other;
            seenOther = true;
        } else if (seenOther) {
            ++menuAfter;
        }
    }
    EXPECT_GT(other, 20u) << "the no-controller page while the pad is out";
    EXPECT_GT(menuAfter, 10u) << "the pause menu once the pad is back";
}

}  // namespace

namespace {

// The HUD's mount icon (a grey square below the crosshair): how many of its
// pixels a shot shows.
int MountIconPixels(const Shot& s) {
    int n = 0;
    if (s.width != 512 || s.height != 448) return n;
    for (int y = 296; y < 340; ++y)
        for (int x = 236; x < 280; ++x) n += (s.Pixel(x, y) & 0xFFFFFF) == 0x969696;
    return n;
}

// Level 37's mounted gun stands out of reach of the start, where the
// end-of-level trigger's cross is pressed: no mount icon there. The gun
// pad script walks the player ahead without a cross; once the gun is in
// his reach the HUD shows the mount icon and keeps it while he stands
// there. The truck stands in the level beside.
TEST_F(SpCampaignRunTest, TheFirstLevelsMountedGunShowsTheMountIconOnceThePlayerWalksIntoItsReach) {
    disc.Write("pad37.txt", SpGunPadScript());
    const CommandResult r = PlayLevel(37, 560);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("vehicle 'Truck': created at (30, 0, 340)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("memory card:"), std::string::npos) << "no cross: the level goes on\n" << r.out;
    const std::vector<std::string> paths = Shots(disc.HostPath("shots"));
    ASSERT_GT(paths.size(), 550u);
    std::vector<int> icon;
    for (const std::string& path : paths) icon.push_back(MountIconPixels(ReadShot(path)));
    // Playing at the start before the walk, and standing by the gun before
    // the quit's last frames.
    int startShown = 0;
    for (std::size_t i = 250; i < 300; ++i) startShown += icon[i] > 0;
    EXPECT_EQ(startShown, 0) << "the gun is out of reach of the start";
    int endShown = 0;
    for (std::size_t i = paths.size() - 80; i < paths.size() - 10; ++i) endShown += icon[i] > 200;
    EXPECT_EQ(endShown, 70) << "the mount icon by the gun";
}

// The hats in a shot (the mates' flat hats, in their cloth's colour: the
// guard wears none), and for each whether a white label starts at its
// middle just over it, as a name tag over the head does.
struct HatLook {
    int middle = 0, top = 0;
    bool labelled = false;
};

std::vector<HatLook> Hats(const Shot& s) {
    std::vector<HatLook> hats;
    if (s.width != 512 || s.height != 448) return hats;
    const auto hat = [&](int x, int y) { return (s.Pixel(x, y) & 0xFFFFFFu) == 0x3C5046u; };
    const auto white = [&](int x, int y) {
        const std::uint32_t c = s.Pixel(x, y);
        return (c & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c >> 16 & 0xFF) > 200;
    };
    std::vector<int> top(512, -1);
    for (int x = 0; x < 512; ++x)
        for (int y = 0; y < 448 && top[x] < 0; ++y)
            if (hat(x, y)) top[x] = y;
    for (int x = 0; x < 512;) {
        if (top[x] < 0) {
            ++x;
            continue;
        }
        const int x0 = x;
        int y0 = top[x];
        while (x < 512 && top[x] >= 0) y0 = std::min(y0, top[x++]);
        if (x - x0 < 12) continue;
        HatLook look;
        look.middle = (x0 + x - 1) / 2;
        look.top = y0;
        int count = 0, left = 512;
        for (int y = std::max(0, y0 - 6); y < std::min(448, y0 + 24); ++y)
            for (int lx = std::max(0, look.middle - 4); lx < std::min(512, look.middle + 60); ++lx)
                if (white(lx, y)) {
                    ++count;
                    left = std::min(left, lx);
                }
        look.labelled = count >= 40 && left - look.middle <= 16;
        hats.push_back(look);
    }
    return hats;
}

// Level 37's squad: its two named mates of the player's side come in with
// the guard, away from his line of fire (the guard's one hit still lands
// as the record tests expect), and the squad pad script's turn left puts
// the crosshair on each mate in turn, the path their name tags take: the
// frames show each name over its mate's head, alone in the view and both
// side by side.
TEST_F(SpCampaignRunTest, TheFirstLevelsTwoSquadMatesComeInAndTheTurnLeftFindsBoth) {
    disc.Write("pad37.txt", SpSquadPadScript());
    const CommandResult r = PlayLevel(37, 560);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* name : kSpMateNames)
        EXPECT_NE(r.out.find("soldier '" + std::string(name) + "': appears for side 1"), std::string::npos) << name;
    EXPECT_NE(r.out.find("player 0: hit by a bullet of 25.0, health 0.750"), std::string::npos) << r.out;
    std::vector<std::string> friends;
    for (std::size_t at = r.out.find("crosshair on entity "); at != std::string::npos;
         at = r.out.find("crosshair on entity ", at + 1)) {
        const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
        if (line.find("(friend)") != std::string::npos && std::find(friends.begin(), friends.end(), line) == friends.end())
            friends.push_back(line);
    }
    EXPECT_EQ(friends.size(), 2u) << r.out;

    int alone = 0, both = 0;
    for (const std::string& path : Shots(disc.HostPath("shots"))) {
        const std::vector<HatLook> hats = Hats(ReadShot(path));
        const auto labelled = std::count_if(hats.begin(), hats.end(), [](const HatLook& h) { return h.labelled; });
        alone += hats.size() == 1 && labelled == 1;
        both += hats.size() == 2 && labelled == 2;
    }
    EXPECT_GE(alone, 10) << "a mate alone in the view with his name over him";
    EXPECT_GE(both, 5) << "both mates with their names";
}

}  // namespace

namespace {

// The HUD's inventory icon (the grenades' red square in its dark frame over
// the ammunition): shown when the icon is redder than its frame and the
// frame darker than the view beside it.
bool InventoryIconShown(const Shot& s) {
    if (s.width != 512 || s.height != 448) return false;
    const auto channels = [&](int x, int y) {
        const std::uint32_t c = s.Pixel(x, y);
        return std::array<int, 3>{static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF)};
    };
    const auto icon = channels(430, 348), frame = channels(415, 342), beside = channels(395, 348);
    return icon[0] - frame[0] > 20 && beside[0] + beside[1] + beside[2] - frame[0] - frame[1] - frame[2] > 60;
}

// Level 38 from a fresh record: the player starts with nothing, and its
// pickup trigger makes a box of grenades through the spawn pools (the
// level's pool trigger is their manager) on the floor ahead of him. The
// pickup pad script walks him over it: he takes it, and from then on the
// HUD shows the inventory's icon, which no frame showed before.
TEST_F(SpCampaignRunTest, TheSecondLevelsGrenadesTakenOnTheWalkShowTheInventoryIcon) {
    disc.Write("pad38.txt", SpPickupPadScript());
    const CommandResult r = PlayLevel(38, 700);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::size_t made = r.out.find(": prints 41\n"), taken = r.out.find("player 0: takes pickup 88 x2\n");
    ASSERT_NE(made, std::string::npos) << "the pickup trigger made its grenades\n" << r.out;
    ASSERT_NE(taken, std::string::npos) << r.out;
    EXPECT_LT(made, taken);
    EXPECT_EQ(r.out.find("memory card:"), std::string::npos) << "no cross: the level goes on\n" << r.out;

    std::vector<bool> shown;
    std::vector<bool> playing;
    for (const std::string& path : Shots(disc.HostPath("shots"))) {
        const Shot s = ReadShot(path);
        shown.push_back(InventoryIconShown(s));
        playing.push_back(SkyMean(s) > 300.0);
    }
    ASSERT_GT(shown.size(), 650u);
    const std::size_t first = std::find(shown.begin(), shown.end(), true) - shown.begin();
    ASSERT_LT(first, shown.size()) << "no inventory icon";
    const std::size_t last = std::find(playing.rbegin(), playing.rend(), true).base() - playing.begin();
    int before = 0;
    for (std::size_t i = 0; i < first; ++i) before += playing[i];
    EXPECT_GT(before, 50) << "frames of play before the take without the icon";
    ASSERT_LT(first + 100, last);
    for (std::size_t i = first + 100; i < last; ++i) EXPECT_TRUE(shown[i]) << "shot " << i;
}

}  // namespace

namespace {

// What the script that printed `mark` printed after it, as numbers.
std::vector<double> PrintedAfter(const std::string& out, int mark) {
    std::vector<double> values;
    const std::string tail = ": prints " + std::to_string(mark) + "\n";
    const std::size_t at = out.find(tail);
    if (at == std::string::npos) return values;
    const std::size_t begin = out.rfind('\n', at) + 1;
    const std::string prefix = out.substr(begin, at - begin) + ": prints ";
    for (std::size_t p = out.find(prefix, at + tail.size()); p != std::string::npos; p = out.find(prefix, p + 1))
        if (p == 0 || out[p - 1] == '\n') values.push_back(std::atof(out.c_str() + p + prefix.size()));
    return values;
}

// Level 38's scene walkers play the level's scene-map walk as they appear:
// both walk on from where they stand; the one whose scene plays at the
// named point 60 to its side is aligned to that point, and two seconds on
// it walks on the point's line, 60 to the side of where it appeared.
TEST_F(SpCampaignRunTest, TheSecondLevelsSceneAtANamedPointWalksOnThePointsLine) {
    disc.Write("pad38.txt", "0 0 -\n");
    const CommandResult r = PlayLevel(38, 600);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<double> unplaced = PrintedAfter(r.out, kSpSceneWalkerPrint);
    const std::vector<double> placed = PrintedAfter(r.out, kSpSceneWalkerPrint + 1);
    ASSERT_EQ(unplaced.size(), 2u) << r.out;
    ASSERT_EQ(placed.size(), 2u) << r.out;
    EXPECT_GT(unplaced[0], 100.0) << "the walk without a place";

    // From its distances to where it appeared and to the point: how far it
    // stands toward the point's line, and along its walk.
    const auto& from = kSpSceneWalkers[1].at;
    const double gap = std::hypot(kSpScenePointAt[0] - from[0], kSpScenePointAt[2] - from[2]);
    ASSERT_GT(gap, 50.0);
    const double toward = (placed[0] * placed[0] - placed[1] * placed[1] + gap * gap) / (2.0 * gap);
    EXPECT_NEAR(toward, gap, 10.0) << "on the named point's line";
    EXPECT_GT(std::sqrt(std::max(0.0, placed[0] * placed[0] - toward * toward)), 100.0) << "and walked along it";
}

}  // namespace
