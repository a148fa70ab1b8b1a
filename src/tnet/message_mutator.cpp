/*
 * Spoils a seeded share of outgoing messages in a caller's buffer. Each message passes the gate,
 * then a percentage draw, then a draw of the kind of damage. All draws come from one random state,
 * so a repeat needs the same messages in the same order as well as the same seed. The lock guards
 * that state, the gate flag and the counters.
 */
#include "tnet/message_mutator.h"

#include "core/bit_stream.h"
#include "core/host_log.h"
#include "tnet/game_message_table.h"
#include "tnet/packet_record.h"

#include <cstring>

namespace {

constexpr std::uint32_t kIdBits = 6;  // a game message's ranged id (0..35) on the wire
const char* const kKindNames[cMessageMutator::eKindCount] = {"flips", "cuts", "growths", "ids", "fields", "noise"};

}  // namespace

// Starts a fresh run: the gate closes again and the counters return to zero.
void cMessageMutator::configure(const sMessageMutationSettings& settings) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_settings = settings;
    m_state = XorShift32Seed(settings.seed);
    m_open = false;
    m_counters = Counters{};
}

// Takes no lock itself: mutate calls it with m_lock held, and std::mutex cannot be locked twice by
// one thread.
void cMessageMutator::log(const char* what) const {
    HostLog("hostile: %s: %u of %u messages mutated (%u %s, %u %s, %u %s, %u %s, %u %s, %u %s)\n",
                  what, m_counters.mutated, m_counters.seen, m_counters.byKind[0], kKindNames[0],
                  m_counters.byKind[1], kKindNames[1], m_counters.byKind[2], kKindNames[2], m_counters.byKind[3],
                  kKindNames[3], m_counters.byKind[4], kKindNames[4], m_counters.byKind[5], kKindNames[5]);
}

const void* cMessageMutator::mutate(const void* data, std::uint32_t& bits, int deliveryClass, std::uint8_t* copy) {
    if (!active() || deliveryClass == eDeliveryEndpoint || bits > kMaxBits) return data;
    std::lock_guard<std::mutex> hold(m_lock);
    // Messages returned while the gate is shut are not counted and draw no random number, so the
    // wait before a match does not shift the sequence.
    if (!m_open) {
        if (m_settings.inMatch && !m_settings.inMatch()) return data;
        m_open = true;
        HostLog("hostile: from now on %d percent of the game, voice and replication messages sent are mutated\n",
                m_settings.percent);
    }
    ++m_counters.seen;
    if (static_cast<int>(below(100)) >= m_settings.percent) return data;

    const std::uint32_t bytes = (bits + 7) / 8;
    if (bytes) std::memcpy(copy, data, bytes);
    // Clears the rest of the buffer because eGrow only sets bits and relies on finding zeros
    // there.
    std::memset(copy + bytes, 0, kMaxBytes - bytes);
    const bool game = deliveryClass != eDeliveryStream;
    int kind = static_cast<int>(below(eKindCount));
    if (kind == eId && !game) kind = eField;  // voice data has no id
    // An empty message has no bit to flip, cut or overwrite, so it can only grow.
    if (bits == 0 && kind != eGrow) kind = eGrow;
    switch (kind) {
        case eFlip:
            for (std::uint32_t n = 1 + below(4); n; --n) {
                const std::uint32_t at = below(bits);
                // Bits count from the top of each byte: bit 10 is mask 0x20 of byte 1.
                copy[at / 8] = static_cast<std::uint8_t>(copy[at / 8] ^ (0x80u >> (at % 8)));
            }
            break;
        case eCut:
            // Leaves 0 to bits - 1 bits, so the message is always shorter and may be empty.
            bits = below(bits);
            break;
        case eGrow: {
            std::uint32_t more = 1 + below(512);
            // Keeps the grown message within the buffer; at exactly kMaxBits nothing is added.
            if (more > kMaxBits - bits) more = kMaxBits - bits;
            for (std::uint32_t at = bits; at < bits + more; ++at)
                if (next() & 1) copy[at / 8] = static_cast<std::uint8_t>(copy[at / 8] | (0x80u >> (at % 8)));
            bits += more;
            break;
        }
        case eId: {
            // Mostly past the table's last id, some a real one on another's body.
            const std::uint32_t id = (next() & 3) ? kGameMessageIdMax + 1 + below((1u << kIdBits) - kGameMessageIdMax - 1)
                                                  : below(kGameMessageIdMax + 1);
            // A message shorter than an id is lengthened to hold a whole one.
            if (bits < kIdBits) bits = kIdBits;
            cBitStream::PutBits(copy, 0, id, kIdBits);
            break;
        }
        case eField: {
            // A count, length, index or number at its largest, or anything.
            static constexpr std::uint32_t kWidths[] = {3, 5, 8, 16, 32};
            std::uint32_t width = kWidths[below(5)];
            if (width > bits) width = bits;
            // Spares the id when the field fits behind it: with 20 bits and width 8, at is 6 to
            // 12, and 12 + 8 ends exactly at 20.
            const std::uint32_t at = game && bits > kIdBits + width ? kIdBits + below(bits - kIdBits - width + 1)
                                                                     : below(bits - width + 1);
            const std::uint32_t value = (next() & 1) ? 0xFFFFFFFFu : next();
            cBitStream::PutBits(copy, at, value, width);
            break;
        }
        default:
            for (std::uint32_t i = 0; i < bytes; ++i) copy[i] = static_cast<std::uint8_t>(next());
            break;
    }
    ++m_counters.mutated;
    ++m_counters.byKind[kind];
    if (m_counters.mutated % kLogEvery == 0) log("so far");
    return copy;
}

cMessageMutator::Counters cMessageMutator::counters() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_counters;
}

cMessageMutator& NetMessageMutator() {
    static cMessageMutator mutator;
    return mutator;
}

void SetNetMessageMutation(const sMessageMutationSettings& settings) { NetMessageMutator().configure(settings); }
