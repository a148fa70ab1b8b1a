/*
 * Turns key map text into bindings, each joining one input to one part of the pad or to quit. A
 * line passes through four steps: SplitWords cuts it into words, ParseSource fills the input half
 * of a binding, ParseTarget fills the output half, and Fits checks the halves against each other,
 * so it has to run last. The first step that fails supplies the reason, and KeyMapParse adds the
 * line number and text to it. KeyMapLoad reads a file, hands its text to KeyMapParse and puts the
 * path before the error.
 */
#include "platform/display/key_map.h"

#include "platform/pad/pad_device.h"

#include <SDL.h>

#include <cctype>
#include <fstream>
#include <sstream>

namespace {

struct NamedButton {
    const char* name;
    std::uint16_t bit;
};

constexpr NamedButton kButtons[] = {
    {"cross", ePadBitCross}, {"circle", ePadBitCircle}, {"square", ePadBitSquare}, {"triangle", ePadBitTriangle},
    {"l1", ePadBitL1},       {"r1", ePadBitR1},         {"l2", ePadBitL2},         {"r2", ePadBitR2},
    {"l3", ePadBitL3},       {"r3", ePadBitR3},         {"start", ePadBitStart},   {"select", ePadBitSelect},
    {"up", ePadBitUp},       {"down", ePadBitDown},     {"left", ePadBitLeft},     {"right", ePadBitRight},
};

// One row fills three fields of a binding at once. Left and up are -1, right and down +1; rows
// that stand for a whole axis or a whole stick carry direction 0.
struct NamedStick {
    const char* name;
    KeyMapTargetKind kind;
    int stickByte;
    int direction;
};

// The two whole sticks at the end carry the number of their X byte, with Y at the next one: lstick
// holds 2 and its Y is 3.
constexpr NamedStick kSticks[] = {
    {"lstick-left", KeyMapTargetKind::StickHalf, 2, -1}, {"lstick-right", KeyMapTargetKind::StickHalf, 2, 1},
    {"lstick-up", KeyMapTargetKind::StickHalf, 3, -1},   {"lstick-down", KeyMapTargetKind::StickHalf, 3, 1},
    {"rstick-left", KeyMapTargetKind::StickHalf, 0, -1}, {"rstick-right", KeyMapTargetKind::StickHalf, 0, 1},
    {"rstick-up", KeyMapTargetKind::StickHalf, 1, -1},   {"rstick-down", KeyMapTargetKind::StickHalf, 1, 1},
    {"lstick-x", KeyMapTargetKind::StickAxis, 2, 0},     {"lstick-y", KeyMapTargetKind::StickAxis, 3, 0},
    {"rstick-x", KeyMapTargetKind::StickAxis, 0, 0},     {"rstick-y", KeyMapTargetKind::StickAxis, 1, 0},
    {"lstick", KeyMapTargetKind::Stick, 2, 0},           {"rstick", KeyMapTargetKind::Stick, 0, 0},
};

// The index is the code stored in the binding and matches SDL's button numbers, left 1 to x2 5.
// The empty entry only fills index 0, so the order must stay as it is.
constexpr const char* kMouseButtons[] = {"", "left", "middle", "right", "x1", "x2"};

// The words of a line: spaces part them, double quotes hold a name with a
// space in it; '#' outside quotes ends the line.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& reason) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The cast matters for names outside ASCII: a negative char passed to isspace is undefined
        // behaviour.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // There is no escape for a quote inside quotes. The word is stored without its quotes,
            // so key "Left Shift" l3 gives three words, and an empty pair gives an empty word.
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                reason = "a quote that is not closed";
                return false;
            }
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            // A bare word also ends at '#', so l3#jump gives l3 and a comment. A name that holds a
            // '#' needs quotes.
            std::size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])) && line[end] != '#') ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// Sets only source and code, and only on success. Apart from SDL's own lookup of key names, the
// words are compared exactly, so 'Key' is not 'key'.
bool ParseSource(const std::string& kind, const std::string& name, KeyMapBinding& b, std::string& reason) {
    if (kind == "key") {
        // A scancode stands for a place on the keyboard, not a letter: 'key W' is the key where a
        // US layout has W, whatever the player's layout prints there.
        const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
        if (code == SDL_SCANCODE_UNKNOWN) {
            reason = "no key is called '" + name + "'";
            return false;
        }
        b.source = KeyMapSource::Key;
        b.code = code;
        return true;
    }
    if (kind == "mouse") {
        if (name == "motion") {
            b.source = KeyMapSource::MouseMotion;
            b.code = 0;
            return true;
        }
        // Starts at 1 so that an empty quoted name cannot match the filler at index 0.
        for (int i = 1; i < static_cast<int>(std::size(kMouseButtons)); ++i) {
            if (name == kMouseButtons[i]) {
                b.source = KeyMapSource::MouseButton;
                b.code = i;
                return true;
            }
        }
        reason = "no mouse button is called '" + name + "' (left, middle, right, x1, x2 or motion)";
        return false;
    }
    if (kind == "pad") {
        // Buttons and axes share the word 'pad', so the name is tried as a button first and then
        // as an axis: leftshoulder is found here, lefttrigger below.
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID) {
            b.source = KeyMapSource::PadButton;
            b.code = button;
            return true;
        }
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
        if (axis != SDL_CONTROLLER_AXIS_INVALID) {
            b.source = KeyMapSource::PadAxis;
            b.code = axis;
            return true;
        }
        reason = "no game controller button or axis is called '" + name + "'";
        return false;
    }
    reason = "an input is 'key NAME', 'mouse NAME' or 'pad NAME', not '" + kind + "'";
    return false;
}

// Fills only the fields its kind uses; the others keep the defaults of KeyMapBinding. For example,
// r1 sets button and leaves stickByte and direction at 0.
bool ParseTarget(const std::string& name, KeyMapBinding& b, std::string& reason) {
    if (name == "quit") {
        b.kind = KeyMapTargetKind::Quit;
        return true;
    }
    for (const NamedButton& n : kButtons) {
        if (name == n.name) {
            b.kind = KeyMapTargetKind::Button;
            b.button = n.bit;
            return true;
        }
    }
    for (const NamedStick& n : kSticks) {
        if (name == n.name) {
            b.kind = n.kind;
            b.stickByte = n.stickByte;
            b.direction = n.direction;
            return true;
        }
    }
    reason = "the pad has no '" + name + "'";
    return false;
}

// Whether the source can drive the target: a whole axis wants an axis, both
// sticks want the mouse's motion, and motion drives nothing else.
bool Fits(const KeyMapBinding& b, std::string& reason) {
    // A controller axis is also let through to a button, one stick direction or quit; the default
    // map relies on this for 'pad righttrigger r1'.
    const bool axisSource = b.source == KeyMapSource::PadAxis;
    const bool motion = b.source == KeyMapSource::MouseMotion;
    if (b.kind == KeyMapTargetKind::Stick && !motion) {
        reason = "a whole stick is driven by the mouse's motion only";
        return false;
    }
    if (motion && b.kind != KeyMapTargetKind::Stick) {
        reason = "the mouse's motion drives a whole stick (lstick or rstick)";
        return false;
    }
    if (b.kind == KeyMapTargetKind::StickAxis && !axisSource) {
        reason = "a stick axis is driven by a controller axis; a key or button drives one direction (e.g. lstick-up)";
        return false;
    }
    return true;
}

}  // namespace

// Has to keep the rules of KeyMapParse like any other map: no input twice, at least one quit, and
// quotes around Left Shift because of its space.
const char* KeyMapDefaultText() {
    return "# The default map: keyboard and mouse, and a game controller.\n"
           "key W             lstick-up\n"
           "key S             lstick-down\n"
           "key A             lstick-left\n"
           "key D             lstick-right\n"
           "mouse motion      rstick\n"
           "key Up            rstick-up\n"
           "key Down          rstick-down\n"
           "key Left          rstick-left\n"
           "key Right         rstick-right\n"
           "mouse left        r1\n"
           "mouse right       l1\n"
           "key Space         triangle\n"
           "key C             circle\n"
           "key R             square\n"
           "key E             cross\n"
           "key Q             l2\n"
           "key F             r2\n"
           "key \"Left Shift\"  l3\n"
           "key V             r3\n"
           "key Escape        start\n"
           "key Tab           select\n"
           "key 1             up\n"
           "key 2             right\n"
           "key 3             down\n"
           "key 4             left\n"
           "key F10           quit\n"
           "pad leftx         lstick-x\n"
           "pad lefty         lstick-y\n"
           "pad rightx        rstick-x\n"
           "pad righty        rstick-y\n"
           "pad righttrigger  r1\n"
           "pad lefttrigger   l1\n"
           "pad rightshoulder r2\n"
           "pad leftshoulder  l2\n"
           "pad a             cross\n"
           "pad b             circle\n"
           "pad x             square\n"
           "pad y             triangle\n"
           "pad leftstick     l3\n"
           "pad rightstick    r3\n"
           "pad start         start\n"
           "pad back          select\n"
           "pad dpup          up\n"
           "pad dpdown        down\n"
           "pad dpleft        left\n"
           "pad dpright       right\n"
           "pad guide         quit\n";
}

// The map is built in a local, so out keeps its old contents when the text is refused. error is
// written only on failure.
bool KeyMapParse(const std::string& text, KeyMap& out, std::string& error) {
    KeyMap map;
    std::vector<int> lineOf;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> words;
    bool quit = false;
    // Counts blank and comment lines too, so the number agrees with what a text editor shows.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the '\r' of a CRLF line end, which would otherwise end up in the middle
        // of the error message.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto refuse = [&](const std::string& reason) {
            error = "line " + std::to_string(number) + ": " + line + ": " + reason;
            return false;
        };
        std::string reason;
        if (!SplitWords(line, words, reason)) return refuse(reason);
        if (words.empty()) continue;
        if (words.size() != 3) return refuse("a binding is an input (key, mouse or pad, and its name) and what it drives");
        KeyMapBinding b;
        // The || stops at the first failure, so reason belongs to that step and Fits never sees a
        // half-filled binding.
        if (!ParseSource(words[0], words[1], b, reason) || !ParseTarget(words[2], b, reason) || !Fits(b, reason))
            return refuse(reason);
        // Codes repeat between sources (SDL numbers both the pad's a button and its leftx axis 0),
        // so both fields are compared. Several inputs may share a target, as key R and pad x do
        // with square. Motion has the one code 0, so it can drive one stick, not both.
        for (std::size_t i = 0; i < map.bindings.size(); ++i) {
            const KeyMapBinding& other = map.bindings[i];
            if (other.source == b.source && other.code == b.code)
                return refuse("this input is mapped already, on line " + std::to_string(lineOf[i]));
        }
        quit = quit || b.kind == KeyMapTargetKind::Quit;
        map.bindings.push_back(b);
        // Grows in step with map.bindings: entry i is the line of binding i, which the duplicate
        // message above looks up.
        lineOf.push_back(number);
    }
    // A text that is empty or holds only comments is refused here, since no line of it failed.
    if (!quit) {
        error = "no input is bound to quit (e.g. 'key F10 quit')";
        return false;
    }
    out = std::move(map);
    return true;
}

bool KeyMapLoad(const std::string& path, KeyMap& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the key map " + path;
        return false;
    }
    std::stringstream ss;
    // An empty file inserts nothing and sets ss's fail bit, but str() still gives an empty string,
    // which KeyMapParse then refuses for want of a quit binding.
    ss << in.rdbuf();
    if (!KeyMapParse(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}
