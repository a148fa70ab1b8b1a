/*
 * Assembles page texts by joining strings, and separately paints tile textures. A cPageWriter
 * gathers widgets through chained calls, and its done() turns them into one text; done() has to
 * come last, because the up and down links need the full set of focusable widgets. Small builder
 * functions cover pages that share a shape. BuildIngameChoicePages calls them, or the writer
 * directly, and pairs each text with its file name. IngameChoicePageTexts keeps that list after
 * its first call, while NationPictureFiles paints its pictures anew on each call through Tiles.
 */
#include "layouttool/ingame_choice_pages.h"

#include <algorithm>

#include "layouttool/layout_tool.h"
#include "rwwriter/tex_dictionary_writer.h"

namespace layouttool {

namespace {

// The faces and fonts of every in-game page, and the two pictures an image
// widget shows before its page gives it one.
const char kIngamePrelude[] =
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
    "component picture\n"
    "    normal icon\n"
    "end\n"
    "fontset plain\n"
    "    normal uifont 230 230 230 255\n"
    "    highlight uifont 255 210 80 255\n"
    "    highlightalt uifont 255 240 160 255\n"
    "    disabled uifont 110 110 110 255\n"
    "    dishighlight uifont 150 130 90 255\n"
    "    pressing uifont 30 30 30 255\n"
    "end\n";

// Four edges, not a corner and a size: {60, 32, 580, 56} is 520 wide and 24 high and is written as
// "60 32 580 56". To move a widget, change both edges of an axis, or it is resized.
struct sBox {
    int l, t, r, b;
    std::string text() const {
        return std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " + std::to_string(b);
    }
};

// A page in the making: its widgets in file order; the focusable ones are
// linked up and down in a ring when the page is done.
class cPageWriter {
public:
    // The two names are of different kinds: onCancel is a handler, as in a button's click line,
    // while first is the name of a widget on the page. TeamSelect passes "Back" for the handler
    // although its button is called "back". A null leaves the line out altogether.
    explicit cPageWriter(const char* onCancel = nullptr, const char* first = nullptr) {
        m_head = kIngamePrelude;
        if (onCancel) m_head += std::string("oncancel ") + onCancel + "\n";
        if (first) m_head += std::string("default ") + first + "\n";
    }
    // Like the other widget methods, this stores the text without its closing "end", since done()
    // may still have pad links to put inside the widget. The empty second value keeps the frame
    // out of the ring.
    cPageWriter& frame(sBox box) {
        m_body.push_back({"border frame\n    position " + box.text() + "\n    noinnerborder\n", ""});
        return *this;
    }
    // The key goes between quotes as it is, with no escaping, so it must not hold a quote or a
    // line break itself.
    cPageWriter& label(const char* name, const char* key, sBox box, const char* align = "aligncentre") {
        m_body.push_back({std::string("text ") + name + "\n    position " + box.text() + "\n    font plain\n    content \"" +
                              key + "\"\n    " + align + "\n",
                          ""});
        return *this;
    }
    // Differs from label() in one line: "source" with a binding in place of "content" with a
    // quoted key. Use it where the text is supplied under a name instead of being fixed in the
    // page.
    cPageWriter& source(const char* name, const char* binding, sBox box, const char* align = "aligncentre") {
        m_body.push_back({std::string("text ") + name + "\n    position " + box.text() + "\n    font plain\n    source " +
                              binding + "\n    " + align + "\n",
                          ""});
        return *this;
    }
    // The "picture" component comes from the prelude and must keep its name there; compsource
    // names the binding for the page's own picture.
    cPageWriter& picture(const char* name, const char* binding, sBox box) {
        m_body.push_back({std::string("image ") + name + "\n    position " + box.text() +
                              "\n    component picture\n    compsource " + binding + "\n",
                          ""});
        return *this;
    }
    // A button with a text label, its focus callback optional.
    cPageWriter& button(const char* name, const char* handler, const char* key, sBox box, const char* focus = nullptr) {
        // name identifies the widget for the default line and the pad links, while handler goes on
        // the click line. They may be equal, as in Options, or differ, as with "back" and
        // "WeaponBack".
        std::string text = std::string("textbutton ") + name + "\n    position " + box.text() +
                           "\n    component face\n    font plain\n    click " + handler + "\n    content \"" + key +
                           "\"\n";
        if (focus) text += std::string("    focus ") + focus + "\n";
        // Giving the name as focusName is what puts the button in the ring, at its place in the
        // order of calls.
        m_body.push_back({text, name});
        return *this;
    }
    // box holds the combo itself and promptBox its prompt, which the pages here put to the left on
    // the same rows. A combo joins the ring like a button, and cycle_sideways leaves up and down
    // to the ring's links.
    cPageWriter& combo(const char* name, const char* binding, const char* prompt, sBox box, sBox promptBox) {
        m_body.push_back({std::string("combobox ") + name + "\n    position " + box.text() +
                              "\n    component face\n    font plain\n    source " + binding +
                              "\n    cycle_sideways\n    content \"" + prompt + "\"\n    promptpos " + promptBox.text() +
                              "\n    promptfont plain\n    promptalignleft\n",
                          name});
        return *this;
    }
    // A list of rows; not in the ring (its up and down move its rows).
    cPageWriter& list(const char* name, const char* binding, sBox box, int rows, const char* cancel = nullptr) {
        // The row height is a whole number, rounded down: the scoreboard's 256 over 8 rows gives
        // 32, and the player list's 260 over 8 also gives 32, with 4 left over. rows must not be
        // zero.
        std::string text = std::string("listbox ") + name + "\n    position " + box.text() +
                           "\n    component face\n    compback panel\n    font plain\n    source " + binding +
                           "\n    lineheight " + std::to_string((box.b - box.t) / rows) + "\n";
        // The list carries its own cancel handler besides the page's oncancel line; PlayerList
        // gives "Back" for both.
        if (cancel) text += std::string("    padcancel ") + cancel + "\n";
        m_body.push_back({text, ""});
        return *this;
    }
    // Works in two passes: the first collects the names of the focusable widgets in file order,
    // the second writes each widget, its links and its "end". It changes nothing in the writer and
    // returns a string of its own, so it can end a chain on a temporary writer.
    std::string done() const {
        std::vector<std::string> ring;
        for (const sWidget& w : m_body)
            if (!w.focusName.empty()) ring.push_back(w.focusName);
        std::string out = m_head;
        for (const sWidget& w : m_body) {
            out += w.text;
            // The search goes by name and stops at the first match, so focusable widgets on a page
            // need distinct names; a second one of the same name would get the first one's links.
            // For a widget with no focus name the result is the end of the ring and is not used.
            const auto at = std::find(ring.begin(), ring.end(), w.focusName);
            // A lone focusable widget gets no links, as they could only lead back to itself.
            if (!w.focusName.empty() && ring.size() > 1) {
                const std::size_t i = static_cast<std::size_t>(at - ring.begin());
                // Adding the size before taking one off keeps the unsigned index from wrapping
                // below zero. With three widgets, the first goes up to (0 + 3 - 1) % 3 = 2, the
                // last, and the last goes down to (2 + 1) % 3 = 0.
                out += "    padup " + ring[(i + ring.size() - 1) % ring.size()] + "\n";
                out += "    paddown " + ring[(i + 1) % ring.size()] + "\n";
            }
            out += "end\n";
        }
        return out;
    }

private:
    // One widget waiting for done().
    struct sWidget {
        // Complete but for the pad links and the closing "end".
        std::string text;
        // The widget's name if it takes part in the ring, otherwise empty. Lists leave it empty
        // too, although they handle the pad.
        std::string focusName;
    };
    // The prelude with the oncancel and default lines, fixed by the constructor and written ahead
    // of the widgets.
    std::string m_head;
    std::vector<sWidget> m_body;
};

// The score lists and texts of a scoreboard; a team board adds the second
// flag and the sides' names and totals.
std::string ScoreBoard(bool team) {
    // No cancel handler and no default: nothing added below enters the ring, so a board's text has
    // no pad links. The buttons come from the separate pages that Options builds.
    cPageWriter page;
    page.frame({40, 24, 600, 400})
        .source("header", "HeaderText", {60, 32, 580, 56})
        .picture("leftflag", "LeftFlag", {60, 60, 124, 92})
        .list("leftlist", "leftnames", {60, 120, 310, 376}, 8)
        .list("rightlist", "rightnames", {330, 120, 580, 376}, 8)
        .source("leftroundtotal", "LeftRoundTotal", {60, 96, 310, 118})
        .source("rightroundtotal", "RightRoundTotal", {330, 96, 580, 118})
        .source("abovecentre", "AboveCentreText", {60, 380, 580, 400})
        .source("centre", "CentreText", {60, 404, 580, 428})
        .source("bestplayer", "BestPlayerText", {60, 430, 580, 470});
    // Both kinds share the widgets above; the team board only appends to them, so a change to the
    // common part reaches both.
    if (team) {
        page.picture("rightflag", "RightFlag", {516, 60, 580, 92})
            .source("leftteam", "LeftTeamName", {130, 64, 310, 90}, "alignleft")
            .source("rightteam", "RightTeamName", {330, 64, 510, 90}, "alignright")
            .source("leftroundscore", "LeftRoundScore", {130, 90, 310, 96}, "alignleft")
            .source("rightroundscore", "RightRoundScore", {330, 90, 510, 96}, "alignright");
    }
    return page.done();
}

// Holds bare pointers and owns nothing. The callers pass string literals, and the writer copies
// the characters into its own text.
struct sOption {
    const char* name;  // the node and its handler
    const char* label;
};

// The options strip below a board's lists.
std::string Options(const std::vector<sOption>& buttons, bool hostRound) {
    // The first button is the default, so the list must not be empty: front() on an empty vector
    // is undefined.
    cPageWriter page(nullptr, buttons.front().name);
    // Buttons are 120 wide with a gap of 10. Three of them span 60 to 180, 190 to 310 and 320 to
    // 440.
    int x = 60;
    for (const sOption& b : buttons) {
        page.button(b.name, b.name, b.label, {x, 440, x + 120, 468});
        x += 130;
    }
    // The combo is added after the buttons and so comes last in the ring: with "continue" and
    // "settings", up from "continue" goes to "level". It is drawn higher than the buttons, so ring
    // order and screen order differ here. The countdown text stays out of the ring.
    if (hostRound)
        page.combo("level", "Level", "LEVEL", {420, 404, 580, 432}, {300, 404, 410, 432})
            .source("countdowntext", "countdown", {60, 404, 290, 432}, "alignleft");
    return page.done();
}

// The initial page has no cancel handler and no way back; otherwise "Back" serves both the cancel
// line and the last button. The team buttons also name focus callbacks, separate from their click
// handlers.
std::string TeamSelect(bool initial) {
    cPageWriter page(initial ? nullptr : "Back", "team1");
    page.frame({120, 80, 520, 400})
        .label("heading", "TEAM_SELECT", {140, 96, 500, 124})
        .picture("flagpicture", "flag", {288, 136, 352, 168})
        .button("team1", "team1", "Allies", {200, 190, 440, 218}, "team1focus")
        .button("team2", "team2", "Axis", {200, 226, 440, 254}, "team2focus");
    // Either button takes the same box and the last place in the ring, so the page keeps three
    // linked buttons in both forms.
    if (initial) page.button("auto", "auto", "AUTO_TEAM", {200, 262, 440, 290}, "autofocus");
    else page.button("back", "Back", "Back", {200, 262, 440, 290});
    return page.done();
}

// The two forms differ in the cancel handler, the widget focused first and the Back button. The
// initial form links only "weaponlist" and "select", so up and down both lead from one to the
// other.
std::string WeaponSelect(bool initial) {
    // The spawn's page offers its Select first: the weapon chosen last time stands.
    cPageWriter page(initial ? nullptr : "WeaponBack", initial ? "select" : "weaponlist");
    page.frame({100, 60, 540, 420})
        .label("heading", "WEAPON_SELECT", {120, 72, 520, 100})
        .picture("weaponpicture", "weapon", {256, 108, 384, 172})
        .combo("weaponlist", "weaponselect", "WEAPON", {300, 184, 520, 212}, {120, 184, 290, 212})
        .source("hint", "weaponhint", {120, 220, 520, 330})
        .button("select", "selectweapon", "Select", {200, 340, 440, 368});
    if (!initial) page.button("back", "WeaponBack", "Back", {200, 376, 440, 404});
    return page.done();
}

// A question over a page: its text and two answers.
std::string Confirm(const char* binding, const char* yes, const char* no) {
    // Each answer string serves as widget name, click handler and label key at once, so its case
    // matters: "Yes" and "yes" name different handlers. The second answer is also the cancel
    // handler, and the first has the focus at the start.
    return cPageWriter(no, yes)
        .frame({140, 160, 500, 320})
        .source("question", binding, {160, 176, 480, 250})
        .button(yes, yes, yes, {160, 270, 310, 298})
        .button(no, no, no, {330, 270, 480, 298})
        .done();
}

std::string PlayerList(const char* heading) {
    // No default is given, and with only a list on the page the ring is empty. The list handles
    // up, down and cancel itself.
    return cPageWriter("Back")
        .frame({120, 60, 520, 420})
        .label("heading", heading, {140, 72, 500, 100})
        .list("players", "PlayerList", {140, 110, 500, 370}, 8, "Back")
        .done();
}

std::string OptionVote(const char* heading, const char* binding, const char* prompt) {
    // Starts on the combo, with the ring running choice, confirm, back. Picking an option and
    // confirming it are separate handlers: the binding supplies the options, and "confirm" is the
    // button's click.
    return cPageWriter("Back", "choice")
        .frame({120, 120, 520, 340})
        .label("heading", heading, {140, 132, 500, 160})
        .combo("choice", binding, prompt, {300, 180, 500, 208}, {140, 180, 290, 208})
        .button("confirm", "confirm", "Confirm Vote", {200, 240, 440, 268})
        .button("back", "Back", "Back", {200, 280, 440, 308})
        .done();
}

// The file names are part of the result and their case is not uniform ("TeamSelect.layout" beside
// "weaponselect.layout"), so keep their spelling when editing.
std::vector<PageText> BuildIngameChoicePages() {
    std::vector<PageText> pages;
    const char* const boards[] = {"ScoreBoard", "EndRoundScoreBoard", "EndGameScoreBoard", "KickedScoreBoard",
                                  "QuitScoreBoard", "DisconnectScoreBoard"};
    // Twelve pages from six names. The boards of one kind have identical text and differ only in
    // file name, so a change in ScoreBoard reaches all six.
    for (const char* board : boards) {
        pages.push_back({std::string(board) + "Death.layout", ScoreBoard(false)});
        pages.push_back({std::string(board) + "Team.layout", ScoreBoard(true)});
    }
    pages.push_back({"HostEndRoundOptions.layout", Options({{"continue", "Continue"}, {"settings", "SETTINGS"}}, true)});
    pages.push_back(
        {"ScoreBoardQuitOption.layout", Options({{"continue", "Continue"}, {"wait", "Wait"}, {"quit", "Quit"}}, false)});
    // The next round's settings (the advanced ones on the online settings' advanced page).
    pages.push_back({"EndRoundHostSettings.layout",
                     cPageWriter("Back", "timelimit")
                         .frame({100, 40, 540, 440})
                         .label("heading", "NEXT_ROUND_SETTINGS", {120, 52, 520, 80})
                         .combo("level", "Level", "LEVEL", {330, 92, 530, 120}, {110, 92, 320, 120})
                         .combo("maptype", "MapType", "GAME_TYPE", {330, 128, 530, 156}, {110, 128, 320, 156})
                         .combo("timelimit", "TimeLimit", "TIME_LIMIT", {330, 164, 530, 192}, {110, 164, 320, 192})
                         .combo("scorelimit", "ScoreLimit", "SCORE_LIMIT", {330, 200, 530, 228}, {110, 200, 320, 228})
                         .combo("maprotation", "MapRotation", "MAP_ROTATION", {330, 236, 530, 264},
                                {110, 236, 320, 264})
                         .button("advanced", "OpenAdvanced", "ADVANCED", {200, 290, 440, 318})
                         .button("save", "Save", "Save", {200, 326, 440, 354})
                         .button("back", "Back", "Back", {200, 362, 440, 390})
                         .done()});
    // With a single button there is no ring, and "continue" is both the default and the only thing
    // to press. The next page has the same text under another name.
    pages.push_back({"HostEndGameOptions.layout", Options({{"continue", "Continue"}}, false)});
    pages.push_back({"ScoreBoardContinueOption.layout", Options({{"continue", "Continue"}}, false)});
    pages.push_back({"TeamSelect.layout", TeamSelect(false)});
    pages.push_back({"InitialTeamSelect.layout", TeamSelect(true)});
    pages.push_back({"weaponselect.layout", WeaponSelect(false)});
    pages.push_back({"initialweaponselect.layout", WeaponSelect(true)});
    // No cancel handler is written, so "continue" is the page's one named way on.
    pages.push_back({"ErrorScreen.layout", cPageWriter(nullptr, "continue")
                                               .frame({120, 140, 520, 340})
                                               .label("heading", "NETWORK_ERROR", {140, 152, 500, 180})
                                               .source("reason", "Reason", {140, 190, 500, 280})
                                               .button("continue", "continue", "Continue", {200, 296, 440, 324})
                                               .done()});
    pages.push_back({"VoteOptions.layout", cPageWriter("Back", "player")
                                               .frame({120, 100, 520, 380})
                                               .label("heading", "Call Vote", {140, 112, 500, 140})
                                               .button("player", "player", "VOTE_PLAYER", {200, 160, 440, 188})
                                               .button("map", "map", "VOTE_MAP", {200, 200, 440, 228})
                                               .button("game", "game", "VOTE_GAME_TYPE", {200, 240, 440, 268})
                                               .button("back", "Back", "Back", {200, 300, 440, 328})
                                               .done()});
    pages.push_back({"VotePlayer.layout", PlayerList("VOTE_PLAYER")});
    // These two confirm pages use "Yes" and "No", while VoteConfirm below uses "yes" and "no"; the
    // strings become handler names, so the two spellings are not interchangeable.
    pages.push_back({"VotePlayerConfirm.layout", Confirm("VotePlayerConfirm", "Yes", "No")});
    pages.push_back({"KickPlayer.layout", PlayerList("KICK_PLAYER")});
    pages.push_back({"KickPlayerConfirm.layout", Confirm("KickPlayerConfirm", "Yes", "No")});
    pages.push_back({"VoteMap.layout", OptionVote("VOTE_MAP", "Level", "LEVEL")});
    pages.push_back({"VoteGame.layout", OptionVote("VOTE_GAME_TYPE", "MapType", "GAME_TYPE")});
    pages.push_back({"VoteConfirm.layout", Confirm("VoteText", "yes", "no")});
    // Written out instead of using Confirm, because the question here is a fixed text key and not
    // a binding, and the answers' labels ("OK", "Cancel") differ from their handlers.
    pages.push_back({"WillStartRound.layout", cPageWriter("cancel", "ok")
                                                  .frame({160, 180, 480, 300})
                                                  .label("question", "WILL_START_ROUND", {180, 192, 460, 240})
                                                  .button("ok", "ok", "OK", {180, 256, 310, 284})
                                                  .button("cancel", "cancel", "Cancel", {330, 256, 460, 284})
                                                  .done()});
    return pages;
}

// One texture of coloured tiles, 16 texels a side, named in its index.
PictureFile Tiles(const std::string& name, const std::vector<std::pair<std::string, std::uint32_t>>& tiles) {
    constexpr int kTile = 16;
    // The tiles lie side by side in one row, so four of them make a texture 64 wide and 16 high.
    // An empty list would give a width of zero.
    const int side = kTile * static_cast<int>(tiles.size());
    std::vector<std::uint8_t> px(static_cast<std::size_t>(side) * kTile * 4, 0);
    std::vector<IndexImage> images;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::uint32_t c = tiles[i].second;
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                // A light band across the middle third, so a tile reads as a picture.
                const bool band = y >= kTile / 3 && y < 2 * kTile / 3;
                // Rows run across the whole texture, so y is multiplied by side and not by the
                // tile's width. The first texel of the second tile is number 16 and starts at byte
                // 64.
                std::uint8_t* p = &px[(static_cast<std::size_t>(y) * side + i * kTile + x) * 4];
                // The colour is packed as 0xRRGGBB and each cast keeps the low eight bits:
                // 0xC02030 gives 0xC0, 0x20 and 0x30. The band covers rows 5 to 9, as 16 / 3 is 5
                // and 32 / 3 is 10.
                p[0] = band ? 240 : static_cast<std::uint8_t>(c >> 16);
                p[1] = band ? 240 : static_cast<std::uint8_t>(c >> 8);
                p[2] = band ? 240 : static_cast<std::uint8_t>(c);
                p[3] = 255;
            }
        // The index holds fractions of the texture's width, not texels: the second of four tiles
        // runs from 16 / 64 = 0.25 to 0.5. Each tile takes the full height.
        images.push_back({tiles[i].first, static_cast<float>(i * kTile) / static_cast<float>(side), 0.0f,
                          static_cast<float>((i + 1) * kTile) / static_cast<float>(side), 1.0f});
    }
    rwwriter::TextureDesc t;
    t.name = name;
    t.width = side;
    t.height = kTile;
    t.pixels = px;
    rwwriter::TexDictionaryDesc dict;
    dict.textures.push_back(t);
    return {name, rwwriter::WriteTexDictionary(dict), WriteIndex(images)};
}

}  // namespace

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const std::vector<PageText>& IngameChoicePageTexts() {
    static const std::vector<PageText> pages = BuildIngameChoicePages();
    return pages;
}

// Gives nine files: a flag and a weapon file for each of the four codes, then the blank one. The
// code is appended to the name, as in "w_flagsGB".
std::vector<PictureFile> NationPictureFiles() {
    const struct {
        const char* code;
        std::uint32_t colour;
    } nations[] = {{"GB", 0xC02030}, {"US", 0x2040B0}, {"RU", 0xB01010}, {"DE", 0x505050}};
    std::vector<PictureFile> files;
    for (const auto& n : nations) {
        files.push_back(Tiles(std::string("w_flags") + n.code, {{"score", n.colour}, {"normal", n.colour}}));
        // The exclusive or flips bits within each colour byte, giving four distinct shades of one
        // base: 0xC02030 becomes 0xE00010, 0x806070 and 0xA04050. No carry passes from one byte to
        // the next, as an addition could cause.
        files.push_back(Tiles(std::string("w_weapons") + n.code, {{"weapon1", n.colour},
                                                                  {"weapon2", n.colour ^ 0x202020},
                                                                  {"weapon3", n.colour ^ 0x404040},
                                                                  {"weapon4", n.colour ^ 0x606060}}));
    }
    files.push_back(Tiles("w_blank", {{"normal", 0x808080}}));
    return files;
}

}  // namespace layouttool
