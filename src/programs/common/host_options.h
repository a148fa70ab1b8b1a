#pragma once
// Options of the host program, given before the console's own argument.

#include <cstdint>
#include <string>
#include <vector>

struct HostOptions {
    std::string disc = ".";
    std::string card = "card";
    bool cardGiven = false;
    long frames = -1;  // -1: no limit
    bool quitAfterPad = false;  // --quit-after-pad: quit once the pad script has played its last line
    std::string pad;
    bool realClock = false;
    bool clockGiven = false;
    std::uint32_t seed = 1;
    bool seedGiven = false;
    std::string shots;
    std::string wav;
    // --headset-in FILE, --headset-out FILE: the headset stand-in's
    // microphone and earphone (a WAV file or a FIFO); neither: no headset.
    std::string headsetIn;
    std::string headsetOut;
    std::string log;
    std::size_t heapMegabytes = 256;
    long netPort = -1;  // -1: the network library's default
    int netLoss = 0;    // --net-loss PERCENT: datagrams sent dropped, and as many held back behind later ones
    int netDelay = 0;   // --net-delay MS: each datagram sent leaves this much later
    int netJitter = 0;  // --net-jitter MS: give or take up to this much more, so some overtake others
    // --net-hostile PERCENT (a test aid): once in a match, that share of the
    // game, voice and replication messages sent goes out mutated.
    int netHostile = 0;
    // --link-down FRAME[,FRAMES]: the network cable pulled at that frame of
    // the level and put back FRAMES frames later (-1: never).
    long linkDownAt = -1;
    long linkDownFrames = -1;
    int renderThreads = 1;  // --render-threads: the rasteriser's bands
    // --net-address A: the address the network interface comes up with.
    bool netAddressGiven = false;
    std::uint8_t netAddress[4] = {};
    // --mm-service HOST:PORT: where the matchmaking service is.
    bool mmServiceGiven = false;
    std::uint8_t mmServiceAddress[4] = {};
    std::uint16_t mmServicePort = 0;
    // --view X,Y,Z,YAW,PITCH: where the level camera stands until a player
    // moves it (degrees).
    bool viewGiven = false;
    float view[5] = {};
    // --host or --join HOST:PORT: the front end's pages take the road that
    // hosts a game, or the one that finds the game there in the session list
    // and joins it; without either the front end hosts at once.
    bool hostRoad = false;
    bool join = false;
    // --lan: both roads over the LAN in place of the matchmaking service.
    bool lan = false;
    // --pages: the front end's pages wait for the pad (a --pad script or the
    // window) in place of --host's or --join's own steps.
    bool pages = false;
    std::uint8_t joinAddress[4] = {};
    std::uint16_t joinPort = 0;
    // --session-size 1|2|4: a hosted game of up to 4, 8 or 16 players.
    int sessionSize = 4;
    // --game-type 1|2|4|8: the hosted game's type (deathmatch, team
    // deathmatch, capture the flag, search and destroy).
    int gameType = 1;
    // --menu-script FILE: the in-game pages' calls by frame of play.
    std::string menuScript;
    // --window [--scale N] [--fullscreen]: show the frames in a window, read
    // the keyboard, mouse and game controllers, play the sound.
    bool window = false;
    int scale = 0;  // 0: the largest that fits the screen
    bool fullscreen = false;
    std::string keys;    // --keys FILE: another key map
    bool audio = false;  // --audio: the sound device without a window
    bool verbose = false;
    bool frameCpu = false;  // --frame-cpu: the CPU per frame of play logged at the end
    bool help = false;
    // The console's arguments: the program name, then the positional ones.
    std::vector<std::string> consoleArgs;
};

// The general heap's accepted size in megabytes.
constexpr long kHostHeapMinMegabytes = 16;
constexpr long kHostHeapMaxMegabytes = 8192;

// Parses argv; on an error returns false with a message in error. Host
// options come first; "--" ends them. An option after the console's
// argument, or a single-dash word before it, is an error, not a setting.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error);
// Five finite numbers separated by commas.
bool ParseViewOption(const std::string& text, float out[5]);
std::string HostOptionsUsage(const char* program, const char* positional);
// The first network or headset option given, or none (the single-player
// program refuses them: it has no network).
const char* NetworkHostOptionGiven(const HostOptions& options);
