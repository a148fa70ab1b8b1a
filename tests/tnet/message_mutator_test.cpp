// The hostile peer's mutator: what it leaves alone, what it spoils, and
// that a seed replays alike.

#include "core/bit_stream.h"
#include "tnet/game_message_table.h"
#include "tnet/message_mutator.h"
#include "tnet/packet_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The bit count is kept beside the bytes because two messages can fill the same number of bytes
// and still differ in length. Comparison covers both.
struct Sent {
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits;
    bool operator==(const Sent&) const = default;
};

// A game message of 120 bits behind id 7 (a stream message's first bits
// are its own).
Sent Message(int deliveryClass, cMessageMutator& mutator) {
    std::uint8_t data[15];
    for (int i = 0; i < 15; ++i) data[i] = static_cast<std::uint8_t>(0x11 * i);
    // Overwrites the first six bits of the pattern 0x00, 0x11 up to 0xEE, so the id is in place
    // before the mutator sees the message.
    cBitStream::PutBits(data, 0, 7, 6);
    std::uint8_t copy[cMessageMutator::kMaxBytes];
    // A fixed fill, so any byte the mutator leaves unwritten is the same in every call and cannot
    // upset a comparison.
    std::memset(copy, 0xEE, sizeof copy);
    std::uint32_t bits = 120;
    const void* out = mutator.mutate(data, bits, deliveryClass, copy);
    EXPECT_LE(bits, cMessageMutator::kMaxBits);
    const auto* p = static_cast<const std::uint8_t*>(out);
    // Rounded up to whole bytes: 120 bits give 15, 121 give 16. The spare bits of the last byte
    // are compared as well.
    return {std::vector<std::uint8_t>(p, p + (bits + 7) / 8), bits};
}

Sent Original() {
    cMessageMutator off;
    return Message(eDeliveryUnguaranteed, off);
}

// The gate lambda captures nothing, so what it reads has to live at namespace scope.
bool g_inMatch = false;

}  // namespace

TEST(MessageMutator, LeavesSessionControlAndEverythingBeforeTheMatchAlone) {
    const Sent original = Original();
    cMessageMutator mutator;
    EXPECT_FALSE(mutator.active());
    EXPECT_EQ(Message(eDeliveryInOrder, mutator), original) << "off by default";

    g_inMatch = false;
    // At 100 percent no message escapes by chance, so an unchanged one must have been held back by
    // the gate or its class.
    mutator.configure({3, 100, [] { return g_inMatch; }});
    ASSERT_TRUE(mutator.active());
    for (int c : {eDeliveryUnguaranteed, eDeliveryInOrder, eDeliveryStream, eDeliveryUnordered})
        EXPECT_EQ(Message(c, mutator), original) << "not yet in a match, class " << c;
    EXPECT_EQ(mutator.counters().seen, 0u);

    g_inMatch = true;
    EXPECT_NE(Message(eDeliveryUnguaranteed, mutator), original);
    g_inMatch = false;
    EXPECT_NE(Message(eDeliveryUnguaranteed, mutator), original) << "once open the gate stays open";
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Message(eDeliveryEndpoint, mutator), original) << "session control";
    // Only the two unguaranteed messages after the gate opened count; the fifty of session control
    // do not.
    EXPECT_EQ(mutator.counters().seen, 2u);
}

TEST(MessageMutator, SpoilsItsShareInEveryWayFromTheSeedAndReplaysAlike) {
    const Sent original = Original();
    struct Case {
        int percent;
        int deliveryClass;
    };
    for (const Case c : {Case{100, eDeliveryUnguaranteed}, Case{100, eDeliveryStream}, Case{30, eDeliveryInOrder}}) {
        cMessageMutator a, b, other;
        a.configure({11, c.percent, nullptr});
        b.configure({11, c.percent, nullptr});
        other.configure({12, c.percent, nullptr});
        int changed = 0, differs = 0, idsPastTheTable = 0;
        // Both mutators of seed 11 must get the same calls in the same order, since each message
        // moves their state on.
        for (int i = 0; i < 600; ++i) {
            const Sent sa = Message(c.deliveryClass, a);
            EXPECT_EQ(Message(c.deliveryClass, b), sa) << "one seed, one run";
            if (Message(c.deliveryClass, other) != sa) ++differs;
            if (sa != original) ++changed;
            // A mutated message may be shorter than the six bits of an id, so the length is tested
            // before they are read.
            if (sa.bits >= 6 && static_cast<int>(cBitStream::GetBits(sa.bytes.data(), 0, 6)) > kGameMessageIdMax)
                ++idsPastTheTable;
        }
        const cMessageMutator::Counters n = a.counters();
        EXPECT_EQ(n.seen, 600u);
        // At 30 percent 180 of 600 are expected, and 120 to 240 pass.
        EXPECT_NEAR(static_cast<double>(n.mutated), 6.0 * c.percent, 60.0) << c.deliveryClass;
        // A mutation may now and then give the bits back as they were (a
        // flip twice over one bit, a field set to what it held).
        EXPECT_GE(changed, static_cast<int>(n.mutated) * 9 / 10);
        EXPECT_LE(changed, static_cast<int>(n.mutated));
        EXPECT_GT(differs, changed / 2) << "another seed, another run";
        for (int kind = 0; kind < cMessageMutator::eKindCount; ++kind) {
            if (c.deliveryClass == eDeliveryStream && kind == cMessageMutator::eId) {
                EXPECT_EQ(n.byKind[kind], 0u) << "voice data has no id";
            } else {
                EXPECT_GT(n.byKind[kind], 5u) << "kind " << kind << ", class " << c.deliveryClass;
            }
        }
        // The first bits of a stream message are its own data, so reading them as an id would
        // prove nothing.
        if (c.deliveryClass != eDeliveryStream) {
            EXPECT_GT(idsPastTheTable, 10);
        }
    }
}

TEST(MessageMutator, AnEmptyMessageGrowsAndNoneOutgrowsAPacket) {
    cMessageMutator mutator;
    mutator.configure({5, 100, nullptr});
    std::uint8_t copy[cMessageMutator::kMaxBytes];
    for (int i = 0; i < 200; ++i) {
        // Reset in each round, as mutate writes the new length back into it.
        std::uint32_t bits = 0;
        mutator.mutate(copy, bits, eDeliveryUnordered, copy);
        EXPECT_GT(bits, 0u);
        std::vector<std::uint8_t> full(cMessageMutator::kMaxBytes, 0x5A);
        bits = cMessageMutator::kMaxBits;
        mutator.mutate(full.data(), bits, eDeliveryStream, copy);
        EXPECT_LE(bits, cMessageMutator::kMaxBits);
    }
    std::vector<std::uint8_t> over(cMessageMutator::kMaxBytes + 1, 0);
    std::uint32_t bits = cMessageMutator::kMaxBits + 8;
    // The same pointer coming back shows the message was passed through and not copied, which
    // matters because copy is one byte too short for it.
    EXPECT_EQ(mutator.mutate(over.data(), bits, eDeliveryStream, copy), over.data()) << "longer than a packet: as it is";
}
