// mmservice --port N [--address A] [--session-timeout-ms N] [--availability N]
// The matchmaking service on one UDP port. The game name and secret key
// come from MM_GAME_NAME and MM_SECRET_KEY or the file MM_KEY_FILE names;
// the key is never printed. Ends on SIGTERM or SIGINT.

#include "mmservice/mm_service.h"
#include "platform/kernel/clock_source.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The handler does no more than set this flag, as little else is allowed inside a signal handler;
// the main loop polls it and does the closing.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

constexpr const char* kUsage =
    "usage: mmservice --port N [--address A.B.C.D] [--session-timeout-ms N] [--availability N]\n"
    "  the game name and key come from MM_GAME_NAME and MM_SECRET_KEY, or the file MM_KEY_FILE names\n";

// Accepts a whole decimal number up to most and leaves out untouched on failure. "80x" fails
// because end stops at the x; a leading minus is refused because strtoul would negate the value
// instead of rejecting it.
bool Number(const char* text, unsigned long most, unsigned long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (*end || text[0] == '-' || v > most) return false;
    out = v;
    return true;
}

void Print(const char* line, void*) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    sMmServiceOptions options;
    options.local.address[0] = 127;
    options.local.address[3] = 1;
    bool havePort = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long n = 0;
        sUdpAddress address;
        if (std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(arg, "--port") == 0 && Number(value, 65535, n)) {
            options.local.port = static_cast<std::uint16_t>(n);
            havePort = true;
        } else if (std::strcmp(arg, "--address") == 0 && MmParseAddress(value, address) && address.port == 0) {
            // An address written with its own port does not get here, since the port comes from
            // --port alone.
            std::memcpy(options.local.address, address.address, 4);
        } else if (std::strcmp(arg, "--session-timeout-ms") == 0 && Number(value, 86400000, n) && n > 0) {
            // Zero is refused: expire() compares with >=, so a timeout of 0 would drop each
            // session in the same pump that registered it. The upper limit is 24 hours.
            options.sessionTimeoutMs = static_cast<std::uint32_t>(n);
        } else if (std::strcmp(arg, "--availability") == 0 && Number(value, 255, n)) {
            options.availability = static_cast<std::uint8_t>(n);
        } else {
            std::fprintf(stderr, "mmservice: bad option %s\n%s", arg, kUsage);
            return 2;
        }
        ++i;
    }
    // There is no default port, so leaving --port out is a usage error.
    if (!havePort) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    char why[128] = {};
    if (!MmReadIdentity(options.identity, why, sizeof why)) {
        std::fprintf(stderr, "mmservice: %s\n", why);
        return 1;
    }
    ClockSourceSetMode(ClockMode::Real);
    cMmService service;
    service.setLog(Print, nullptr);
    if (!service.open(options)) {
        MmForgetIdentity(options.identity);
        std::fprintf(stderr, "mmservice: cannot open UDP port %u\n", options.local.port);
        return 1;
    }
    // open() has derived its proof key by now, so main's own copy of the identity is no longer
    // needed.
    MmForgetIdentity(options.identity);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    // pump() empties the socket and returns, and the 2 ms sleep keeps the loop from spinning. A
    // signal that arrives during the sleep cuts it short.
    while (!g_stop) {
        service.pump();
        timespec pause{0, 2000000};
        nanosleep(&pause, nullptr);
    }
    service.close();
    std::printf("mmservice: stopped\n");
    return 0;
}
