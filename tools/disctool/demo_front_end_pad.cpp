#include "disctool/demo_front_end_pad.h"

#include "pad_script/pad_script_writer.h"

#include <cstdint>
#include <cstdio>

namespace {

// Presses after the line the script last waited for, each held three
// frames and let go for five, so that every press is a fresh event.
class Walk {
public:
    explicit Walk(PadScriptWriter& pad) : m_pad(pad) {}

    // Waits for a page (or any line) and lets it settle for a few frames.
    Walk& On(const char* line, std::uint32_t settle = 20) {
        m_pad.After(line);
        m_at = settle;
        return *this;
    }
    Walk& Press(const char* button, int times = 1) {
        for (int i = 0; i < times; ++i) {
            m_pad.Later(m_at, 0, button).Later(m_at + 3, 0, "-");
            m_at += 8;
        }
        return *this;
    }
    Walk& Wait(std::uint32_t frames) {
        m_at += frames;
        return *this;
    }

private:
    PadScriptWriter& m_pad;
    std::uint32_t m_at = 0;
};

// Types a name on the on-screen keyboard, which opens on "a" (row 1,
// column 1) holding the profile's name: that is rubbed out with Backspace,
// then Shift for the capital, the rest in lower case, and Done.
// Rows: 0 Done and digits, 1 Shift a..j, 2 Caps Lock k..t, 3 u..z, 4 Symbol,
// Space (columns 1 to 6), Backspace (7 to 10).
void TypeName(Walk& walk, const char* name, bool showLayouts = false) {
    walk.Press("up", 2).Press("right").Press("cross", 16);  // Backspace, row 4
    walk.Press("right").Press("up", 3);                      // Shift, row 1 column 0
    int column = 0, row = 1;
    bool first = true;
    for (const char* c = name; *c; ++c) {
        if (first) walk.Press("cross");  // Shift: the next letter is a capital
        const char letter = static_cast<char>(*c | 0x20);
        const int at = letter - 'a';
        const int wantRow = 1 + at / 10, wantColumn = 1 + at % 10;
        for (; row < wantRow; ++row) walk.Press("down");
        for (; row > wantRow; --row) walk.Press("up");
        for (; column < wantColumn; ++column) walk.Press("right");
        for (; column > wantColumn; --column) walk.Press("left");
        walk.Press("cross");
        first = false;
    }
    if (showLayouts) {
        // Column 0 holds the layout keys: Accent (row 3) and Symbol (row 4),
        // each of whose layouts has Alphabet in its place to come back.
        for (; column > 0; --column) walk.Press("left");
        for (; row < 3; ++row) walk.Press("down");
        walk.Press("cross").Wait(20).Press("cross");
        walk.Press("down").Press("cross").Wait(20).Press("cross");
        row = 4;
    }
    for (; row > 0; --row) walk.Press("up");
    for (; column > 0; --column) walk.Press("left");
    walk.Press("cross");  // Done
}

// Log-on with the card's first configuration, the five agreement screens,
// the matchmaking check (the page moves on by itself two seconds after
// its success), the name typed, Play Online.
void ToTheHub(Walk& walk, const char* name, bool showLayouts = false) {
    walk.On("front end: page 12 SelectPlayer.layout", 40).Press("cross");
    walk.On("front end: page 9 EULA.layout").Press("cross", 5);
    walk.On("front end: page 11 PlayerSetup.layout").Press("cross");  // the name's box opens the keyboard
    walk.Wait(10);
    TypeName(walk, name, showLayouts);
    walk.Wait(10).Press("down").Press("cross");  // Play Online
}

}  // namespace

void AddMatchPlayerFrontEndWalk(PadScriptWriter& pad, bool host, const char* name, int gameType) {
    Walk walk(pad);
    ToTheHub(walk, name);
    if (host) {
        // From Create: up to the game type, right once for each type past
        // deathmatch (1, 2, 4, 8), back down to Create.
        int steps = 0;
        for (int t = gameType; t > 1; t >>= 1) ++steps;
        walk.On("front end: page 6 PlayOnline.layout").Press("down", 2).Press("cross");  // Create Session
        walk.On("front end: page 0 CreateSession.layout").Press("up", 6);
        if (steps > 0) walk.Press("right", steps);
        walk.Press("down", 6).Press("cross");
    } else {
        // Find with the page's filters, then the listed row, selected.
        walk.On("front end: page 6 PlayOnline.layout").Press("down").Press("cross");  // Find Session
        walk.On("front end: page 1 FindSession.layout").Press("cross");
        walk.On("front end: the search listed 1 sessions", 30).Press("cross");
    }
}

namespace {

PadScriptWriter Script(const std::string& road, bool& known) {
    PadScriptWriter pad;
    known = true;
    pad.Comment("the front end's pages, road \"" + road + "\"");
    pad.State(0, 0, "-");
    Walk walk(pad);
    if (road == "host") {
        ToTheHub(walk, "Ann");
        walk.On("front end: page 6 PlayOnline.layout").Press("down", 2).Press("cross");  // Create Session
        // From Create: up to the game type, team deathmatch (its presets
        // take the time limit to 10 minutes); down to Advanced: friendly
        // fire changed, down past swap sides (locked, but it takes the
        // focus) and team balancing to OK; Create.
        walk.On("front end: page 0 CreateSession.layout").Press("up", 6).Press("right");
        walk.Press("down", 5).Press("cross");
        walk.Wait(10).Press("down").Press("right").Press("down", 3).Press("cross");
        walk.Wait(10).Press("down").Press("cross");
    } else if (road == "join") {
        ToTheHub(walk, "Bob");
        walk.On("front end: page 6 PlayOnline.layout").Press("down").Press("cross");  // Find Session
        // From Find: up to max players, back one from Any to 16, down to Find.
        walk.On("front end: page 1 FindSession.layout").Press("up", 6).Press("left").Press("down", 6).Press("cross");
        // The list, its row selected: right to Refresh, right to Next
        // Sort, pressed twice (map, then players), up to the rows again and
        // the row joined.
        walk.On("front end: the search listed", 30).Press("right", 2).Press("cross", 2);
        walk.Wait(10).Press("up").Press("cross");
    } else if (road == "instant") {
        ToTheHub(walk, "Cid");
        walk.On("front end: page 6 PlayOnline.layout").Press("cross");  // Instant Action
        walk.On("front end: page 2 InstantAction.layout").Press("down").Press("cross");  // Deathmatch
        walk.On("front end: instant action details", 30).Press("cross");           // Join
    } else if (road == "tour") {
        // Every set-up page on one console (on the LAN: no service to check,
        // no session to find): the keyboard in four layouts, instant
        // action's search that finds nothing, find session, the options,
        // then a deathmatch created through the advanced page.
        ToTheHub(walk, "Dee", true);
        walk.On("front end: page 6 PlayOnline.layout").Press("cross");               // Instant Action
        walk.On("front end: page 2 InstantAction.layout").Press("down").Press("cross");  // Deathmatch
        walk.On("front end: instant action details: 0 sessions found", 30).Press("down").Press("cross");
        walk.On("front end: page 2 InstantAction.layout").Press("up").Press("cross");    // Back
        walk.On("front end: page 6 PlayOnline.layout").Press("down").Press("cross");     // Find Session
        walk.On("front end: page 1 FindSession.layout", 30).Press("down", 2).Press("cross");  // Back
        walk.On("front end: page 6 PlayOnline.layout").Press("down", 3).Press("cross");  // Options
        walk.On("front end: page 5 Options.layout", 30).Press("down").Press("cross");    // Back
        walk.On("front end: page 6 PlayOnline.layout").Press("down", 2).Press("cross");  // Create Session
        // Up to Advanced, its page shown over the create page, OK, Create.
        walk.On("front end: page 0 CreateSession.layout", 30).Press("up").Press("cross");
        walk.Wait(30).Press("down", 4).Press("cross");
        walk.Wait(20).Press("down").Press("cross");
    } else if (road == "down") {
        walk.On("front end: page 12 SelectPlayer.layout", 40).Press("cross");
        walk.On("front end: page 9 EULA.layout").Press("cross", 5);
        walk.On("front end: the matchmaking check failed", 90).Press("cross");  // Try again
    } else if (road == "leave") {
        walk.On("front end: page 12 SelectPlayer.layout", 40).Press("up").Press("cross");  // Back
    } else if (road == "netconfig") {
        walk.On("front end: page 12 SelectPlayer.layout", 40).Press("down", 2).Press("cross");
        walk.Wait(20).Press("cross");  // Yes
    } else {
        known = false;
    }
    return pad;
}

}  // namespace

std::string DemoFrontEndPadScript(const std::string& road) {
    bool known = false;
    PadScriptWriter pad = Script(road, known);
    return known ? pad.Text() : std::string();
}

bool WriteDemoFrontEndPad(const std::string& road, const std::string& path) {
    bool known = false;
    const PadScriptWriter pad = Script(road, known);
    if (!known) {
        std::fprintf(stderr, "disctool: no front-end road \"%s\" (host, join, instant, tour, down, leave, netconfig)\n",
                     road.c_str());
        return false;
    }
    std::string error;
    if (!pad.Save(path, &error)) {
        std::fprintf(stderr, "disctool: %s\n", error.c_str());
        return false;
    }
    std::printf("disctool: wrote the front end's %s pad script %s\n", road.c_str(), path.c_str());
    return true;
}
