/*
 * Reads the command line into a HostOptions and the list of arguments meant for the console.
 * Options come first: each argument is offered to four group parsers in turn, which share one
 * reader that steps over values and writes the error message. The first argument that is no
 * option, or the one after "--", begins the console's part, and the rest is copied as it stands.
 * Checks that span several options run once all of them are read. The usage text and a query for
 * network options sit beside the parser and must be kept in step with it.
 */
#include "programs/common/host_options.h"

#include "platform/rw/rw_software_renderer.h"
#include "platform/matchmaking/mm_kit.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts a decimal number only when the whole text is used up and the value lies in the range,
// both ends included. On failure out keeps its old value, which lets callers preset a default.
bool ParseNumber(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but never clears it, so an error left by an earlier call would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

// Reads exactly five numbers parted by single commas, as in "1,2,3,90,0". The values go straight
// into out, so a refused text such as "1,2,x" has already changed the first two.
bool ParseViewOption(const std::string& text, float out[5]) {
    const char* p = text.c_str();
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            if (*p != ',') return false;
            ++p;
        }
        // strtof would skip leading blanks by itself, so they are refused here; the same test
        // catches an empty field, as in "1,,3".
        if (*p == '\0' || *p == ',' || std::isspace(static_cast<unsigned char>(*p))) return false;
        errno = 0;
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        // strtof reads "inf" and "nan" without setting errno, so finiteness needs its own test.
        if (end == p || errno || !std::isfinite(v)) return false;
        out[i] = v;
        p = end;
    }
    // Anything left after the fifth number, a sixth one included, refuses the text.
    return *p == '\0';
}

namespace {

// The arguments being read, at the option argv[i], and the message of the
// first one refused.
struct OptionReader {
    int argc;
    const char* const* argv;
    int i;
    // Refers to the caller's string, so a message written here needs no passing back.
    std::string& error;

    // The value after the option, which it steps over.
    bool Value(const char* name, std::string& v) {
        // Only the end of the arguments counts as a missing value: "--log --wav" takes "--wav" as
        // the log's file name.
        if (i + 1 >= argc) {
            error = std::string(name) + " needs a value";
            return false;
        }
        // The index now rests on the value; the loop in ParseLeadingOptions then steps to the next
        // option.
        v = argv[++i];
        return true;
    }

    // Refuses the value v: "WHAT, not 'v'".
    bool Refuse(const std::string& what, const std::string& v) {
        error = what + ", not '" + v + "'";
        // The result is always false, so a caller can return the refusal in one statement.
        return false;
    }

    // A whole number from min to max after the option; otherwise "NAME
    // takes TAKES, not 'v'".
    bool Number(const char* name, long min, long max, const std::string& takes, long& n) {
        std::string v;
        if (!Value(name, v)) return false;
        // n is written only when the number is accepted, so a refused option leaves the caller's
        // variable unset.
        if (!ParseNumber(v, min, max, n)) return Refuse(std::string(name) + " takes " + takes, v);
        return true;
    }
};

// What a group's parser made of an option.
enum class Parsed {
    // Sends the caller on to the next group; kRefused instead means that the error message is
    // already written and the parse must end.
    kNotInGroup,
    kTaken,
    kRefused,
};

// The options that name a file or a folder.
Parsed ParsePathOption(const std::string& a, OptionReader& r, HostOptions& out) {
    static const struct {
        const char* name;
        // A pointer to member ties each name to its field, so another path option needs only a row
        // in the table.
        std::string HostOptions::*path;
    } kPaths[] = {
        {"--disc", &HostOptions::disc},   {"--card", &HostOptions::card},
        {"--pad", &HostOptions::pad},     {"--shots", &HostOptions::shots},
        {"--wav", &HostOptions::wav},     {"--headset-in", &HostOptions::headsetIn},
        {"--headset-out", &HostOptions::headsetOut}, {"--log", &HostOptions::log},
        {"--keys", &HostOptions::keys},
    };
    for (const auto& option : kPaths) {
        // Names must match whole; a form such as "--disc=DIR" belongs to no group and ends up as
        // an unknown option.
        if (a != option.name) continue;
        if (!r.Value(option.name, out.*option.path)) return Parsed::kRefused;
        // Records that the option was there, even when the folder named is the default one.
        if (option.path == &HostOptions::card) out.cardGiven = true;
        return Parsed::kTaken;
    }
    return Parsed::kNotInGroup;
}

// The options of the run: its length, clock, seed, memory and drawing
// threads, and where its camera starts.
Parsed ParseRunOption(const std::string& a, OptionReader& r, HostOptions& out) {
    long n;
    std::string v;
    if (a == "--frames") {
        if (!r.Number("--frames", 0, 100000000, "a whole number of frames", n)) return Parsed::kRefused;
        out.frames = n;
    } else if (a == "--seed") {
        if (!r.Number("--seed", 0, 0xFFFFFFFFL, "a number from 0 to 4294967295", n)) return Parsed::kRefused;
        out.seed = static_cast<std::uint32_t>(n);
        // Kept apart from the value, since a seed of 1 may be given outright or be the default
        // named in the usage text.
        out.seedGiven = true;
    } else if (a == "--heap-mb") {
        // The limits and the message use the same constants, as does the usage text, so changing a
        // constant changes all three.
        if (!r.Number("--heap-mb", kHostHeapMinMegabytes, kHostHeapMaxMegabytes,
                      "a size from " + std::to_string(kHostHeapMinMegabytes) + " to " +
                          std::to_string(kHostHeapMaxMegabytes) + " megabytes",
                      n)) {
            return Parsed::kRefused;
        }
        out.heapMegabytes = static_cast<std::size_t>(n);
    } else if (a == "--render-threads") {
        if (!r.Number("--render-threads", 1, rwSOFTWAREMAXTHREADS,
                      "a count from 1 to " + std::to_string(rwSOFTWAREMAXTHREADS), n)) {
            return Parsed::kRefused;
        }
        out.renderThreads = static_cast<int>(n);
    } else if (a == "--view") {
        if (!r.Value("--view", v)) return Parsed::kRefused;
        if (!ParseViewOption(v, out.view)) {
            r.Refuse("--view takes X,Y,Z,YAW,PITCH (five numbers, angles in degrees)", v);
            return Parsed::kRefused;
        }
        // Set only after all five numbers are read, because a refused text may have filled part of
        // the view.
        out.viewGiven = true;
    } else if (a == "--clock") {
        if (!r.Value("--clock", v)) return Parsed::kRefused;
        // By the usage text a window runs on the real clock unless --clock is given; realClock
        // being false cannot by itself tell "virtual" from no option.
        out.clockGiven = true;
        if (v == "real") {
            out.realClock = true;
        } else if (v == "virtual") {
            out.realClock = false;
        } else {
            r.Refuse("--clock is real or virtual", v);
            return Parsed::kRefused;
        }
    } else {
        return Parsed::kNotInGroup;
    }
    return Parsed::kTaken;
}

// HOST:PORT after the option, into address and port.
bool HostPortValue(const char* name, OptionReader& r, std::uint8_t address[4], std::uint16_t& port) {
    std::string v;
    if (!r.Value(name, v)) return false;
    sUdpAddress parsed;
    if (!MmParseHostPort(v.c_str(), parsed)) {
        return r.Refuse(std::string(name) + " takes HOST:PORT (a dotted address or localhost, a port from 1 to 65535)",
                        v);
    }
    std::memcpy(address, parsed.address, 4);
    port = parsed.port;
    return true;
}

// The network's options: the console's address and port, the matchmaking
// service, and hosting or joining.
Parsed ParseNetworkOption(const std::string& a, OptionReader& r, HostOptions& out) {
    long n;
    std::string v;
    if (a == "--net-port") {
        if (!r.Number("--net-port", 0, 65535, "a UDP port from 0 to 65535", n)) return Parsed::kRefused;
        // 0 is a real choice here, any free port, which is why NetworkHostOptionGiven takes only a
        // negative port as not given.
        out.netPort = n;
    } else if (a == "--net-loss") {
        // The usage text has this share dropped and as large a share held back, so 50 is the most
        // at which the two still fit in 100 percent.
        if (!r.Number("--net-loss", 0, 50, "a percentage from 0 to 50", n)) return Parsed::kRefused;
        out.netLoss = static_cast<int>(n);
    } else if (a == "--net-delay") {
        if (!r.Number("--net-delay", 0, 2000, "milliseconds from 0 to 2000", n)) return Parsed::kRefused;
        out.netDelay = static_cast<int>(n);
    } else if (a == "--net-jitter") {
        if (!r.Number("--net-jitter", 0, 1000, "milliseconds from 0 to 1000", n)) return Parsed::kRefused;
        out.netJitter = static_cast<int>(n);
    } else if (a == "--net-hostile") {
        if (!r.Number("--net-hostile", 0, 100, "a percentage from 0 to 100", n)) return Parsed::kRefused;
        out.netHostile = static_cast<int>(n);
    } else if (a == "--link-down") {
        if (!r.Value("--link-down", v)) return Parsed::kRefused;
        const std::size_t comma = v.find(',');
        long at = 0, frames = -1;
        // "30,60" gives frame 30 and 60 frames. With "30" alone find returns npos, the first
        // substr takes the whole text and frames stays -1. "30," is refused, since an empty text
        // is no number.
        if (!ParseNumber(v.substr(0, comma), 0, 100000000, at) ||
            (comma != std::string::npos && !ParseNumber(v.substr(comma + 1), 1, 100000000, frames))) {
            r.Refuse("--link-down takes a frame and, after a comma, how many frames the cable stays out", v);
            return Parsed::kRefused;
        }
        out.linkDownAt = at;
        out.linkDownFrames = frames;
    } else if (a == "--net-address") {
        if (!r.Value("--net-address", v)) return Parsed::kRefused;
        sUdpAddress parsed;
        // The colon has its own test, so that a value like A.B.C.D:2000 is refused whatever the
        // address parser makes of the port.
        if (!MmParseAddress(v.c_str(), parsed) || v.find(':') != std::string::npos) {
            r.Refuse("--net-address takes a dotted IPv4 address (A.B.C.D)", v);
            return Parsed::kRefused;
        }
        std::memcpy(out.netAddress, parsed.address, 4);
        out.netAddressGiven = true;
    } else if (a == "--mm-service") {
        if (!HostPortValue("--mm-service", r, out.mmServiceAddress, out.mmServicePort)) return Parsed::kRefused;
        out.mmServiceGiven = true;
    } else if (a == "--host") {
        // --host and --join undo each other, so the later one on the command line wins.
        out.join = false;
        out.hostRoad = true;
    } else if (a == "--lan") {
        out.lan = true;
    } else if (a == "--pages") {
        out.pages = true;
    } else if (a == "--join") {
        if (!HostPortValue("--join", r, out.joinAddress, out.joinPort)) return Parsed::kRefused;
        // Set only after the address has parsed; the host choice made by an earlier --host is
        // withdrawn with it.
        out.join = true;
        out.hostRoad = false;
    } else if (a == "--session-size") {
        if (!r.Value("--session-size", v)) return Parsed::kRefused;
        // The range lets 3 through, so it is excluded by hand.
        if (!ParseNumber(v, 1, 4, n) || n == 3) {
            r.Refuse("--session-size is 1, 2 or 4 (up to 4, 8 or 16 players)", v);
            return Parsed::kRefused;
        }
        out.sessionSize = static_cast<int>(n);
    } else if (a == "--game-type") {
        if (!r.Value("--game-type", v)) return Parsed::kRefused;
        // Only the single bits within the range pass; 3, 5, 6 and 7 would combine several types.
        if (!ParseNumber(v, 1, 8, n) || (n != 1 && n != 2 && n != 4 && n != 8)) {
            r.Refuse("--game-type is 1, 2, 4 or 8 (deathmatch, team deathmatch, capture the flag, search and destroy)",
                     v);
            return Parsed::kRefused;
        }
        out.gameType = static_cast<int>(n);
    } else if (a == "--menu-script") {
        if (!r.Value("--menu-script", out.menuScript)) return Parsed::kRefused;
    } else {
        return Parsed::kNotInGroup;
    }
    return Parsed::kTaken;
}

// The window's options, the sound device's and --help (--keys is a path).
Parsed ParseWindowOption(const std::string& a, OptionReader& r, HostOptions& out) {
    static const struct {
        const char* name;
        bool HostOptions::*flag;
    } kFlags[] = {
        {"--help", &HostOptions::help},   {"--window", &HostOptions::window}, {"--fullscreen", &HostOptions::fullscreen},
        {"--audio", &HostOptions::audio}, {"--verbose", &HostOptions::verbose},
        {"--frame-cpu", &HostOptions::frameCpu}, {"--quit-after-pad", &HostOptions::quitAfterPad},
    };
    for (const auto& option : kFlags) {
        if (a != option.name) continue;
        // Flags can only be switched on, so repeating one changes nothing.
        out.*option.flag = true;
        return Parsed::kTaken;
    }
    if (a != "--scale") return Parsed::kNotInGroup;
    long n;
    // The range starts at 1, which leaves 0 free to mean that no scale was given; ParseHostOptions
    // relies on that.
    if (!r.Number("--scale", 1, 16, "a whole multiple of the 512x448 frame from 1 to 16", n)) return Parsed::kRefused;
    out.scale = static_cast<int>(n);
    return Parsed::kTaken;
}

// The host options from argv[1] up to the console's argument or "--";
// returns the index of the first console argument, or -1 with the error.
int ParseLeadingOptions(int argc, const char* const* argv, HostOptions& out, bool& dashes, std::string& error) {
    // No name belongs to two groups, so the order here does not affect the result. A new option
    // must keep to that, or the earlier group would hide the later one.
    static Parsed (*const kGroups[])(const std::string&, OptionReader&, HostOptions&) = {
        ParsePathOption, ParseRunOption, ParseNetworkOption, ParseWindowOption,
    };
    // Starts at 1 because argv[0] is the program's name.
    OptionReader r{argc, argv, 1, error};
    for (; r.i < argc; ++r.i) {
        const std::string a = argv[r.i];
        if (a == "--") {
            // Tells the caller that arguments with a leading '-' are from here on the console's
            // own.
            dashes = true;
            return r.i + 1;
        }
        // An empty argument, a lone "-" or one without a dash starts the console's part. The
        // length test also has to come before a[1] is read below.
        if (a.size() < 2 || a[0] != '-') break;
        if (a[1] != '-') {
            error = "unknown option " + a + " (see --help; a console argument that starts with '-' goes after --)";
            return -1;
        }
        Parsed parsed = Parsed::kNotInGroup;
        for (auto group : kGroups) {
            parsed = group(a, r, out);
            if (parsed != Parsed::kNotInGroup) break;
        }
        // The group has already written a more exact message, which must not be replaced by the
        // one for unknown options.
        if (parsed == Parsed::kRefused) return -1;
        if (parsed == Parsed::kNotInGroup) {
            error = "unknown option " + a + " (see --help)";
            return -1;
        }
    }
    // Equal to argc when there is no console argument, so the caller's copying loop then does
    // nothing.
    return r.i;
}

}  // namespace

// Fills out over whatever it holds: only the console arguments are cleared, and fields without an
// option keep their values. When it returns false, options read before the fault are already
// stored.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error) {
    out.consoleArgs.clear();
    // The program's name takes place 0, as in an ordinary argv, so the console's first argument is
    // at index 1.
    out.consoleArgs.push_back(argc > 0 && argv[0] ? argv[0] : "game");
    bool dashes = false;
    int i = ParseLeadingOptions(argc, argv, out, dashes, error);
    if (i < 0) return false;
    // Tested after all options are read, so "--scale 2 --window" is as good as the other order.
    if (!out.window && (out.scale || out.fullscreen || !out.keys.empty())) {
        // Names just one option when several lack the window: the scale first, then the full
        // screen, then the keys.
        error = std::string(out.scale ? "--scale" : (out.fullscreen ? "--fullscreen" : "--keys")) +
                " goes with --window";
        return false;
    }
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        // Dropping these would run the game without them.
        if (!dashes && out.consoleArgs.size() > 1 && a.size() > 1 && a[0] == '-') {
            error = "the option " + a + " comes after the console's argument '" + out.consoleArgs[1] +
                    "'; host options go before it";
            return false;
        }
        out.consoleArgs.push_back(a);
    }
    return true;
}

// Program name and positional text come from the caller. The defaults are plain words in the text,
// so changing one in HostOptions means changing it here as well.
std::string HostOptionsUsage(const char* program, const char* positional) {
    std::string s = "usage: ";
    s += program;
    s += " [options] ";
    s += positional;
    s += "\n\noptions (before the console's argument):\n"
         "  --disc DIR         folder that stands for the disc (default: .)\n"
         "  --card DIR         folder for the memory cards: DIR/portP-slotS/ is a card (default: card)\n"
         "  --frames N         quit the running game after N frames, as a player's quit would\n"
         "  --pad FILE         replay scripted controller input from FILE\n"
         "  --quit-after-pad   quit the running game once the --pad script has played its last line,\n"
         "                     as a player's quit would (--frames may end it sooner)\n"
         "  --clock real|virtual  real time, or exactly 1/60 s per frame (default: virtual)\n"
         "  --seed N           seed of the random sources (default: 1)\n"
         "  --shots DIR        write every presented frame as a PNG file into DIR\n"
         "  --wav FILE         write the mixed sound (48000 Hz, 16-bit stereo) into FILE\n"
         "  --headset-in FILE  the headset's microphone: a WAV file (16-bit mono 8000 Hz) or a FIFO of raw samples\n"
         "  --headset-out FILE the headset's earphone: a WAV file (16-bit mono 8000 Hz) or an existing FIFO\n"
         "  --log FILE         write diagnostic lines to FILE instead of standard error\n"
         "  --heap-mb N        size of the general heap in megabytes, ";
    s += std::to_string(kHostHeapMinMegabytes) + " to " + std::to_string(kHostHeapMaxMegabytes);
    s += " (default: 256);\n"
         "                     a level whose memory block does not fit does not load\n"
         "  --net-port N       UDP port a hosting console binds, 0: any free one (default: 2000)\n"
         "  --net-loss N       drop N percent (0 to 50) of the datagrams sent and hold as many back\n"
         "                     behind later ones, from the --seed (default: 0)\n"
         "  --net-delay MS     each datagram sent leaves MS (0 to 2000) milliseconds later (default: 0)\n"
         "  --net-jitter MS    and up to MS (0 to 1000) earlier or later than that, from the --seed,\n"
         "                     so that some overtake others (default: 0)\n"
         "  --net-hostile N    a test aid: once in a match, mutate N percent (0 to 100) of the game,\n"
         "                     voice and replication messages sent, from the --seed (default: 0)\n"
         "  --link-down F[,N]  pull the network cable at frame F of the level (its first frame is 0)\n"
         "                     and put it back N frames later (default: never)\n"
         "  --render-threads N draw frames in horizontal bands on N threads of their own, 1 to ";
    s += std::to_string(rwSOFTWAREMAXTHREADS);
    s += "\n"
         "                     (default: 1; the pictures are the same)\n"
         "  --net-address A    address the network interface comes up with (default: 127.0.0.1)\n"
         "  --mm-service H:P   the matchmaking service (default: none; LAN play only)\n"
         "  --host             host a networked game through the front end's pages (without it\n"
         "                     or --join the front end hosts at once)\n"
         "  --join HOST:PORT   join the game hosted at HOST:PORT, found in the session list\n"
         "  --lan              search and host on the LAN (ports from the own --net-port up\n"
         "                     100) in place of the matchmaking service\n"
         "  --pages            the front end's pages wait for the pad (--pad or the window)\n"
         "                     in place of --host's or --join's own steps\n"
         "  --session-size N   1, 2 or 4: a hosted game of up to 4, 8 or 16 players (default: 4)\n"
         "  --game-type N      1, 2, 4 or 8: a hosted game's type: deathmatch, team deathmatch,\n"
         "                     capture the flag, search and destroy (default: 1)\n"
         "  --menu-script FILE the in-game pages' calls by frame of play (docs/formats.md)\n"
         "  --view X,Y,Z,YAW,PITCH  place the level camera there until a player moves it\n"
         "                     (yaw about the vertical, 0 looking along +z; pitch upward; degrees)\n"
         "  --window           show the game in a window, played with the keyboard and mouse or\n"
         "                     a game controller, with sound; the clock is real unless --clock is given\n"
         "  --scale N          the window is N times 512x448 (default: the largest that fits)\n"
         "  --fullscreen       the window fills the screen\n"
         "  --keys FILE        the key map to play with (default: docs/platform.md's table)\n"
         "  --audio            play the sound through the sound device (without a window too)\n"
         "  --verbose          the frame rate and the window's counters in the log once a second\n"
         "  --frame-cpu        the CPU time per frame of play (median, worst) in the log at the end\n"
         "  --help             print this text\n"
         "  --                 ends the options (for a console argument that starts with '-')\n";
    return s;
}

// Returns the name of the first network option found set, in the order of these tests and not of
// the command line, or null. It sees only the stored values, so an option given with its default,
// such as "--net-loss 0", counts as not given.
const char* NetworkHostOptionGiven(const HostOptions& o) {
    // Frame 0 and port 0 can both be asked for, so these two are tested against negative values
    // instead of 0.
    if (o.netPort >= 0) return "--net-port";
    if (o.netLoss != 0) return "--net-loss";
    if (o.netDelay != 0) return "--net-delay";
    if (o.netJitter != 0) return "--net-jitter";
    if (o.netHostile != 0) return "--net-hostile";
    if (o.linkDownAt >= 0) return "--link-down";
    if (o.netAddressGiven) return "--net-address";
    if (o.mmServiceGiven) return "--mm-service";
    if (o.hostRoad) return "--host";
    if (o.join) return "--join";
    if (o.lan) return "--lan";
    // Comparing with a fresh HostOptions keeps the default in one place, the struct itself.
    if (o.sessionSize != HostOptions{}.sessionSize) return "--session-size";
    if (o.gameType != HostOptions{}.gameType) return "--game-type";
    if (!o.headsetIn.empty()) return "--headset-in";
    if (!o.headsetOut.empty()) return "--headset-out";
    return nullptr;
}
