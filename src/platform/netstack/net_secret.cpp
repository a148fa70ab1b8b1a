/*
 * Fills buffers with getrandom and builds non-zero 64-bit secrets on top, so a zero result can
 * only mean failure.
 */
#include "platform/netstack/net_secret.h"

#include "platform/netstack/stack_log.h"

#include <cerrno>
#include <sys/random.h>

bool FillNetSecret(void* out, std::size_t bytes) {
    auto* p = static_cast<std::uint8_t*>(out);
    while (bytes > 0) {
        ssize_t n = getrandom(p, bytes, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            StackWarn("the system's random source failed (errno %d); no network secret", errno);
            return false;
        }
        // getrandom may fill fewer bytes than asked, so the loop goes on with the rest.
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

std::uint64_t NewNetSecret64() {
    for (;;) {
        std::uint64_t v = 0;
        if (!FillNetSecret(&v, sizeof v)) return 0;
        if (v) return v;
    }
}
