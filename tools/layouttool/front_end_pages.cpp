/*
 * Generates the text of the front-end pages in code. Build assembles them from helpers that return
 * finished sections: Buttons lays out a linked column, Text and Heading add lines of text, and
 * Page puts the shared prelude, the page-wide settings and the border ahead of the body. StandIn
 * is the short form for a heading over buttons. Sections refer to each other by node name, so
 * renaming a node means changing the pad links and defaults that name it.
 */
#include "layouttool/front_end_pages.h"

#include <string>

namespace layouttool {

namespace {

// Starts each page's text, so the sections after it can use the names defined here: buttons and
// lists take face, lists take panel as their back, and texts take the font set plain.
const char kPrelude[] =
    "images uiatlas\n"
    "component face\n"
    "    normal button_normal\n"
    "    highlight button_highlight\n"
    "    highlightalt button_highlightalt\n"
    "    disabled button_disabled\n"
    "    dishighlight button_dishighlight\n"
    "    pressing button_pressing\n"
    "end\n"
    "component panel\n"
    "    normal frame\n"
    "end\n"
    "fontset plain\n"
    "    normal uifont 220 220 220 255\n"
    "    highlight uifont 255 210 80 255\n"
    "    highlightalt uifont 255 240 160 255\n"
    "    disabled uifont 120 120 120 255\n"
    "end\n";

// A column of buttons, each with its label beside it, linked up and down
// in a ring.
struct Button {
    // The pointers are borrowed; the entries below pass string literals. The name is repeated in
    // the neighbours' links and in a page's default, so it must be unique on its page.
    const char* name;     // section and node name
    const char* handler;  // the binding its click calls
    const char* label;    // a text key
};

std::string Buttons(const std::vector<Button>& buttons, int x, int y) {
    std::string out;
    const int n = static_cast<int>(buttons.size());
    for (int i = 0; i < n; ++i) {
        const Button& b = buttons[static_cast<std::size_t>(i)];
        // Rows are 40 apart: with y 160 the tops are 160, 200, 240 and so on.
        const int top = y + 40 * i;
        out += std::string("button ") + b.name + "\n    position " + std::to_string(x) + " " + std::to_string(top) +
               "\n    component face\n    click " + b.handler + "\n";
        // Adding n before the modulo keeps the index from going negative: with three buttons, the
        // first links up to (0 + 3 - 1) % 3 = 2, the last, and the last links down to 0. A lone
        // button gets no links, as they would lead back to itself.
        if (n > 1) {
            out += std::string("    padup ") + buttons[static_cast<std::size_t>((i + n - 1) % n)].name + "\n";
            out += std::string("    paddown ") + buttons[static_cast<std::size_t>((i + 1) % n)].name + "\n";
        }
        out += "end\n";
        // The label is 32 high, which leaves 8 free before the next row. The Label suffix keeps
        // its name apart from the button's.
        out += std::string("text ") + b.name + "Label\n    position " + std::to_string(x + 72) + " " +
               std::to_string(top) + " " + std::to_string(x + 300) + " " + std::to_string(top + 32) +
               "\n    font plain\n    content " + b.label + "\n    alignleft\nend\n";
    }
    return out;
}

std::string Text(const char* name, const char* source, int l, int t, int r, int b) {
    // Takes its words from a named source, while Heading and the button labels give a text key as
    // content. The four numbers are left, top, right and bottom.
    return std::string("text ") + name + "\n    position " + std::to_string(l) + " " + std::to_string(t) + " " +
           std::to_string(r) + " " + std::to_string(b) + "\n    font plain\n    source " + source +
           "\n    aligncentre\nend\n";
}

std::string Heading(const char* key) {
    return std::string("text heading\n    position 120 40 520 72\n    font plain\n    content ") + key +
           "\n    aligncentre\nend\n";
}

// A null argument leaves its line or section out altogether. The heading is a node called heading,
// so a body passed with one should not use that name.
std::string Page(const char* heading, const std::string& body, const char* onCancel, const char* defaultNode) {
    std::string out = kPrelude;
    if (onCancel) out += std::string("oncancel ") + onCancel + "\n";
    if (defaultNode) out += std::string("default ") + defaultNode + "\n";
    out += "border frame\n    position 80 24 560 456\n    noinnerborder\nend\n";
    if (heading) out += Heading(heading);
    return out + body;
}

// Needs at least one button, because the first one becomes the default. Cancel is bound to Back
// whatever the buttons are.
std::string StandIn(const char* heading, const std::vector<Button>& buttons) {
    return Page(heading, Buttons(buttons, 160, 160), "Back", buttons.front().name);
}

std::vector<PageText> Build() {
    // Button columns have to end above the border's bottom edge at 456: the four rows from 296 on
    // the first page put the last label at 416 to 448, so a fifth would not fit.
    std::vector<PageText> pages;
    // No page Back: the list's cancel is its own (Back is a button).
    pages.push_back({"SelectPlayer.layout",
                     Page("NETWORK_LOGON",
                          "listbox SelectPlayer\n    position 120 90 520 250\n    component face\n"
                          "    compback panel\n    font plain\n    source PlayerList\n    lineheight 32\n"
                          "    padcancel selectprofile\n    losefocus selectprofile\nend\n" +
                              Text("logontext", "LogonText", 120, 260, 520, 292) +
                              Buttons({{"logon", "Logon", "Login"},
                                       {"selectprofile", "SelectProfile", "SELECT_PROFILE"},
                                       {"networkconfig", "NetworkConfig", "NETWORK_CONFIG"},
                                       {"back", "Back", "Back"}},
                                      160, 296),
                          nullptr, "logon")});
    pages.push_back({"NetworkError.layout",
                     Page("NETWORK_ERROR", Text("error", "NetworkError", 100, 120, 540, 240) +
                                               Buttons({{"back", "Back", "Back"}}, 260, 300),
                          "Back", "back")});
    // No page cancel here: the way out is the ok button, which calls Acknowledge.
    pages.push_back({"NetworkWarningContext.layout",
                     Page("NETWORK_WARNING", Text("countdown", "Countdown", 100, 160, 540, 192) +
                                                 Buttons({{"ok", "Acknowledge", "OK"}}, 260, 300),
                          nullptr, "ok")});
    // The two buttons sit side by side, so they are written out instead of going through Buttons,
    // which links up and down. Left and right both lead to the other button. The title comes from
    // a source, so no heading is passed.
    pages.push_back({"GenericTwoPromptScreen.layout",
                     Page(nullptr,
                          Text("title", "Title", 100, 40, 540, 72) + Text("prompt", "Prompt", 100, 120, 540, 220) +
                              "button option1\n    position 200 300\n    component face\n    click Option1\n"
                              "    padright option2\n    padleft option2\nend\n"
                              "button option2\n    position 380 300\n    component face\n    click Option2\n"
                              "    padright option1\n    padleft option1\nend\n" +
                              Text("option1text", "Option1Text", 180, 340, 300, 372) +
                              Text("option2text", "Option2Text", 360, 340, 480, 372),
                          "Back", "option1")});
    // The list is the default node. The buttons stand in a row 168 apart (120, 288, 456) and link
    // up to the list. The row is not a ring: left from refresh goes to the list, and back has no
    // right link.
    pages.push_back({"SessionList.layout",
                     Page("SESSION_LIST",
                          "listbox sessions\n    position 100 90 540 314\n    component face\n"
                          "    compback panel\n    font plain\n    source sessionsactive\n    lineheight 28\n"
                          "    padright refresh\nend\n" +
                              Text("sorttext", "SortText", 100, 320, 540, 348) +
                              "button refresh\n    position 120 380\n    component face\n    click Refresh\n"
                              "    padright nextsort\n    padleft sessions\n    padup sessions\nend\n"
                              "button nextsort\n    position 288 380\n    component face\n    click NextSort\n"
                              "    padleft refresh\n    padright back\n    padup sessions\nend\n"
                              "button back\n    position 456 380\n    component face\n    click Back\n"
                              "    padleft nextsort\n    padup sessions\nend\n",
                          "Back", "sessions")});
    pages.push_back({"SearchingForGames.layout",
                     Page(nullptr, Text("searching", "Searching", 100, 200, 540, 232) +
                                       Buttons({{"back", "Back", "Cancel"}}, 260, 300),
                          "Back", "back")});
    pages.push_back({"NoSessionsFound.layout",
                     Page("NO_SESSIONS_FOUND", Buttons({{"create", "Create", "CREATE_SESSION"}, {"back", "Back", "Back"}},
                                                       200, 200),
                          "Back", "create")});
    pages.push_back({"JoinFailed.layout",
                     Page(nullptr, Text("header", "FailHeader", 100, 120, 540, 152) +
                                       Text("reason", "Reason", 100, 170, 540, 240) +
                                       Buttons({{"back", "Back", "Back"}}, 260, 300),
                          "Back", "back")});
    // The stand-ins of the set-up pages.
    pages.push_back({"EULA.layout", StandIn("EULA", {{"accept", "Accept", "Accept"}, {"back", "Back", "Back"}})});
    // The lone button calls Cancel, while the page's own cancel still calls Back.
    pages.push_back({"GameSpy.layout", StandIn("MATCHMAKING_CONNECT", {{"cancel", "Cancel", "Cancel"}})});
    pages.push_back({"PlayerSetup.layout",
                     StandIn("PLAYER_SETUP", {{"playonline", "PlayOnline", "PLAY_ONLINE"}, {"back", "Back", "Back"}})});
    pages.push_back({"PlayOnline.layout", StandIn("PLAY_ONLINE", {{"instantaction", "InstantAction", "INSTANT_ACTION"},
                                                                  {"findsession", "FindSession", "FIND_SESSION"},
                                                                  {"createsession", "CreateSession", "CREATE_SESSION"},
                                                                  {"options", "Options", "OPTIONS"},
                                                                  {"back", "Back", "Back"}})});
    pages.push_back({"FindSession.layout",
                     StandIn("FIND_SESSION", {{"find", "Find", "FIND"}, {"back", "Back", "Back"}})});
    pages.push_back({"CreateSession.layout",
                     StandIn("CREATE_SESSION", {{"create", "Create", "CREATE"}, {"back", "Back", "Back"}})});
    pages.push_back({"InstantAction.layout", StandIn("INSTANT_ACTION", {{"back", "Back", "Back"}})});
    pages.push_back({"InstantActionDetails.layout", StandIn("INSTANT_ACTION", {{"back", "Back", "Back"}})});
    pages.push_back({"Message.layout", StandIn("MESSAGE", {{"back", "Back", "Back"}})});
    pages.push_back({"Options.layout", StandIn("OPTIONS", {{"accept", "Accept", "Accept"}, {"back", "Back", "Back"}})});
    return pages;
}

}  // namespace

const std::vector<PageText>& FrontEndPageTexts() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<PageText> pages = Build();
    return pages;
}

std::string FrontEndPageText(const std::string& name) {
    // Names are compared whole, with the .layout ending and in the same case. An unknown name
    // gives an empty string, which cannot be mistaken for a page, since a page's text starts with
    // the prelude.
    for (const PageText& p : FrontEndPageTexts())
        if (p.name == name) return p.text;
    return std::string();
}

}  // namespace layouttool
