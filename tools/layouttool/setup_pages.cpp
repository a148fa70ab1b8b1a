/*
 * Composes the set-up pages as page text. BuildSetup describes a page as a heading, source-fed
 * texts and a column of Row entries; RowText writes a row's section, Column links and closes it,
 * and SetupPage puts the shared prelude, the cancel handler, the default node and the frame in
 * front. The pages are built once, on the first call of SetupPageTexts, and AllFrontEndPageTexts
 * lets them take the place of front-end pages of the same name.
 */
#include "layouttool/setup_pages.h"

#include <string>

namespace layouttool {

namespace {

// Starts every page built here. The component and font names (face, combo, key, editline, caret,
// plain) are used again in RowText, SourceText and SetupPage, and the image names have to exist in
// the atlas, so a rename must be made in both places.
const char kSetupPrelude[] =
    "images uiatlas\n"
    "component face\n"
    "    normal button_normal\n"
    "    highlight button_highlight\n"
    "    highlightalt button_highlightalt\n"
    "    disabled button_disabled\n"
    "    dishighlight button_dishighlight\n"
    "    pressing button_pressing\n"
    "end\n"
    "component combo\n"
    "    normal combo_normal\n"
    "    highlight combo_highlight\n"
    "    highlightalt combo_highlightalt\n"
    "    disabled combo_disabled\n"
    "    dishighlight combo_dishighlight\n"
    "    pressing combo_pressing\n"
    "end\n"
    "component key\n"
    "    normal key_normal\n"
    "    highlight key_highlight\n"
    "    highlightalt key_highlightalt\n"
    "    disabled key_disabled\n"
    "    dishighlight key_dishighlight\n"
    "    pressing key_pressing\n"
    "end\n"
    "component editline\n"
    "    normal editline\n"
    "end\n"
    "component caret\n"
    "    normal caret\n"
    "end\n"
    "fontset plain\n"
    "    normal uifont 220 220 220 255\n"
    "    highlight uifont 255 210 80 255\n"
    "    highlightalt uifont 255 240 160 255\n"
    "    disabled uifont 120 120 120 255\n"
    "    dishighlight uifont 160 140 90 255\n"
    "    pressing uifont 40 40 40 255\n"
    "end\n";

// A new kind needs its own case in RowText, which otherwise returns an empty text and leaves
// Column adding links and an "end" to nothing.
enum class Kind { Button, Combo, Edit };

// One row of a page's column: a text button, a combo box with its prompt,
// or an edit box with its label text.
struct Row {
    // Entries are filled by position, so the order of the fields matters to the lists below. An
    // edit row must give maxChars and labelNode too: RowText adds labelNode to a string, which a
    // null pointer does not allow.
    Kind kind;
    const char* name;     // section and node name
    const char* binding;  // handler, option source or text source
    const char* label;    // a text key
    int maxChars = 0;     // edit boxes
    const char* labelNode = nullptr;  // edit boxes: the label's node name
};

std::string Num(int v) { return std::to_string(v); }

// The last two numbers are edges, not sizes: a button at y 140 gives "200 140 440 168".
std::string Rect(int l, int t, int r, int b) { return Num(l) + " " + Num(t) + " " + Num(r) + " " + Num(b); }

// Leaves the row's own section open, without its "end", so that Column can still add the pad links
// inside it. Names and bindings go in unquoted and must be single words; labels are quoted, as
// "Try again" needs, but not escaped, so they must not hold a quote or a backslash.
std::string RowText(const Row& row, int y) {
    std::string out;
    switch (row.kind) {
        case Kind::Button:
            out = std::string("textbutton ") + row.name + "\n    position " + Rect(200, y, 440, y + 28) +
                  "\n    component face\n    font plain\n    click " + row.binding + "\n    content \"" + row.label +
                  "\"\n";
            break;
        case Kind::Combo:
            // The prompt is part of the combo box itself and takes the space from 110 to 320, left
            // of the box at 330 to 530.
            out = std::string("combobox ") + row.name + "\n    position " + Rect(330, y, 530, y + 28) +
                  "\n    component combo\n    font plain\n    source " + row.binding +
                  "\n    cycle_sideways\n    content \"" + row.label + "\"\n    promptpos " + Rect(110, y, 320, y + 28) +
                  "\n    promptfont plain\n    promptalignleft\n";
            break;
        case Kind::Edit:
            // An edit box has no prompt line here, so its label is a text section of its own,
            // closed at once and set where a combo box has its prompt. Both kinds therefore line
            // up in one column.
            out = std::string("text ") + row.labelNode + "\n    position " + Rect(110, y, 320, y + 28) +
                  "\n    font plain\n    content \"" + row.label + "\"\n    alignleft\nend\n";
            out += std::string("editbox ") + row.name + "\n    position " + Rect(330, y, 530, y + 28) +
                   "\n    component face\n    font plain\n    caretcomp caret\n    keyboardcomp key\n"
                   "    keyboardeditcomp editline\n    fontkeyboard plain\n    fontkeyboardedit plain\n    maxchars " +
                   Num(row.maxChars) + "\n    source " + row.binding + "\n";
            break;
    }
    return out;
}

// The rows from y down, 36 apart, linked up and down in a ring.
std::string Column(const std::vector<Row>& rows, int y) {
    std::string out;
    const int n = static_cast<int>(rows.size());
    for (int i = 0; i < n; ++i) {
        // Rows are 28 high and 36 apart, which leaves 8 between them: a column from 340 has rows
        // at 340, 376 and 412.
        out += RowText(rows[static_cast<std::size_t>(i)], y + 36 * i);
        // A single row gets no links, as it could only point at itself.
        if (n > 1) {
            // Adding n before the remainder keeps the index from going negative: for the first of
            // three rows (0 + 3 - 1) % 3 is 2, the last row. Links use the row's name, so for an
            // edit row they lead to the box and not to its label.
            out += std::string("    padup ") + rows[static_cast<std::size_t>((i + n - 1) % n)].name + "\n";
            out += std::string("    paddown ") + rows[static_cast<std::size_t>((i + 1) % n)].name + "\n";
        }
        // Closes the section that RowText left open.
        out += "end\n";
    }
    return out;
}

// A text with a source line in place of fixed content, for wording supplied while the page is up.
// The section is complete, so it can stand before or after a column.
std::string SourceText(const char* name, const char* source, int l, int t, int r, int b) {
    return std::string("text ") + name + "\n    position " + Rect(l, t, r, b) + "\n    font plain\n    source " +
           source + "\n    aligncentre\nend\n";
}

// Any of heading, onCancel and defaultNode may be null, which leaves its lines out. The body must
// hold whole sections, since it is added at page level after the frame and the heading.
std::string SetupPage(const char* heading, const std::string& body, const char* onCancel, const char* defaultNode) {
    std::string out = kSetupPrelude;
    if (onCancel) out += std::string("oncancel ") + onCancel + "\n";
    if (defaultNode) out += std::string("default ") + defaultNode + "\n";
    out += "border frame\n    position 80 24 560 456\n    noinnerborder\nend\n";
    // The heading is written without quotes, so it has to be a single word, such as PLAY_ONLINE;
    // with a space it would split into two values.
    if (heading)
        out += std::string("text heading\n    position 120 40 520 72\n    font plain\n    content ") + heading +
               "\n    aligncentre\nend\n";
    return out + body;
}

// Leaves maxChars at 0 and labelNode null, which RowText reads for edit rows only.
Row Button(const char* name, const char* binding, const char* label) { return {Kind::Button, name, binding, label}; }
Row Combo(const char* name, const char* binding, const char* label) { return {Kind::Combo, name, binding, label}; }

// On each page the cancel handler is also the binding of one of its buttons, so cancelling and
// pressing that button call the same handler, and the default is the name of one of its rows. Keep
// both in step when a row is renamed or removed.
std::vector<PageText> BuildSetup() {
    std::vector<PageText> pages;
    // The parts are stacked by hand: the agreement down to 300, the accept text from 306 to 334,
    // then three rows from 340, the last ending at 440 above the frame's lower edge at 456.
    pages.push_back({"EULA.layout",
                     SetupPage("EULA", SourceText("agreement", "Agreement", 100, 80, 540, 300) +
                                           SourceText("accepttext", "AcceptText", 100, 306, 540, 334) +
                                           Column({Button("accept", "Accept", "Accept"),
                                                   Button("prevpage", "PrevPage", "Previous page"),
                                                   Button("back", "Back", "Back")},
                                                  340),
                               "Back", "accept")});
    // Just one row, so Column writes no pad links here.
    pages.push_back({"GameSpy.layout", SetupPage("MATCHMAKING_CONNECT",
                                                 SourceText("status", "Status", 100, 160, 540, 192) +
                                                     Column({Button("back", "Back", "Back")}, 300),
                                                 "Back", "back")});
    pages.push_back({"GameSpyFailed.layout",
                     SetupPage("MATCHMAKING_CONNECT", SourceText("status", "Status", 100, 160, 540, 192) +
                                                          Column({Button("tryagain", "TryAgain", "Try again"),
                                                                  Button("cancel", "Cancel", "Cancel")},
                                                                 280),
                               "Cancel", "tryagain")});
    // The edit row is written out as a full Row because the Button and Combo helpers cannot give a
    // length limit or a label node.
    pages.push_back({"PlayerSetup.layout",
                     SetupPage("PLAYER_SETUP",
                               Column({{Kind::Edit, "playername", "PlayerName", "PLAYER_NAME", 16, "PlayerNameHeader"},
                                       Button("playonline", "PlayOnline", "PLAY_ONLINE"),
                                       Button("back", "Back", "Back")},
                                      140),
                               "Back", "playername")});
    pages.push_back({"PlayOnline.layout",
                     SetupPage("PLAY_ONLINE",
                               Column({Button("instantaction", "InstantAction", "INSTANT_ACTION"),
                                       Button("findsession", "FindSession", "FIND_SESSION"),
                                       Button("createsession", "CreateSession", "CREATE_SESSION"),
                                       Button("options", "Options", "OPTIONS"), Button("back", "Back", "Back")},
                                      140),
                               "Back", "instantaction")});
    pages.push_back({"Message.layout", SetupPage("MESSAGE",
                                                 SourceText("message", "Message", 100, 140, 540, 240) +
                                                     Column({Button("ok", "OK", "OK")}, 300),
                                                 "OK", "ok")});
    // Ten rows need the early start at 84: the last begins at 84 + 9 * 36 = 408 and ends at 436,
    // inside the frame. From 120 it would end at 472, below it. The default is the create button,
    // not the first row.
    pages.push_back({"CreateSession.layout",
                     SetupPage("CREATE_SESSION",
                               Column({{Kind::Edit, "name", "Name", "SESSION_NAME", 23, "nametext"},
                                       Combo("level", "Level", "LEVEL"), Combo("maptype", "MapType", "GAME_TYPE"),
                                       Combo("maxplayers", "MaxPlayers", "MAX_PLAYERS"),
                                       Combo("timelimit", "TimeLimit", "TIME_LIMIT"),
                                       Combo("scorelimit", "ScoreLimit", "SCORE_LIMIT"),
                                       Combo("maprotation", "MapRotation", "MAP_ROTATION"),
                                       Button("openadvanced", "OpenAdvanced", "ADVANCED"),
                                       Button("create", "Create", "CREATE"), Button("back", "Back", "Back")},
                                      84),
                               "Back", "create")});
    // Closing with OK and cancelling have handlers of their own, and the cancel handler is the
    // latter, so backing out does not count as OK.
    pages.push_back({"CreateSessionAdvanced.layout",
                     SetupPage("ADVANCED",
                               Column({Combo("respawntime", "RespawnTime", "RESPAWN_TIME"),
                                       Combo("friendlyfire", "FriendlyFire", "FRIENDLY_FIRE"),
                                       Combo("swapsides", "SwapSides", "SWAP_SIDES"),
                                       Combo("teambalancing", "TeamBalancing", "TEAM_BALANCING"),
                                       Button("closeadvanced", "CloseAdvanced", "OK"),
                                       Button("canceladvanced", "CancelAdvanced", "Cancel")},
                                      120),
                               "CancelAdvanced", "respawntime")});
    // The name box is called findgamename but reads from the source Name, the same binding as on
    // the create page, here with 15 characters instead of 23. Section name and binding are
    // independent of each other.
    pages.push_back({"FindSession.layout",
                     SetupPage("FIND_SESSION",
                               Column({Combo("level", "Level", "LEVEL"), Combo("gametype", "GameType", "GAME_TYPE"),
                                       Combo("maxplayers", "MaxPlayers", "MAX_PLAYERS"),
                                       Combo("minplayers", "MinPlayers", "MIN_PLAYERS"),
                                       Combo("gamesubtype", "GameSubtype", "GAME_SUBTYPE"),
                                       Combo("teambalance", "TeamBalance", "TEAM_BALANCING"),
                                       Combo("friendlyfire", "FriendlyFire", "FRIENDLY_FIRE"),
                                       {Kind::Edit, "findgamename", "Name", "SESSION_NAME", 15, "SessionFilterText"},
                                       Button("find", "Find", "FIND"),
                                       Button("resetsettings", "ResetSettings", "RESET"),
                                       Button("back", "Back", "Back")},
                                      80),
                               "Back", "find")});
    pages.push_back({"InstantAction.layout",
                     SetupPage("INSTANT_ACTION",
                               Column({Button("any", "Any", "Any"), Button("deathmatch", "Deathmatch", "Deathmatch"),
                                       Button("teamdeathmatch", "TeamDeathmatch", "Team Deathmatch"),
                                       Button("capturetheflag", "CaptureTheFlag", "Capture The Flag"),
                                       Button("searchanddestroy", "SearchAndDestroy", "Search And Destroy"),
                                       Button("back", "Back", "Back")},
                                      120),
                               "Back", "any")});
    pages.push_back({"InstantActionDetails.layout",
                     SetupPage("INSTANT_ACTION",
                               SourceText("details", "Details", 100, 90, 540, 200) +
                                   Column({Button("join", "Join", "Join"), Button("next", "Next", "Next"),
                                           Button("back", "Back", "Back")},
                                          240),
                               "Back", "join")});
    // The one page without a heading. Its button is labelled Cancel but is named back and bound to
    // Back, like the back buttons elsewhere.
    pages.push_back({"Searching.layout", SetupPage(nullptr,
                                                   SourceText("searchtext", "SearchText", 100, 200, 540, 232) +
                                                       Column({Button("back", "Back", "Cancel")}, 300),
                                                   "Back", "back")});
    // Nine rows from 96 end at 96 + 8 * 36 + 28 = 412. The default is the accept button near the
    // bottom, so confirming at once accepts the settings.
    pages.push_back({"Options.layout",
                     SetupPage("OPTIONS",
                               Column({Combo("volume", "Volume", "VOLUME"),
                                       Combo("sensitivity", "Sensitivity", "SENSITIVITY"),
                                       Combo("sound", "Sound", "SOUND"), Combo("turn", "Turn", "TURN_SPEED"),
                                       Combo("yaxis", "YAxis", "INVERT_Y"), Combo("controls", "Controls", "CONTROLS"),
                                       Combo("vibration", "vibration", "VIBRATION"),
                                       Button("accept", "Accept", "Accept"), Button("back", "Back", "Back")},
                                      96),
                               "Back", "accept")});
    return pages;
}

}  // namespace

const std::vector<PageText>& SetupPageTexts() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const std::vector<PageText> pages = BuildSetup();
    return pages;
}

// Returns copies: first the front-end pages that have no set-up page of the same name, in their
// order, then all the set-up pages. A replaced page therefore moves to the end, and a set-up page
// with no counterpart is added as well.
std::vector<PageText> AllFrontEndPageTexts() {
    std::vector<PageText> all;
    for (const PageText& page : FrontEndPageTexts()) {
        bool replaced = false;
        // Names are compared exactly, with case and extension, so a set-up page spelled
        // differently would be added beside the front-end page instead of replacing it.
        for (const PageText& setup : SetupPageTexts()) replaced = replaced || setup.name == page.name;
        if (!replaced) all.push_back(page);
    }
    for (const PageText& setup : SetupPageTexts()) all.push_back(setup);
    return all;
}

}  // namespace layouttool
