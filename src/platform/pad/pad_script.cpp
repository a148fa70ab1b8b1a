/*
 * Turns the text of a pad script into a list of controller changes and the cue texts they wait
 * for. PadScriptLoad reads the file and hands its text to PadScriptParse, which strips comments
 * and sorts each line into a cue or a change. The first line that does not parse ends the work
 * with a message. Results are built in local lists and passed on only once the whole script is
 * good, so a failure leaves the caller's lists and the running schedule as they were.
 */
#include "platform/pad/pad_script.h"

#include <charconv>
#include <filesystem>
#include <fstream>

namespace {

// The error text in PadScriptLoad spells this limit out as 16 MiB; change the two together.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

struct ButtonName {
    const char* name;
    std::uint16_t bit;
};

// Names must be lower case, since EqualsNoCase folds only the script's side.
constexpr ButtonName kButtons[] = {
    {"start", ePadBitStart}, {"select", ePadBitSelect}, {"triangle", ePadBitTriangle},
    {"cross", ePadBitCross}, {"square", ePadBitSquare}, {"circle", ePadBitCircle},
    {"up", ePadBitUp},       {"down", ePadBitDown},     {"left", ePadBitLeft},
    {"right", ePadBitRight}, {"l1", ePadBitL1},         {"l2", ePadBitL2},
    {"l3", ePadBitL3},       {"r1", ePadBitR1},         {"r2", ePadBitR2},
    {"r3", ePadBitR3},
};

// Only a is folded, and only the letters A to Z, so b must already be lower case.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// A whole token of decimal digits no larger than limit.
bool ParseNumber(std::string_view token, unsigned long limit, unsigned long* out) {
    if (token.empty()) return false;
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // Stopping before the end refuses tokens such as "12x", and ec catches numbers too large for
    // the type. A leading sign is refused as well, which is why ParseLine cuts off the plus
    // itself.
    if (ec != std::errc() || end != token.data() + token.size() || value > limit) return false;
    *out = value;
    return true;
}

// The tokens are views into line and live only as long as its text. A carriage return counts as a
// blank, so files with Windows line ends parse alike.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Blanks at the end of the line leave start at the end, and no empty token is added.
        // ParseLine relies on this when it looks at a token's first character.
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return tokens;
}

// Reads items joined by plus signs, each a name with an optional pressure. "cross:128+l1" presses
// cross at 128 and L1 at the full 255.
bool ParseButtons(std::string_view field, PadDeviceInput* input, std::string* why) {
    if (field == "-") return true;
    std::size_t start = 0;
    // The test is <= so that a trailing plus still yields one more, empty item, which is refused
    // as an unknown button. For "cross" start ends at 6, past the size of 5, and the loop stops.
    while (start <= field.size()) {
        std::size_t end = field.find('+', start);
        if (end == std::string_view::npos) end = field.size();
        std::string_view item = field.substr(start, end - start);
        const std::size_t colon = item.find(':');
        // Kept apart from the pressure text so that "cross:" with nothing after the colon is an
        // error and not full pressure.
        const bool hasPressure = colon != std::string_view::npos;
        const std::string_view name = hasPressure ? item.substr(0, colon) : item;
        const std::string_view pressure = hasPressure ? item.substr(colon + 1) : std::string_view();
        const ButtonName* button = nullptr;
        for (const ButtonName& b : kButtons) {
            if (EqualsNoCase(name, b.name)) button = &b;
        }
        if (!button) {
            *why = "unknown button \"" + std::string(name) + "\"";
            return false;
        }
        unsigned long level = 255;
        if (hasPressure) {
            // Start, select, L3 and R3 may be pressed but not given a level.
            if (PadPressureIndex(button->bit) < 0) {
                *why = "button \"" + std::string(name) + "\" has no pressure";
                return false;
            }
            if (!ParseNumber(pressure, 255, &level)) {
                *why = "pressure of \"" + std::string(name) + "\" must be 0 to 255";
                return false;
            }
        }
        PadDeviceInputPress(input, button->bit, static_cast<std::uint8_t>(level));
        start = end + 1;
    }
    return true;
}

// cue: the index of the last "after" line above, -1 before the first.
bool ParseLine(std::string_view line, int cue, PadDeviceChange* change, std::string* why) {
    // The caller has skipped blank lines, so there is at least one token. On failure change may be
    // half filled and must be thrown away.
    const std::vector<std::string_view> t = Tokens(line);
    unsigned long frame = 0;
    unsigned long port = 0;
    // "+30" counts from the cue above it, "30" from the start of the run.
    const bool relative = t[0].front() == '+';
    if (relative && cue < 0) {
        *why = "frame \"" + std::string(t[0]) + "\" counts from a cue, and no \"after\" line stands above it";
        return false;
    }
    if (!ParseNumber(relative ? t[0].substr(1) : t[0], 0xFFFFFFFFul, &frame)) {
        *why = relative ? "frame \"" + std::string(t[0]) + "\" is not + and a number from 0 to 4294967295"
                        : "frame number \"" + std::string(t[0]) + "\" is not a number from 0 to 4294967295";
        return false;
    }
    // The index ties the change to the nearest "after" line above. A plain frame stays free of
    // cues even below such a line.
    change->cue = relative ? cue : -1;
    if (t.size() < 3) {
        *why = "expected: frame port buttons [lx ly rx ry], or frame port unplugged";
        return false;
    }
    if (!ParseNumber(t[1], kPadDevicePorts - 1, &port)) {
        *why = "port \"" + std::string(t[1]) + "\" must be 0 or 1";
        return false;
    }
    change->frame = static_cast<std::uint32_t>(frame);
    change->port = static_cast<int>(port);
    if (EqualsNoCase(t[2], "unplugged")) {
        if (t.size() != 3) {
            *why = "nothing may follow \"unplugged\"";
            return false;
        }
        change->unplugged = true;
        return true;
    }
    if (!ParseButtons(t[2], &change->input, why)) return false;
    // Without stick bytes the sticks stay at rest, 128 each.
    if (t.size() == 3) return true;
    if (t.size() != 7) {
        *why = "expected four stick bytes (lx ly rx ry) after the buttons, found " +
               std::to_string(t.size() - 3);
        return false;
    }
    // Written left stick first; the pad data holds the right stick first.
    static constexpr int kSlot[4] = {2, 3, 0, 1};
    // "10 20 30 40" puts 10 and 20 into sticks[2] and sticks[3], then 30 and 40 into sticks[0] and
    // sticks[1].
    for (int i = 0; i < 4; ++i) {
        unsigned long value = 0;
        if (!ParseNumber(t[3 + i], 255, &value)) {
            *why = "stick byte \"" + std::string(t[3 + i]) + "\" must be 0 to 255";
            return false;
        }
        change->input.sticks[kSlot[i]] = static_cast<std::uint8_t>(value);
    }
    return true;
}

// "after TEXT": the rest of the line, its outer blanks dropped.
bool CueLine(std::string_view line, std::string_view* text) {
    const std::vector<std::string_view> t = Tokens(line);
    // The word must be in lower case; "After" falls through to ParseLine and fails there as a
    // frame number.
    if (t.empty() || t[0] != "after") return false;
    // The first token is a view into line, so the difference of the pointers is the offset just
    // behind the word. Cutting the line there, instead of joining tokens, keeps the blanks inside
    // the cue as written.
    std::string_view rest = line.substr(static_cast<std::size_t>(t[0].data() + t[0].size() - line.data()));
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.remove_suffix(1);
    *text = rest;
    return true;
}

// The error text in PadScriptParse names this number too.
constexpr std::size_t kMaxCueBytes = 255;

}  // namespace

bool PadScriptParse(std::string_view text, std::vector<PadDeviceChange>* changes, std::string* error,
                    std::vector<std::string>* cues) {
    std::vector<PadDeviceChange> parsed;
    std::vector<std::string> texts;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // A newline at the very end of the text starts no further line.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // This happens before the cue is read, so a cue's text cannot contain a hash sign.
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Blank and comment lines are skipped after being counted, which keeps the numbers in
        // error messages those of the file.
        if (Tokens(line).empty()) continue;
        std::string why;
        if (std::string_view cue; CueLine(line, &cue)) {
            // An "after" line with a bad text sets why, which keeps it from being tried as a
            // change below and overwriting the message.
            if (cue.empty()) why = "\"after\" needs the text to wait for";
            else if (cue.size() > kMaxCueBytes) why = "the text after \"after\" is longer than 255 bytes";
            if (why.empty()) {
                texts.emplace_back(cue);
                continue;
            }
        }
        PadDeviceChange change;
        // The index of the latest cue: -1 while there is none, 1 after the second "after" line.
        if (why.empty() && ParseLine(line, static_cast<int>(texts.size()) - 1, &change, &why)) {
            parsed.push_back(change);
            continue;
        }
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    }
    *changes = std::move(parsed);
    if (cues) *cues = std::move(texts);
    return true;
}

bool PadScriptLoad(const char* path, std::string* error) {
    std::error_code ec;
    // Asked first for a clear message, since some systems let a folder be opened and fail only on
    // reading. With ec given, a missing path does not throw and is reported by the open below.
    if (std::filesystem::is_directory(path, ec)) {
        *error = std::string("pad script ") + path + ": is a folder";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = std::string("pad script ") + path + ": cannot be opened";
        return false;
    }
    std::string text;
    char buffer[65536];
    // The last block is usually short, which makes read fail although bytes arrived; gcount
    // catches them. A file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(file.gcount()));
        // Checked after each block, so an oversized file is given up at most one buffer past the
        // limit.
        if (text.size() > kMaxScriptBytes) {
            *error = std::string("pad script ") + path + ": larger than 16 MiB";
            return false;
        }
    }
    // Reaching the end also sets the fail state, so only bad tells a real read error from a normal
    // end.
    if (file.bad()) {
        *error = std::string("pad script ") + path + ": read failed";
        return false;
    }
    std::vector<PadDeviceChange> changes;
    std::vector<std::string> cues;
    std::string why;
    if (!PadScriptParse(text, &changes, &why, &cues)) {
        *error = std::string("pad script ") + path + " " + why;
        return false;
    }
    PadStandInSetSchedule(std::move(changes), std::move(cues));
    return true;
}
