/*
 * Builds page texts from nested string helpers, and paints one small map picture. Column turns a
 * list of rows into linked buttons and combo boxes, Panel puts the prelude, the frame and a
 * heading ahead of such a body, and Build gives each finished page its file name. The helpers
 * share no state; they only agree on who writes a widget's closing "end". IngamePageTexts keeps
 * the built list, while MapPicture stands apart and makes a new texture and index on each call.
 */
#include "layouttool/ingame_pages.h"

#include <string>

#include "rwwriter/tex_dictionary_writer.h"

namespace layouttool {

namespace {

// The rows and texts below refer to "face" and "plain" by name, so each page text has to begin
// with this block: Panel adds it, and the one page made without Panel adds it by hand.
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
    "fontset plain\n"
    "    normal uifont 220 220 220 255\n"
    "    highlight uifont 255 210 80 255\n"
    "    highlightalt uifont 255 240 160 255\n"
    "    disabled uifont 120 120 120 255\n"
    "    dishighlight uifont 160 140 90 255\n"
    "    pressing uifont 40 40 40 255\n"
    "end\n";

std::string Num(int v) { return std::to_string(v); }
std::string Rect(int l, int t, int r, int b) { return Num(l) + " " + Num(t) + " " + Num(r) + " " + Num(b); }

// A row of a page's column: a text button (its label a key, or a text
// source), or a combo box with its prompt.
struct Row {
    // Also the name that the pad links and a page's default line refer to, so it should be unique
    // within its page.
    const char* name;
    const char* binding;   // the click handler or the option source
    const char* label;     // a text key
    // Chooses the widget RowText writes, and with it the meaning of binding. Button() leaves it at
    // false.
    bool combo = false;
    // Read for text buttons only; a combo's prompt comes from label whatever is set here.
    const char* labelSource = nullptr;  // text buttons: the label's source in place of the key
};

Row Button(const char* name, const char* binding, const char* label) { return {name, binding, label}; }
Row Combo(const char* name, const char* binding, const char* label) { return {name, binding, label, true}; }

// Leaves out the closing "end", because Column still has to add the pad links inside the widget. x
// moves text buttons only: combos stay at 330 to 530, with their prompt at 110 to 320.
std::string RowText(const Row& row, int y, int x) {
    if (row.combo)
        return std::string("combobox ") + row.name + "\n    position " + Rect(330, y, 530, y + 26) +
               "\n    component face\n    font plain\n    source " + row.binding + "\n    cycle_sideways\n    content \"" +
               row.label + "\"\n    promptpos " + Rect(110, y, 320, y + 26) +
               "\n    promptfont plain\n    promptalignleft\n";
    std::string out = std::string("textbutton ") + row.name + "\n    position " + Rect(x, y, x + 240, y + 26) +
                      "\n    component face\n    font plain\n    click " + row.binding + "\n";
    // Only one of the two lines is written. The pause menu's vote row sets labelSource to
    // "votetext", so its "Call Vote" label does not appear in the page.
    out += row.labelSource ? std::string("    source ") + row.labelSource + "\n"
                           : std::string("    content \"") + row.label + "\"\n";
    return out;
}

// The rows from y down, 30 apart, linked up and down in a ring; text
// buttons from x.
std::string Column(const std::vector<Row>& rows, int y, int x = 200) {
    // An empty list gives an empty string, and a single row gets no links. Rows are 26 high, which
    // leaves a gap of 4; nine rows from 100 put the last at 340 to 366, inside the panel's lower
    // edge of 396.
    std::string out;
    const auto n = rows.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += RowText(rows[i], y + 30 * static_cast<int>(i), x);
        if (n > 1) {
            // Adding n before taking one off keeps the unsigned index from wrapping at the first
            // row. With nine rows, row 0 goes up to row 8, and row 8 goes down to row 0.
            out += std::string("    padup ") + rows[(i + n - 1) % n].name + "\n";
            out += std::string("    paddown ") + rows[(i + 1) % n].name + "\n";
        }
        out += "end\n";
    }
    return out;
}

// Closes its own widget, unlike RowText, so the result can be joined directly to other widgets. It
// carries no pad links.
std::string Source(const char* name, const char* source, int l, int t, int r, int b) {
    return std::string("text ") + name + "\n    position " + Rect(l, t, r, b) + "\n    font plain\n    source " +
           source + "\n    aligncentre\nend\n";
}

std::string Heading(const char* key) {
    return std::string("text heading\n    position 120 60 520 88\n    font plain\n    content \"") + key +
           "\"\n    aligncentre\nend\n";
}

// A framed panel over the game, Back on Cancel unless told otherwise.
std::string Panel(const char* heading, const std::string& body, const char* defaultNode,
                  const char* onCancel = "Back") {
    // The page-wide lines go first, then the frame, the heading and the body. The body is appended
    // as it is, so it must consist of widgets that are already closed.
    std::string out = kPrelude;
    // A null onCancel, defaultNode or heading drops its part. Leaving out the last argument is not
    // the same as passing null: it gives the "Back" handler.
    if (onCancel) out += std::string("oncancel ") + onCancel + "\n";
    if (defaultNode) out += std::string("default ") + defaultNode + "\n";
    out += "border frame\n    position 60 40 580 396\n    noinnerborder\nend\n";
    if (heading) out += Heading(heading);
    return out + body;
}

// The focus starts on "no", so pressing at once does not agree. Cancel runs "Back", the panel's
// usual handler, and not "no". The rows lie at 260 and 290, so the text passed in above should end
// before 260.
std::string YesNo(const char* heading, const std::string& above) {
    return Panel(heading, above + Column({Button("yes", "yes", "Yes"), Button("no", "no", "No")}, 260), "no");
}

std::vector<PageText> Build() {
    std::vector<PageText> pages;
    // The buttons take x from 100 to 340, left of the usual column, to leave room for the map and
    // its texts from 370 on.
    pages.push_back({"PauseMenu.layout",
                     Panel("PAUSED",
                           "image map\n    position 396 100 524 196\n    compsource map\nend\n" +
                               Source("mapname", "mapname", 370, 200, 560, 224) +
                               Source("gametype", "gametype", 370, 228, 560, 300) +
                               Source("gametypeinfo", "gametypeinfo", 370, 304, 560, 328) +
                               Column({Button("resume", "resume", "Resume"), Button("weapons", "weapons", "Weapons"),
                                       Button("team", "team", "Team"), Button("host", "host", "Host"),
                                       {"vote", "vote", "Call Vote", false, "votetext"},
                                       Button("settings", "settings", "Settings"), Button("quit", "quit", "Quit"),
                                       Button("kill", "kill", "Kill"), Button("debug", "debug", "Debug")},
                                      100, 100),
                           "resume", "Back")});
    // Made without Panel: two lines of text with no frame, heading, default or cancel handler.
    pages.push_back({"IngameControls.layout", std::string(kPrelude) + Source("left", "LeftText", 20, 406, 420, 432) +
                                                  Source("right", "RightText", 430, 406, 620, 432)});
    // Has no fixed heading, since its title is itself a source. The options' labels are keys, and
    // the second one starts with the focus.
    pages.push_back({"GenericTwoPromptIngameScreen.layout",
                     Panel(nullptr,
                           Source("title", "Title", 100, 70, 540, 98) + Source("prompt", "Prompt", 100, 130, 540, 220) +
                               Column({Button("option1", "Option1", "Yes"), Button("option2", "Option2", "No")}, 260),
                           "option2")});
    pages.push_back({"QuitGame.layout", YesNo("QUIT_GAME", Source("prompt", "Prompt", 100, 130, 540, 220))});
    pages.push_back({"NextRound.layout", YesNo("NEXT_ROUND", "")});
    pages.push_back({"UseNow.layout", YesNo("USE_NOW", "")});
    pages.push_back({"Defect.layout", YesNo("DEFECT", "")});
    // Three file names with the same text; what is being voted on comes through the "VoteText"
    // source.
    for (const char* name : {"CurrentVotePlayer.layout", "CurrentVoteMap.layout", "CurrentVoteGame.layout"})
        pages.push_back({name, YesNo("CURRENT_VOTE", Source("votetext", "VoteText", 100, 130, 540, 220))});
    pages.push_back({"HostOptions.layout",
                     Panel("HOST_OPTIONS",
                           Column({Button("settings", "settings", "Settings"), Button("kick", "kick", "Kick"),
                                   Button("back", "Back", "Back")},
                                  140),
                           "settings")});
    // The focus starts on "accept", the eighth of nine rows, so down leads to "kill" and up to the
    // last combo.
    pages.push_back({"GameSettings.layout",
                     Panel("SETTINGS",
                           Column({Combo("sound", "Sound", "Sound"), Combo("turn", "Turn", "Turn"),
                                   Combo("yaxis", "YAxis", "YAxis"), Combo("controls", "Controls", "Controls"),
                                   Combo("vibration", "vibration", "Vibration"), Combo("volume", "Volume", "Volume"),
                                   Combo("sensitivity", "Sensitivity", "Sensitivity"),
                                   Button("accept", "Accept", "Accept"), Button("kill", "kill", "Kill")},
                                  100),
                           "accept")});
    // Starts on the third row, "timelimit", so the level and the game type are reached by going
    // up.
    pages.push_back({"OnlineSettings.layout",
                     Panel("ONLINE_SETTINGS",
                           Column({Combo("level", "Level", "Level"), Combo("maptype", "MapType", "Game type"),
                                   Combo("timelimit", "TimeLimit", "Time limit"),
                                   Combo("scorelimit", "ScoreLimit", "Score limit"),
                                   Combo("maprotation", "MapRotation", "Map rotation"),
                                   Combo("maxplayers", "MaxPlayers", "Max players"),
                                   Button("advanced", "OpenAdvanced", "Advanced"), Button("save", "Save", "Save"),
                                   Button("savenow", "SaveNow", "Save now")},
                                  100),
                           "timelimit")});
    // Cancel runs the same handler as the "cancel" row, in place of the panel's usual "Back".
    pages.push_back({"OnlineSettingsAdvanced.layout",
                     Panel("ADVANCED",
                           Column({Combo("swapsides", "SwapSides", "Swap sides"),
                                   Combo("teambalancing", "TeamBalancing", "Team balancing"),
                                   Combo("respawntime", "RespawnTime", "Respawn time"),
                                   Combo("friendlyfire", "FriendlyFire", "Friendly fire"),
                                   Button("close", "CloseAdvanced", "OK"), Button("cancel", "CancelAdvanced", "Cancel")},
                                  120),
                           "swapsides", "CancelAdvanced")});
    pages.push_back({"DebugMenu.layout",
                     Panel("DEBUG",
                           Column({Button("kill", "kill", "Kill"), Button("reset", "reset", "Reset"),
                                   Button("round", "round", "End round"), Button("round5", "round5", "End round in 5"),
                                   Button("back", "Back", "Back")},
                                  120),
                           "kill")});
    // Both nulls are needed: the page has no widget to focus, and without the second one Panel
    // would write "oncancel Back".
    pages.push_back({"PleaseInsertController.layout", Panel("PLEASE_INSERT_CONTROLLER", "", nullptr, nullptr)});
    // The single row gets no pad links. Its handler is also the page's cancel handler, so pressing
    // the button and cancelling do the same.
    pages.push_back({"CancelWarningScreen.layout",
                     Panel(nullptr,
                           Source("warning", "Warning", 100, 130, 540, 220) +
                               Column({Button("cancel", "Cancel", "CANCEL_BUTTON")}, 280),
                           "cancel", "Cancel")});
    return pages;
}

}  // namespace

const std::vector<PageText>& IngamePageTexts() {
    // File scope: the page texts, made once.
    static const std::vector<PageText> pages = Build();
    return pages;
}

// suffix only picks the colour of the band and is not added to the name. "_ctf" gives 40 50 220
// (blue), "_destroy" gives 210 200 40 (yellow), and anything else, the empty string included,
// gives 210 50 40 (red). The comparison is exact, so case matters.
AtlasFiles MapPicture(const std::string& name, const std::string& suffix) {
    constexpr int kWidth = 64, kHeight = 32;
    const std::uint8_t band[3] = {static_cast<std::uint8_t>(suffix == "_ctf" ? 40 : 210),
                                  static_cast<std::uint8_t>(suffix == "_destroy" ? 200 : 50),
                                  static_cast<std::uint8_t>(suffix == "_ctf" ? 220 : 40)};
    std::vector<std::uint8_t> px(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            // The band is tested before the wall and so covers the grid line at row 16; it fills
            // rows 12 to 19 across the whole width.
            const bool inBand = y >= 12 && y < 20;
            // Grid lines fall on columns 0, 16, 32 and 48 and on rows 0 and 16.
            const bool wall = x % 16 == 0 || y % 16 == 0;
            p[0] = inBand ? band[0] : wall ? 150 : 70;
            p[1] = inBand ? band[1] : wall ? 140 : 110;
            p[2] = inBand ? band[2] : wall ? 120 : 60;
            p[3] = 255;
        }
    AtlasFiles files;
    // A texel short of the right and bottom edges (half-texel shifts).
    files.images.push_back({"map", 0.0f, 0.0f, 63.0f / kWidth, 31.0f / kHeight});
    rwwriter::TextureDesc t;
    // The caller's name goes to the texture only. The image in the index is "map" for every
    // picture, so one image name serves whichever map is shown.
    t.name = name;
    t.width = kWidth;
    t.height = kHeight;
    t.pixels = px;
    rwwriter::TexDictionaryDesc dict;
    dict.textures.push_back(t);
    files.txd = rwwriter::WriteTexDictionary(dict);
    files.index = WriteIndex(files.images);
    return files;
}

}  // namespace layouttool
