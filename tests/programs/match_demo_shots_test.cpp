// The in-game pages in the frames of a two-console match: the rounds
// through the pages (the host's scoreboard, pause menu and settings, both
// consoles' end-of-round boards), each console writing its frames with
// --shots. The shots' folder says which frame each log line came in
// (log-frames.txt); every frame in which the log has a page open shows a
// page's light frame around the middle of the picture, and the frames of
// play with none open show no such frame.

#include "match_demo_run.h"

#include "support/temp_disc.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A picture's brightness, pixel by pixel.
struct Picture {
    int w = 0, h = 0;
    std::vector<int> light;
    int At(int x, int y) const { return light[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x]; }
};

Picture ReadPicture(const std::string& path) {
    Picture p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return p;
    p.w = static_cast<int>(image.width);
    p.h = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) p.light.push_back((rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3);
    return p;
}

// A page's outline: the pages draw a light frame round their darkened
// panel, so near each edge of the picture a line runs across (or down)
// most of it that is clearly lighter than the panel just inside. The
// outline is drawn see-through, so it is found by that step, not by a
// colour; the game's horizon or a wall's edge may give one such line, but
// not four in a box.
bool ShowsAPage(const Picture& p) {
    if (p.w < 256 || p.h < 256) return false;
    constexpr int kInside = 4, kStep = 25;
    auto across = [&](int y, int dy) {
        int n = 0;
        for (int x = p.w / 8; x < p.w * 7 / 8; ++x) n += p.At(x, y) - p.At(x, y + dy) >= kStep;
        return n * 10 >= (p.w * 6 / 8) * 9;
    };
    auto down = [&](int x, int dx) {
        int n = 0;
        for (int y = p.h / 7; y < p.h * 6 / 7; ++y) n += p.At(x, y) - p.At(x + dx, y) >= kStep;
        return n * 10 >= (p.h * 5 / 7) * 9;
    };
    auto any = [](int from, int to, auto&& line) {
        for (int i = from; i < to; ++i)
            if (line(i)) return true;
        return false;
    };
    return any(0, p.h / 4, [&](int y) { return across(y, kInside); }) &&
           any(p.h * 3 / 4, p.h - kInside, [&](int y) { return across(y + kInside, -kInside); }) &&
           any(0, p.w / 5, [&](int x) { return down(x, kInside); }) &&
           any(p.w * 4 / 5, p.w - kInside, [&](int x) { return down(x + kInside, -kInside); });
}

// What the log says of a frame: a page open, none (in play), or neither
// (the front end, a level starting, a fade, or close to a change).
enum class Expect { kPage, kNone, kEither };
constexpr int kPausePage = 10;

struct FrameLog {
    std::vector<Expect> frames;  // by frame number, from 1
    std::vector<int> pages;      // the open page's overlay, kPausePage for the pause menu
};

bool StartsWith(const std::string& t, const char* head) { return t.rfind(head, 0) == 0; }
bool EndsWith(const std::string& t, const std::string& tail) {
    return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads DIR/log-frames.txt: "frame_NNNNN.png LINE". The pages are the pause
// menu and the boards (overlays 0 to 2); the choice pages and the warning
// are drawn otherwise and count as either. Play starts with the first
// weapon taken and ends with the end of the game. A few frames either side
// of a change count as either, and so do the boards' fade in (they open
// after a fade out), the fade out a board's end or a leave starts, and the
// held frames of a level starting again after a board.
FrameLog ReadFrameLog(const std::string& dir, int frames) {
    FrameLog out;
    out.frames.assign(static_cast<std::size_t>(frames) + 1, Expect::kEither);
    out.pages.assign(static_cast<std::size_t>(frames) + 1, -1);
    std::ifstream in(dir + "/log-frames.txt");
    bool pause = false, playing = false, ended = false, fading = false;
    int overlay = -1;  // the open overlay
    int changed = -1000, settled = 0, at = 1;
    auto fill = [&](int to) {
        for (; at < to && at <= frames; ++at) {
            const bool page = pause || (overlay >= 0 && overlay <= 2);
            const bool other = !pause && overlay > 2;
            if (other || !playing || ended || fading || at < settled || (!page && at - changed < 30)) continue;
            out.frames[static_cast<std::size_t>(at)] = page ? Expect::kPage : Expect::kNone;
            if (page) out.pages[static_cast<std::size_t>(at)] = pause ? kPausePage : overlay;
        }
    };
    for (std::string line; std::getline(in, line);) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos || !StartsWith(line, "frame_")) continue;
        const int frame = std::atoi(line.c_str() + 6);
        const std::string t = line.substr(space + 1);
        const bool opens = t == "menus: the pause page opens" || (StartsWith(t, "menus: overlay ") && EndsWith(t, " opens"));
        const bool closes =
            t == "menus: the pause page closes" || (StartsWith(t, "menus: overlay ") && EndsWith(t, " closes"));
        // The weapon taken, on the page or by the menu script.
        const bool chosen = EndsWith(t, "ConfirmSpawnChoice");
        const bool fades = t == "menus: SetEndScoresAcknowledged" || t == "menus: LeaveNetGame";
        if (!opens && !closes && !chosen && !fades) continue;
        // A page opened in a frame draws from the next one on.
        fill(frame + 1);
        for (int f = std::max(1, frame - 3); f <= std::min(frames, frame + 3); ++f)
            out.frames[static_cast<std::size_t>(f)] = Expect::kEither;
        changed = frame;
        settled = frame + 4;
        playing = playing || chosen;
        fading = fades || (fading && !opens && !closes);
        if (t == "menus: the pause page opens") pause = true;
        if (t == "menus: the pause page closes") pause = false;
        if (StartsWith(t, "menus: overlay ")) {
            const int slot = std::atoi(t.c_str() + 15);
            overlay = opens ? slot : -1;
            if (opens && (slot == 1 || slot == 2)) settled = frame + 35;
            ended = ended || (opens && slot == 2);
        }
    }
    fill(frames + 1);
    return out;
}

int CountFrames(const std::string& dir) {
    int n = 0;
    for (char name[32];; ++n) {
        std::snprintf(name, sizeof name, "/frame_%05d.png", n + 1);
        if (!std::ifstream(dir + name)) return n;
    }
}

}  // namespace

TEST(MatchDemoShots, TheFramesInWhichTheLogHasAPageOpenShowItAndThoseOfPlayShowNone) {
    TempDisc shots;
    auto folder = [&](int console) { return shots.HostPath("console-" + std::to_string(console)); };
    const MatchLogs logs = PlayMatch(1, 2400, BuildDemoRoundScripts,
                                     [&](int console) { return "--shots " + folder(console); });
    ASSERT_FALSE(logs.host.empty());
    // The pages each console must show in its frames: the host's
    // scoreboard (overlay 0), pause menu and end-of-round board (overlay 1);
    // the joiner's end-of-round board.
    const std::vector<std::vector<int>> pages = {{0, kPausePage, 1}, {1}};
    for (int console = 0; console < 2; ++console) {
        SCOPED_TRACE("console " + std::to_string(console));
        const std::string dir = folder(console);
        const int frames = CountFrames(dir);
        ASSERT_GT(frames, 600);
        const FrameLog log = ReadFrameLog(dir, frames);
        int withPage = 0, without = 0, wrong = 0;
        std::map<int, int> seen;  // frames showing each page
        std::ostringstream where;
        // Every fourth frame: enough to cover each page for many frames.
        for (int f = 1; f <= frames; f += 4) {
            const Expect e = log.frames[static_cast<std::size_t>(f)];
            if (e == Expect::kEither) continue;
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%05d.png", f);
            const bool page = ShowsAPage(ReadPicture(dir + name));
            (e == Expect::kPage ? withPage : without) += 1;
            if (page && e == Expect::kPage) ++seen[log.pages[static_cast<std::size_t>(f)]];
            if (page != (e == Expect::kPage)) {
                if (++wrong <= 10) where << " " << f << (page ? " shows a page" : " shows none");
            }
        }
        for (int page : pages[static_cast<std::size_t>(console)])
            EXPECT_GE(seen[page], 5) << "frames showing page " << page << " (" << kPausePage << ": the pause menu)";
        EXPECT_GT(withPage, 30) << "frames with a page open";
        EXPECT_GT(without, 30) << "frames of play without one";
        EXPECT_EQ(wrong, 0) << "frames unlike the log:" << where.str();
    }
}
