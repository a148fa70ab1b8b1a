// The single-player player leans in the running spgame: level 37 of the
// disc of `disctool sp`, a fresh card and a host record, played with the
// lean's pad script (`disctool sp-pad lean`) and, beside it, with the same
// script holding aim alone. What is checked is what the player sees: the
// tilt of the brick wall's top edge in the frames shot.

#include "frame_shots.h"

#include "disctool/demo_texts.h"
#include "disctool/sp_levels.h"
#include "disctool/startup_files.h"
#include "cardtool/card_folder_tool.h"
#include "hostrecord/host_record_file.h"
#include "support/run_command.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// A pixel of the wall's red bricks, however dark the fade or red the hit
// makes the screen: not the sky, the HUD's texts, the guard's face or the
// grey stone.
bool Brick(std::uint32_t pixel) {
    const int r = pixel & 0xFF, g = pixel >> 8 & 0xFF, b = pixel >> 16 & 0xFF;
    return r >= 6 && r * 10 > g * 22 && r * 10 > b * 22;
}

// A shot under a hit's red flash: its sky, blue otherwise, turns red. The
// hit's kick may roll the view a little in those frames, lean or not.
bool HitFlash(const Shot& s) {
    if (s.width != 512 || s.height != 448) return false;
    const std::uint32_t sky = s.Pixel(256, 20);
    return (sky & 0xFF) > (sky >> 16 & 0xFF);
}

// The slope (rows per column, down to the right) of the wall's top edge
// between the HUD's box at the top left and where the guard comes to
// stand: the first brick of each column from the top, fitted to a line;
// then fitted again without the columns more than 3 rows off the first
// line (a console text over the edge hides its top bricks there). NAN when
// too few columns show the wall.
double WallTopSlope(const Shot& s) {
    if (s.width != 512 || s.height != 448) return NAN;
    std::vector<std::pair<double, double>> edge;
    for (int x = 64; x <= 200; x += 4) {
        for (int y = 0; y < 320; ++y) {
            if (!Brick(s.Pixel(x, y))) continue;
            edge.emplace_back(x, y);
            break;
        }
    }
    const auto fit = [](const std::vector<std::pair<double, double>>& points, double* slope, double* offset) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [x, y] : points) {
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        if (n < 25) return false;
        *slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        *offset = (sy - *slope * sx) / n;
        return true;
    };
    double slope = 0, offset = 0;
    if (!fit(edge, &slope, &offset)) return NAN;
    std::vector<std::pair<double, double>> kept;
    for (const auto& [x, y] : edge)
        if (std::fabs(y - (slope * x + offset)) <= 3.0) kept.emplace_back(x, y);
    return fit(kept, &slope, &offset) ? slope : NAN;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SpLeanRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(WriteStartupFiles(disc.Root(), error)) << error;
        ASSERT_TRUE(WriteDemoTexts(disc.Root(), error)) << error;
        ASSERT_TRUE(WriteSinglePlayerLevels(disc.Root(), error)) << error;
        disc.Write("lean.txt", SpLeanPadScript(true));
        disc.Write("aim.txt", SpLeanPadScript(false));
    }

    // Level 37 played with pad script `pad` into out/NAME: its output, and
    // its shots in out/NAME/shots.
    CommandResult Play(const std::string& name, const std::string& pad) {
        const std::string folder = disc.HostPath("out/" + name);
        const std::string cards = folder + "/cards", record = folder + "/record";
        std::filesystem::create_directories(cards);
        std::filesystem::create_directories(folder + "/shots");
        std::string error;
        if (!CardToolNew(cards, 0, 0, 8000, error)) return {-1, error};
        HostRecordChoice choice;
        choice.level = 37;
        choice.difficulty = 1;
        if (!WriteHostRecord(record, NewHostRecord(choice), nullptr)) return {-1, "no host record"};
        return RunBuiltProgram("spgame", "--disc " + disc.Root() + " --card " + cards + " --host-record " + record +
                                             " --clock virtual --frames 420 --pad " + disc.HostPath(pad) +
                                             " --shots " + folder + "/shots");
    }

    TempDisc disc;
};

// With the grenade out and aim held, left tips the wall's top edge down to
// the right (the view rolls left), right tips it the other way, and once
// aim is let go the view stands upright again and the view is back where
// it was: the last frame is the one the run that held aim alone shows. That run, at the same frames, never
// tilts, and the two runs show the same frames until the lean begins.
TEST_F(SpLeanRunTest, AimAndLeftThenRightRollTheViewEachWayAndLettingGoStandsItUpright) {
    auto aimRun = std::async(std::launch::async, [this] { return Play("aim", "aim.txt"); });
    const CommandResult lean = Play("lean", "lean.txt");
    const CommandResult aim = aimRun.get();
    ASSERT_EQ(lean.status, 0) << lean.out;
    ASSERT_EQ(aim.status, 0) << aim.out;
    EXPECT_EQ(lean.out.find("zoom in"), std::string::npos) << "the grenade does not zoom\n" << lean.out;

    const std::vector<std::string> leanShots = Shots(disc.HostPath("out/lean/shots"));
    const std::vector<std::string> aimShots = Shots(disc.HostPath("out/aim/shots"));
    ASSERT_EQ(leanShots.size(), aimShots.size());
    ASSERT_GT(leanShots.size(), 400u);

    std::vector<double> leanSlopes, aimSlopes;
    std::vector<bool> aimHit;
    std::size_t firstDiffering = leanShots.size();
    for (std::size_t i = 0; i < leanShots.size(); ++i) {
        leanSlopes.push_back(WallTopSlope(ReadShot(leanShots[i])));
        const Shot aimShot = ReadShot(aimShots[i]);
        aimSlopes.push_back(WallTopSlope(aimShot));
        aimHit.push_back(HitFlash(aimShot));
        if (firstDiffering == leanShots.size() && ReadBytes(leanShots[i]) != ReadBytes(aimShots[i])) firstDiffering = i;
    }
    std::string series;
    for (std::size_t i = 0; i < leanSlopes.size(); i += 10)
        series += std::to_string(i) + ": " + std::to_string(leanSlopes[i]) + " / " + std::to_string(aimSlopes[i]) + "\n";

    // The level's frames: those that show the wall.
    std::size_t shown = 0;
    for (std::size_t i = 0; i < aimSlopes.size(); ++i) {
        if (std::isnan(aimSlopes[i])) continue;
        ++shown;
        if (aimHit[i]) continue;
        EXPECT_LT(std::fabs(aimSlopes[i]), 0.03) << "aim alone leans nothing: shot " << i << "\n" << series;
    }
    EXPECT_GT(shown, 300u) << series;

    // The lean left, then the lean right, after the runs part.
    std::size_t mostLeft = 0, mostRight = 0;
    for (std::size_t i = 0; i < leanSlopes.size(); ++i) {
        if (std::isnan(leanSlopes[i])) continue;
        if (std::isnan(leanSlopes[mostLeft]) || leanSlopes[i] > leanSlopes[mostLeft]) mostLeft = i;
        if (std::isnan(leanSlopes[mostRight]) || leanSlopes[i] < leanSlopes[mostRight]) mostRight = i;
    }
    EXPECT_GT(leanSlopes[mostLeft], 0.2) << series;
    EXPECT_LT(leanSlopes[mostRight], -0.2) << series;
    EXPECT_LE(firstDiffering, mostLeft) << series;
    EXPECT_LT(mostLeft, mostRight) << series;
    EXPECT_GT(firstDiffering, 100u) << "the same frames until the lean\n" << series;

    // Upright again at the end, and back where he stood: the last frame
    // that shows the wall is the aim-only run's own.
    std::size_t last = leanShots.size();
    while (last > 0 && std::isnan(leanSlopes[last - 1])) --last;
    ASSERT_GT(last, mostRight + 1) << series;
    --last;
    EXPECT_LT(std::fabs(leanSlopes[last]), 0.03) << "as upright as aim alone: shot " << last << "\n" << series;
    EXPECT_EQ(ReadBytes(leanShots[last]), ReadBytes(aimShots[last])) << "shot " << last << "\n" << series;
}

}  // namespace
