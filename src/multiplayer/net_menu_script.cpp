/*
 * Turns a text script into calls sorted by frame and plays them on the session, the flow and the
 * vote. Parsing checks each line and gives out its list only when the whole text passes; loading
 * then swaps that list in and rewinds. The step, meant to run once a frame of play, makes the
 * calls that are due and then advances the frame. The lines, the next index and the frame belong
 * together, so loading and clearing reset all three.
 */
#include "multiplayer/net_menu_script.h"

#include "core/host_log.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/rules/net_vote_state.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace {

// File scope: the program's one script and how far play has run it.
std::vector<sNetMenuScriptLine> g_lines;
std::size_t g_next = 0;
std::uint32_t g_frame = 0;

// The argument count sets how many fields a line must have and also picks the wording of the
// refusal.
struct CallName {
    const char* name;
    eNetMenuCall call;
    int arguments;
};
constexpr CallName kCalls[] = {
    {"ConfirmSpawnChoice", eNetMenuCall::ConfirmSpawnChoice, 0},
    {"SetRespawnTeam", eNetMenuCall::SetRespawnTeam, 1},
    {"SetRespawnWeapon", eNetMenuCall::SetRespawnWeapon, 1},
    {"KillLocalPlayer", eNetMenuCall::KillLocalPlayer, 0},
    {"CastVote", eNetMenuCall::CastVote, 1},
    {"CallVote", eNetMenuCall::CallVote, 2},
};

// Indexed by CallName::arguments, so a call with three arguments needs a fourth entry here.
const char* const kArgumentCounts[] = {" takes none", " takes one argument", " takes two arguments"};

// A vote's target by its kind: a map 0..7, a game type, a player other than
// the host.
bool VoteTargetFits(int kind, int target) {
    switch (kind) {
        case 0: return target >= 0 && target <= 7;
        // Game types are single bits, so 3 or 0 is refused.
        case 1: return target == 1 || target == 2 || target == 4 || target == 8 || target == 16;
        case 2: return target >= 1 && target <= 15;
        default: return false;
    }
}

bool ArgumentsFit(const sNetMenuScriptLine& l) {
    const int v = l.argument;
    switch (l.call) {
        case eNetMenuCall::SetRespawnTeam: return v == 1 || v == 2 || v == 4;
        case eNetMenuCall::SetRespawnWeapon: return v >= 0 && v <= 3;
        case eNetMenuCall::CastVote: return v == 0 || v == 1;
        case eNetMenuCall::CallVote: return VoteTargetFits(v, l.argument2);
        default: return true;
    }
}

// The views point into the caller's line, so they must not outlive the text.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        // Trailing blanks leave an empty run at the end of the line, which must not count as a
        // field.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole field must be the number: "12x" stops at the x and fails, as does a value too large
// for T or a minus sign on an unsigned frame.
template <class T>
bool Number(std::string_view s, T* out) {
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, *out);
    return r.ec == std::errc{} && r.ptr == end;
}

void Run(const sNetMenuScriptLine& line) {
    cNetGameSession& session = GetNetGameSession();
    switch (line.call) {
        case eNetMenuCall::ConfirmSpawnChoice:
            HostLog("menu script: ConfirmSpawnChoice\n");
            GetNetGameFlow().advanceSpawnChoice(true);
            break;
        case eNetMenuCall::SetRespawnTeam:
            HostLog("menu script: SetRespawnTeam %d\n", line.argument);
            session.setRespawnTeam(line.argument);
            break;
        case eNetMenuCall::SetRespawnWeapon:
            HostLog("menu script: SetRespawnWeapon %d\n", line.argument);
            session.setRespawnWeapon(line.argument);
            break;
        case eNetMenuCall::KillLocalPlayer:
            HostLog("menu script: KillLocalPlayer\n");
            // Without a local avatar the call is logged and used up with no effect.
            if (cNetLocalAvatar* avatar = session.localAvatar()) avatar->killSelf();
            break;
        case eNetMenuCall::CastVote:
            HostLog("menu script: CastVote %d\n", line.argument);
            // A vote that cannot be cast now is not retried on a later frame.
            if (CanCastVote()) CastVote(line.argument != 0);
            break;
        case eNetMenuCall::CallVote:
            HostLog("menu script: CallVote %d %d\n", line.argument, line.argument2);
            CallVote(line.argument, line.argument2);
            break;
    }
}

}  // namespace

// Lines are gathered in a local list, so a refusal leaves the caller's list as it was. Both output
// pointers may be null.
bool NetMenuScriptParse(std::string_view text, std::vector<sNetMenuScriptLine>* lines, std::string* error) {
    std::vector<sNetMenuScriptLine> out;
    auto refuse = [&](int number, const std::string& why) {
        if (error) *error = "menu script line " + std::to_string(number) + ": " + why;
        return false;
    };
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a newline still counts; at then passes the end and stops the loop.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++number;
        // Measured before the carriage return and the comment come off, so both count towards the
        // limit.
        if (line.size() > kNetMenuScriptMaxLineBytes) return refuse(number, "longer than 255 bytes");
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> f = Fields(line);
        // Blank and comment lines are skipped after the count, so error messages give the line
        // number of the file.
        if (f.empty()) continue;
        sNetMenuScriptLine l;
        if (!Number(f[0], &l.frame)) return refuse(number, "the frame is not a number from 0 to 4294967295");
        if (f.size() < 2) return refuse(number, "no call after the frame");
        const CallName* found = nullptr;
        for (const CallName& c : kCalls)
            if (f[1] == c.name) found = &c;
        if (!found) return refuse(number, "not a call the pages make: " + std::string(f[1]));
        l.call = found->call;
        // Frame and call make two fields, so CallVote needs exactly four. This must precede the
        // reads of f[2] and f[3] below.
        if (f.size() != 2 + static_cast<std::size_t>(found->arguments))
            return refuse(number, std::string(found->name) + kArgumentCounts[found->arguments]);
        const bool read = (found->arguments < 1 || Number(f[2], &l.argument)) &&
                          (found->arguments < 2 || Number(f[3], &l.argument2));
        if (found->arguments > 0 && (!read || !ArgumentsFit(l)))
            return refuse(number, found->arguments > 1
                                      ? "the arguments of " + std::string(found->name) + " are out of their range"
                                      : "the argument of " + std::string(found->name) + " is out of its range");
        // Tested before the push: 1024 calls pass and the next one is refused.
        if (out.size() == kNetMenuScriptMaxLines) return refuse(number, "more than 1024 calls");
        out.push_back(l);
    }
    // An unstable sort could swap two calls of one frame, such as a weapon choice and the
    // confirmation after it.
    std::stable_sort(out.begin(), out.end(),
                     [](const sNetMenuScriptLine& a, const sNetMenuScriptLine& b) { return a.frame < b.frame; });
    if (lines) *lines = std::move(out);
    return true;
}

bool NetMenuScriptLoad(const char* path, std::string* error) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) {
        if (error) *error = std::string("cannot read the menu script ") + (path ? path : "");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<sNetMenuScriptLine> lines;
    // A script that fails to parse leaves the one already loaded in place, at its current
    // position.
    if (!NetMenuScriptParse(text.str(), &lines, error)) return false;
    g_lines = std::move(lines);
    g_next = 0;
    g_frame = 0;
    return true;
}

void NetMenuScriptClear() {
    g_lines.clear();
    g_next = 0;
    g_frame = 0;
}

// The frame advances after the calls, so a line for frame 0 runs on the first step and one for
// frame 30 on the thirty-first.
void NetMenuScriptStep() {
    while (g_next < g_lines.size() && g_lines[g_next].frame <= g_frame) Run(g_lines[g_next++]);
    ++g_frame;
}
