#include "programs/common/host_options.h"

#include "platform/rw/rw_software_renderer.h"
#include "platform/matchmaking/mm_kit.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool ParseNumber(const std::string& text, long min, long max, long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

bool ParseViewOption(const std::string& text, float out[5]) {
    const char* p = text.c_str();
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            if (*p != ',') return false;
            ++p;
        }
        if (*p == '\0' || *p == ',' || std::isspace(static_cast<unsigned char>(*p))) return false;
        errno = 0;
        char* end = nullptr;
        const float v = std::strtof(p, &end);
        if (end == p || errno || !std::isfinite(v)) return false;
        out[i] = v;
        p = end;
    }
    return *p == '\0';
}

bool ParseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error) {
    out.consoleArgs.clear();
    out.consoleArgs.push_back(argc > 0 && argv[0] ? argv[0] : "game");
    int i = 1;
    bool dashes = false;
    auto value = [&](const char* name, std::string& v) -> bool {
        if (i + 1 >= argc) {
            error = std::string(name) + " needs a value";
            return false;
        }
        v = argv[++i];
        return true;
    };
    for (; i < argc; ++i) {
        std::string a = argv[i];
        std::string v;
        if (a == "--") {
            ++i;
            dashes = true;
            break;
        }
        if (a.size() < 2 || a[0] != '-') break;
        if (a[1] != '-') {
            error = "unknown option " + a + " (see --help; a console argument that starts with '-' goes after --)";
            return false;
        }
        if (a == "--help") {
            out.help = true;
        } else if (a == "--disc") {
            if (!value("--disc", out.disc)) return false;
        } else if (a == "--card") {
            if (!value("--card", out.card)) return false;
            out.cardGiven = true;
        } else if (a == "--pad") {
            if (!value("--pad", out.pad)) return false;
        } else if (a == "--shots") {
            if (!value("--shots", out.shots)) return false;
        } else if (a == "--wav") {
            if (!value("--wav", out.wav)) return false;
        } else if (a == "--headset-in") {
            if (!value("--headset-in", out.headsetIn)) return false;
        } else if (a == "--headset-out") {
            if (!value("--headset-out", out.headsetOut)) return false;
        } else if (a == "--log") {
            if (!value("--log", out.log)) return false;
        } else if (a == "--frames") {
            long n;
            if (!value("--frames", v)) return false;
            if (!ParseNumber(v, 0, 100000000, n)) {
                error = "--frames takes a whole number of frames, not '" + v + "'";
                return false;
            }
            out.frames = n;
        } else if (a == "--seed") {
            long n;
            if (!value("--seed", v)) return false;
            if (!ParseNumber(v, 0, 0xFFFFFFFFL, n)) {
                error = "--seed takes a number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            out.seed = static_cast<std::uint32_t>(n);
            out.seedGiven = true;
        } else if (a == "--heap-mb") {
            long n;
            if (!value("--heap-mb", v)) return false;
            if (!ParseNumber(v, kHostHeapMinMegabytes, kHostHeapMaxMegabytes, n)) {
                error = "--heap-mb takes a size from " + std::to_string(kHostHeapMinMegabytes) + " to " +
                        std::to_string(kHostHeapMaxMegabytes) + " megabytes, not '" + v + "'";
                return false;
            }
            out.heapMegabytes = static_cast<std::size_t>(n);
        } else if (a == "--net-port") {
            long n;
            if (!value("--net-port", v)) return false;
            if (!ParseNumber(v, 0, 65535, n)) {
                error = "--net-port takes a UDP port from 0 to 65535, not '" + v + "'";
                return false;
            }
            out.netPort = n;
        } else if (a == "--render-threads") {
            long n;
            if (!value("--render-threads", v)) return false;
            if (!ParseNumber(v, 1, rwSOFTWAREMAXTHREADS, n)) {
                error = "--render-threads takes a count from 1 to " + std::to_string(rwSOFTWAREMAXTHREADS) + ", not '" +
                        v + "'";
                return false;
            }
            out.renderThreads = static_cast<int>(n);
        } else if (a == "--net-address") {
            if (!value("--net-address", v)) return false;
            sUdpAddress parsed;
            if (!MmParseAddress(v.c_str(), parsed) || v.find(':') != std::string::npos) {
                error = "--net-address takes a dotted IPv4 address (A.B.C.D), not '" + v + "'";
                return false;
            }
            std::memcpy(out.netAddress, parsed.address, 4);
            out.netAddressGiven = true;
        } else if (a == "--mm-service") {
            if (!value("--mm-service", v)) return false;
            sUdpAddress parsed;
            if (!MmParseHostPort(v.c_str(), parsed)) {
                error = "--mm-service takes HOST:PORT (a dotted address or localhost, a port from 1 to 65535), not '" +
                        v + "'";
                return false;
            }
            std::memcpy(out.mmServiceAddress, parsed.address, 4);
            out.mmServicePort = parsed.port;
            out.mmServiceGiven = true;
        } else if (a == "--host") {
            out.join = false;
        } else if (a == "--join") {
            if (!value("--join", v)) return false;
            sUdpAddress parsed;
            if (!MmParseHostPort(v.c_str(), parsed)) {
                error = "--join takes HOST:PORT (a dotted address or localhost, a port from 1 to 65535), not '" + v +
                        "'";
                return false;
            }
            std::memcpy(out.joinAddress, parsed.address, 4);
            out.joinPort = parsed.port;
            out.join = true;
        } else if (a == "--session-size") {
            long n;
            if (!value("--session-size", v)) return false;
            if (!ParseNumber(v, 1, 4, n) || n == 3) {
                error = "--session-size is 1, 2 or 4 (up to 4, 8 or 16 players), not '" + v + "'";
                return false;
            }
            out.sessionSize = static_cast<int>(n);
        } else if (a == "--view") {
            if (!value("--view", v)) return false;
            if (!ParseViewOption(v, out.view)) {
                error = "--view takes X,Y,Z,YAW,PITCH (five numbers, angles in degrees), not '" + v + "'";
                return false;
            }
            out.viewGiven = true;
        } else if (a == "--window") {
            out.window = true;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--audio") {
            out.audio = true;
        } else if (a == "--verbose") {
            out.verbose = true;
        } else if (a == "--keys") {
            if (!value("--keys", out.keys)) return false;
        } else if (a == "--scale") {
            long n;
            if (!value("--scale", v)) return false;
            if (!ParseNumber(v, 1, 16, n)) {
                error = "--scale takes a whole multiple of the 512x448 frame from 1 to 16, not '" + v + "'";
                return false;
            }
            out.scale = static_cast<int>(n);
        } else if (a == "--clock") {
            if (!value("--clock", v)) return false;
            out.clockGiven = true;
            if (v == "real")
                out.realClock = true;
            else if (v == "virtual")
                out.realClock = false;
            else {
                error = "--clock is real or virtual, not '" + v + "'";
                return false;
            }
        } else {
            error = "unknown option " + a + " (see --help)";
            return false;
        }
    }
    if (!out.window && (out.scale || out.fullscreen || !out.keys.empty())) {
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
         "  --render-threads N draw frames in horizontal bands on N threads of their own, 1 to ";
    s += std::to_string(rwSOFTWAREMAXTHREADS);
    s += "\n"
         "                     (default: 1; the pictures are the same)\n"
         "  --net-address A    address the network interface comes up with (default: 127.0.0.1)\n"
         "  --mm-service H:P   the matchmaking service (default: none; LAN play only)\n"
         "  --host             host a networked game (the default)\n"
         "  --join HOST:PORT   join the game hosted at HOST:PORT (found by a LAN browse of PORT)\n"
         "  --session-size N   1, 2 or 4: a hosted game of up to 4, 8 or 16 players (default: 4)\n"
         "  --view X,Y,Z,YAW,PITCH  place the level camera there until a player moves it\n"
         "                     (yaw about the vertical, 0 looking along +z; pitch upward; degrees)\n"
         "  --window           show the game in a window, played with the keyboard and mouse or\n"
         "                     a game controller, with sound; the clock is real unless --clock is given\n"
         "  --scale N          the window is N times 512x448 (default: the largest that fits)\n"
         "  --fullscreen       the window fills the screen\n"
         "  --keys FILE        the key map to play with (default: docs/platform.md's table)\n"
         "  --audio            play the sound through the sound device (without a window too)\n"
         "  --verbose          the frame rate and the window's counters in the log once a second\n"
         "  --help             print this text\n"
         "  --                 ends the options (for a console argument that starts with '-')\n";
    return s;
}
