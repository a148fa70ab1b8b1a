#pragma once
// Sits before the socket and spoils outgoing datagrams on purpose, from a
// seeded random source, so a run replays alike: drops, holds some back
// until after later ones, sends some twice, and damages some (one bit
// flipped, cut short, or lengthened with random bytes).

#include "tnet/udp_socket.h"

#include <cstdint>

struct sLossySettings {
    std::uint32_t seed = 1;
    int dropPercent = 0;
    int reorderPercent = 0;
    int duplicatePercent = 0;
    int corruptPercent = 0;
    // Every datagram to this port is dropped (0: none): a peer that cannot be reached.
    std::uint16_t blockedPort = 0;
};

class cLossyShim {
public:
    struct Counters {
        std::uint32_t sent = 0;
        std::uint32_t dropped = 0;
        std::uint32_t reordered = 0;
        std::uint32_t duplicated = 0;
        std::uint32_t flipped = 0;
        std::uint32_t truncated = 0;
        std::uint32_t extended = 0;
    };

    void configure(const sLossySettings& settings);
    const sLossySettings& settings() const { return m_settings; }
    void send(cUdpSocket& socket, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length);
    // Once per update: what was held back one update goes out now.
    void flush(cUdpSocket& socket);
    void discard() { m_heldCount = 0; }
    const Counters& counters() const { return m_counters; }

private:
    static constexpr int kHeldSlots = 8;
    static constexpr std::uint32_t kMaxBytes = 1280;
    struct Held {
        sUdpAddress to;
        std::uint32_t length;
        int age;
        std::uint8_t bytes[kMaxBytes];
    };

    std::uint32_t next();
    bool chance(int percent) { return percent > 0 && static_cast<int>(next() % 100) < percent; }
    void emit(cUdpSocket& socket, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length);

    sLossySettings m_settings;
    std::uint32_t m_state = 1;
    Held m_held[kHeldSlots];
    int m_heldCount = 0;
    std::uint8_t m_scratch[kMaxBytes];
    Counters m_counters;
};
