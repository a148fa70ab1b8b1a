#pragma once
// Sits before the socket and spoils outgoing datagrams on purpose, from a
// seeded random source, so a run replays alike: drops, holds some back
// until after later ones, sends some twice, and damages some (one bit
// flipped, cut short, or lengthened with random bytes). A slow link delays
// each datagram by its delay give or take a random jitter, so that where
// the jitter is more than the gap between two, the later may arrive first.

#include "platform/netstack/delay_line.h"
#include "platform/netstack/udp_socket.h"

#include <cstdint>

struct sLossySettings {
    std::uint32_t seed = 1;
    int dropPercent = 0;
    int reorderPercent = 0;
    int duplicatePercent = 0;
    int corruptPercent = 0;
    // Every datagram to this port is dropped (0: none): a peer that cannot be reached.
    std::uint16_t blockedPort = 0;
    // Each datagram leaves delayMs after it is sent, plus or minus up to
    // jitterMs (never before it is sent).
    int delayMs = 0;
    int jitterMs = 0;
};

// How the game's transports made from now on spoil what they send (the host
// options --net-loss, --net-delay, --net-jitter); the default spoils nothing.
void SetNetLinkSpoiling(const sLossySettings& settings);
const sLossySettings& NetLinkSpoiling();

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
        std::uint32_t delayed = 0;
        std::uint32_t overflowed = 0;  // lost: the slow link's queue was full
    };

    void configure(const sLossySettings& settings);
    const sLossySettings& settings() const { return m_settings; }
    // Whether it spoils anything at all.
    bool spoils() const;
    // One line in the stack's log: what it has done so far.
    void logCounters() const;
    // now: the sender's clock (ms), from which the delay counts.
    void send(cUdpSocket& socket, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length,
              std::int32_t now);
    // Once per update: what was held back one update goes out now, and what
    // the slow link delayed goes out once its time has come.
    void flush(cUdpSocket& socket, std::int32_t now);
    // Everything still held or delayed goes out now (the socket is closing).
    void drain(cUdpSocket& socket);
    void discard();
    // Datagrams the slow link holds, and those held back behind later ones.
    int delaying() const { return m_line.waiting(); }
    int holding() const { return m_heldCount; }
    const Counters& counters() const { return m_counters; }

private:
    static constexpr int kHeldSlots = 8;
    static constexpr std::uint32_t kMaxBytes = cDelayLine::kMaxBytes;
    struct Held {
        sUdpAddress to;
        std::uint32_t length;
        int age;
        std::uint8_t bytes[kMaxBytes];
    };

    std::uint32_t next();
    bool chance(int percent) { return percent > 0 && static_cast<int>(next() % 100) < percent; }
    void emit(cUdpSocket& socket, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length);
    // Onto the wire, or down the slow link when it is on.
    void pass(cUdpSocket& socket, const sUdpAddress& to, const std::uint8_t* bytes, std::uint32_t length,
              std::int32_t now);
    std::int32_t linkDelay();
    // What the slow link holds: all of it, or what is due by now.
    void release(cUdpSocket& socket, bool all, std::int32_t now);

    sLossySettings m_settings;
    std::uint32_t m_state = 1;
    Held m_held[kHeldSlots];
    int m_heldCount = 0;
    std::uint8_t m_scratch[kMaxBytes];
    cDelayLine m_line;
    Counters m_counters;
};
