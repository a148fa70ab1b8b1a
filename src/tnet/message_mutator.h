#pragma once
// A test aid: makes this console a hostile peer. Once its gate opens (the
// console is in a match) it spoils a share of the game, voice and
// replication messages it sends, before they are packed and tagged, so
// the peers' readers, not the transport, meet them: bits flipped, cut
// short, lengthened with random bits, a random message id (most of them
// out of range), a field overwritten with its largest or a random value,
// or nothing but random bits. Session control is left alone, so the
// console stays in the session until the others drop it. Seeded, so a
// run replays alike; off unless configured (the host option --net-hostile).

#include "platform/netstack/xorshift32.h"

#include <cstdint>
#include <mutex>

using MessageMutationGate = bool (*)();

struct sMessageMutationSettings {
    std::uint32_t seed = 1;
    int percent = 0;  // of the messages sent once the gate has opened; 0: off
    // Opens the gate, which then stays open; none: open from the start.
    MessageMutationGate inMatch = nullptr;
};

class cMessageMutator {
public:
    enum eKind : int { eFlip, eCut, eGrow, eId, eField, eNoise, eKindCount };
    // Bits a mutated copy may take: a whole packet.
    static constexpr std::uint32_t kMaxBytes = 1152;
    static constexpr std::uint32_t kMaxBits = kMaxBytes * 8;
    // A log line after every this many mutated messages.
    static constexpr std::uint32_t kLogEvery = 200;

    struct Counters {
        std::uint32_t seen = 0;  // messages offered once the gate was open
        std::uint32_t mutated = 0;
        std::uint32_t byKind[eKindCount] = {};
    };

    void configure(const sMessageMutationSettings& settings);
    bool active() const { return m_settings.percent > 0; }
    // A message of the delivery class about to be sent. Returns data when
    // it goes out as it is, or copy (kMaxBytes) holding the mutated message
    // with bits changed to its length.
    const void* mutate(const void* data, std::uint32_t& bits, int deliveryClass, std::uint8_t* copy);
    Counters counters() const;

private:
    std::uint32_t next() { return XorShift32Next(m_state); }
    std::uint32_t below(std::uint32_t n) { return n ? next() % n : 0; }
    void log(const char* what) const;

    mutable std::mutex m_lock;  // a keep-alive thread may send beside the game
    sMessageMutationSettings m_settings;
    std::uint32_t m_state = 1;
    bool m_open = false;
    Counters m_counters;
};

// The one mutator the network games send through.
cMessageMutator& NetMessageMutator();
void SetNetMessageMutation(const sMessageMutationSettings& settings);
