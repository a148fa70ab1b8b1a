/*
 * Builds DMA chains, sends them through a VIF1 decoder and checks what lands in VU1 data and micro
 * memory. The chain tests write tags with DmaChainWriter and hand them to the fixture's Walk,
 * which uses a decoder of its own; the packet tests at the end reserve quadwords in the global
 * packet and kick it. Both paths write the same global VU1 memory, so it is reset before each
 * test. A decoder keeps its state between walks, so loops whose cases can leave it refused or in
 * the middle of a code reset it as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gs/dma_vif1_walker.h"
#include "platform/gs/vu1_memory.h"
#include "platform/gs/vu1_packet.h"
#include "rwwriter/dma_chain_writer.h"

using rwwriter::DmaChainWriter;

namespace {

class DmaVif1Test : public ::testing::Test {
protected:
    void SetUp() override { Vu1Reset(); }

    // The bytes are copied into a member because the address space refers to them after this call,
    // as when a test resolves an address later. The chain is mapped at address 0 and the walk
    // starts there, so offsets in the chain are its addresses.
    DmaWalkResult Walk(const std::vector<std::uint8_t>& bytes, DmaWalkLimits limits = DmaWalkLimits{}) {
        chain = bytes;
        space.Map(0, chain.data(), chain.size());
        return DmaWalkToVif1(space, 0, vif, limits);
    }
    DmaWalkResult Walk(const DmaChainWriter& w, DmaWalkLimits limits = DmaWalkLimits{}) {
        return Walk(w.Bytes(), limits);
    }

    // Words are compared as integers, lane 0 to lane 3, and a failure prints the quadword address
    // in hexadecimal.
    static void ExpectWords(std::uint32_t address, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                            std::uint32_t w) {
        EXPECT_EQ(Vu1ReadWord(address, 0), x) << std::hex << address;
        EXPECT_EQ(Vu1ReadWord(address, 1), y) << std::hex << address;
        EXPECT_EQ(Vu1ReadWord(address, 2), z) << std::hex << address;
        EXPECT_EQ(Vu1ReadWord(address, 3), w) << std::hex << address;
    }

    std::vector<std::uint8_t> chain;
    DmaSpace space;
    Vif1 vif;
};

// Cycle and write length are equal, so unpacked quadwords go to consecutive addresses with no
// gaps.
constexpr std::uint32_t kStcycl44 = VifStcycl(4, 4);

}  // namespace

// Each tag's data goes to its own address, so a wrong link shows as a missing or misplaced
// quadword. The 0xDEAD words lie where the next tag jumps over them, and the whole data memory is
// searched for them.
TEST_F(DmaVif1Test, EveryTagKindMovesItsDataAndFollowsItsLink) {
    const DmaWalkResult r = Walk(rwwriter::WriteEveryTagChain());
    EXPECT_EQ(r.status, DmaWalkStatus::ended);
    EXPECT_EQ(r.tags, 7);  // cnt, call, ret, ref, refs, next, end
    ExpectWords(0x100, 1, 2, 3, 4);      // cnt
    ExpectWords(0x101, 20, 21, 22, 23);  // the called chain's ret
    ExpectWords(0x102, 5, 6, 7, 8);      // ref
    ExpectWords(0x103, 10, 11, 12, 13);  // refs
    ExpectWords(0x104, 9, 9, 9, 9);      // end
    for (std::uint32_t a = 0; a < kVu1DataQwords; ++a) EXPECT_NE(Vu1ReadWord(a, 0), 0xDEADu);  // skipped by next
}

TEST_F(DmaVif1Test, RefeSendsItsDataAndEnds) {
    DmaChainWriter w;
    // The data comes after both tags, so its address is not known yet: the tag is written with
    // address 0 and patched below. The cnt tag after it would unpack to 0x11 if the walk went on.
    const std::size_t refe = w.Tag(DMA_REFE, 1, 0, kStcycl44, VifUnpack(VIF_UNPACK_V4_32, 1, 0x10));
    w.Tag(DMA_CNT, 1, 0, kStcycl44, VifUnpack(VIF_UNPACK_V4_32, 1, 0x11));  // never reached
    const std::size_t data = w.Quadwords();
    w.Words(7, 7, 7, 7);
    w.Patch(refe, w.AddressOf(data));
    const DmaWalkResult r = Walk(w);
    EXPECT_EQ(r.status, DmaWalkStatus::ended);
    EXPECT_EQ(r.tags, 1);
    ExpectWords(0x10, 7, 7, 7, 7);
    ExpectWords(0x11, 0, 0, 0, 0);
}

TEST_F(DmaVif1Test, CallsNestTwoDeepAndNoFurther) {
    for (int calls : {2, 3}) {
        DmaChainWriter w;
        // Each call targets the quadword after itself. With two calls, the ret at 2 returns to 2,
        // then to 1, where the second call runs again; its ret returns to 2 once more, and the
        // next one finds no call left and ends the chain. With three, the third call comes while
        // two are already open and is refused.
        for (int i = 0; i < calls; ++i) w.Tag(DMA_CALL, 0, w.AddressOf(static_cast<std::size_t>(i) + 1));
        w.Tag(DMA_RET, 0);
        const DmaWalkResult r = Walk(w);
        // Two calls return to the first's follower, a ret past every call ends.
        EXPECT_EQ(r.status, calls == 2 ? DmaWalkStatus::ended : DmaWalkStatus::callTooDeep) << calls;
    }
}

TEST_F(DmaVif1Test, AddressesOutsideTheSpaceAreRefused) {
    struct Case {
        const char* what;
        DmaTagId id;
        std::uint32_t qwc;
        std::uint32_t addr;
    };
    // Each chain is two quadwords long, a tag and one of data, so 0x20 is the first address past
    // it. The cnt case asks for three quadwords where one follows.
    const Case cases[] = {
        {"ref past the chain", DMA_REF, 4, 0x20},
        {"ref into an unmapped window", DMA_REF, 1, DmaSpace::WindowBase(2)},
        {"next into an unmapped window", DMA_NEXT, 0, DmaSpace::WindowBase(3)},
        {"next past the chain", DMA_NEXT, 0, 0x1000},
        {"cnt whose data runs past the chain", DMA_CNT, 3, 0},
        {"call past the chain", DMA_CALL, 0, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        Vu1ClearDataMemory();
        vif.Reset();
        DmaChainWriter w;
        // A count of 0 in an unpack code means 256, so the cases without data ask for 1 instead.
        w.Tag(c.id, c.qwc, c.addr, kStcycl44, VifUnpack(VIF_UNPACK_V4_32, c.qwc == 0 ? 1 : c.qwc, 0));
        w.Words(1, 1, 1, 1);
        const DmaWalkResult r = Walk(w);
        EXPECT_EQ(r.status, DmaWalkStatus::badAddress) << c.what;
        // The one quadword that does exist must not be unpacked either: a refused transfer leaves
        // data memory as it was.
        ExpectWords(0, 0, 0, 0, 0);
    }
    // Misaligned, and the scratchpad bit.
    EXPECT_EQ(space.Resolve(8, 1), nullptr);
    DmaChainWriter w;
    // The tag is written word by word so that bit 31 of its address word can be set. Even an end
    // tag without data is refused for it.
    w.Words(static_cast<std::uint32_t>(DmaTag(DMA_END, 0)), 0x80000000u, 0, 0);
    EXPECT_EQ(Walk(w).status, DmaWalkStatus::badAddress);
}

// The tag at address 0 names itself as the next one, so only the limit ends the walk, after
// exactly 100 tags.
TEST_F(DmaVif1Test, AChainThatLoopsIsCutAtTheTagLimit) {
    DmaChainWriter w;
    w.Tag(DMA_NEXT, 0, 0);
    DmaWalkLimits limits;
    limits.maxTags = 100;
    const DmaWalkResult r = Walk(w, limits);
    EXPECT_EQ(r.status, DmaWalkStatus::tooManyTags);
    EXPECT_EQ(r.tags, 100);
}

TEST_F(DmaVif1Test, UnknownVifCodesAreRefusedAndStopTheChain) {
    // The refused code comes first in the tag, ahead of a valid cycle code and an unpack of 5 to
    // address 0. That address staying zero shows that the decoder does not skip the bad code and
    // go on.
    for (std::uint32_t code : {0x20000000u /* STMASK */, 0x50000001u /* DIRECT */, 0x30000000u /* STROW */,
                               0x70000000u /* masked unpack */, 0x6D000000u /* V4-16 */}) {
        Vu1ClearDataMemory();
        vif.Reset();
        DmaChainWriter w;
        w.Tag(DMA_CNT, 1, 0, code, kStcycl44);
        w.Words(VifUnpack(VIF_UNPACK_S32, 1, 0), 5, 0, 0);
        w.Tag(DMA_END, 0);
        const DmaWalkResult r = Walk(w);
        EXPECT_EQ(r.status, DmaWalkStatus::vifRefused) << std::hex << code;
        EXPECT_TRUE(vif.Refused());
        ExpectWords(0, 0, 0, 0, 0);
    }
}

TEST_F(DmaVif1Test, MpgLoadsProgramWordsIntoMicroMemoryAndTheNextCodeFollows) {
    const struct {
        std::uint32_t count;    // as the code holds it
        std::uint32_t address;  // in instructions
        std::uint32_t loaded;
    } cases[] = {{2, 5, 2}, {0, 0, 256}, {4, kVu1MicroInstructions - 2, 4}};
    // The first case is a plain load, the second uses the count of 0 that stands for 256
    // instructions, and the third starts two before the end of micro memory, so its last two wrap
    // to addresses 0 and 1.
    for (const auto& c : cases) {
        Vu1Reset();
        vif.Reset();
        DmaChainWriter w;
        // The MPG in the tag's last word: its words start on 64 bits.
        w.Tag(DMA_CNT, c.loaded / 2 + 1, 0, VifCode(VIF_NOP, 0, 0), VifMpg(c.count, c.address));
        // An instruction is 64 bits, low word first, so each quadword carries two: 100 and 200
        // make the first, 101 and 201 the second. This is why the tag counts half the instructions
        // plus one more quadword for the codes that follow.
        for (std::uint32_t i = 0; i < c.loaded; i += 2) w.Words(100 + i, 200 + i, 101 + i, 201 + i);
        w.Words(kStcycl44, VifUnpack(VIF_UNPACK_S32, 1, 0x20), 9, 0);
        w.Tag(DMA_END, 0);
        ASSERT_EQ(Walk(w).status, DmaWalkStatus::ended) << c.count;
        for (std::uint32_t i = 0; i < c.loaded; ++i) {
            const std::uint64_t word = Vu1MicroMemory()[(c.address + i) & kVu1MicroAddressMask];
            EXPECT_EQ(word, (std::uint64_t{200 + i} << 32) | (100 + i)) << c.count << " " << i;
        }
        // Micro memory was cleared at the start of the case, so a load one instruction too long
        // would show here: at address 7 in the first case, and at 2 in the wrapped one.
        EXPECT_EQ(Vu1MicroMemory()[(c.address + c.loaded) & kVu1MicroAddressMask], 0u) << "no word past the count";
        EXPECT_EQ(vif.GetStats().instructionsLoaded, static_cast<int>(c.loaded));
        ExpectWords(0x20, 9, 9, 9, 9);
        EXPECT_TRUE(vif.Idle());
    }
    // Words still owed hold the decoder until they come or are dropped.
    Vif1 partial;
    // One instruction needs two words after its code. Only the code and the first of them are fed,
    // so one is still owed.
    const std::uint32_t words[3] = {VifMpg(1, 0), 1, 2};
    partial.Feed(reinterpret_cast<const std::uint8_t*>(words), 2);
    EXPECT_FALSE(partial.Idle());
    partial.CancelPending();
    EXPECT_TRUE(partial.Idle());
}

TEST_F(DmaVif1Test, UnpackFormsWriteTheirLanes) {
    // The four quadwords are filled beforehand, so a lane that an unpack form leaves alone still
    // reads 0xEE and not a zero that could also have been written.
    for (std::uint32_t a = 0; a < 4; ++a)
        for (int l = 0; l < 4; ++l) Vu1WriteWord(0x40 + a, l, 0xEE);
    DmaChainWriter w;
    w.Tag(DMA_CNT, 3, 0, VifStcycl(1, 1), VifUnpack(VIF_UNPACK_S32, 1, 0x40));
    w.Words(7, VifUnpack(VIF_UNPACK_V2_32, 1, 0x41), 1, 2);
    w.Words(VifUnpack(VIF_UNPACK_V3_32, 1, 0x42), 3, 4, 5);
    // V4 needs four words and the cnt tag's data ends after three: 6, 7 and 8. The fourth, 9,
    // comes from the end tag.
    w.Words(VifUnpack(VIF_UNPACK_V4_32, 1, 0x43), 6, 7, 8);
    // The next tag's upper half is the stream's next word.
    w.Tag(DMA_END, 0, 0, 9, VifCode(VIF_NOP, 0, 0));
    EXPECT_EQ(Walk(w).status, DmaWalkStatus::ended);
    ExpectWords(0x40, 7, 7, 7, 7);           // a scalar fills the quadword
    ExpectWords(0x41, 1, 2, 0xEE, 0xEE);     // V2 leaves z and w
    ExpectWords(0x42, 3, 4, 5, 0xEE);        // V3 leaves w
    ExpectWords(0x43, 6, 7, 8, 9);           // V4 runs on into the next tag
}

TEST_F(DmaVif1Test, CycleLengthSkipsAndCountZeroMeans256) {
    DmaChainWriter w;
    // Cycle 4, write 1: every fourth quadword.
    w.Tag(DMA_CNT, 3, 0, VifStcycl(4, 1), VifUnpack(VIF_UNPACK_V4_32, 3, 0x10));
    // With a cycle of 4 the three quadwords go to 0x10, 0x14 and 0x18, and the addresses between
    // them are not written.
    for (std::uint32_t i = 1; i <= 3; ++i) w.Words(i, i, i, i);
    w.Tag(DMA_CNT, 256, 0, VifStcycl(1, 1), VifUnpack(VIF_UNPACK_V4_32, 256, 0x100));
    for (std::uint32_t i = 0; i < 256; ++i) w.Words(i, 0, 0, 0);
    w.Tag(DMA_END, 0);
    EXPECT_EQ(Walk(w).status, DmaWalkStatus::ended);
    ExpectWords(0x10, 1, 1, 1, 1);
    ExpectWords(0x11, 0, 0, 0, 0);
    ExpectWords(0x14, 2, 2, 2, 2);
    ExpectWords(0x18, 3, 3, 3, 3);
    // 256 quadwords from 0x100 end at 0x1FF, whose value 255 shows that the full count was taken.
    EXPECT_EQ(Vu1ReadWord(0x1FF, 0), 255u);
    // The decoder's unpack records count from 0, so this is the second one, and it holds the
    // decoded 256 and not the 0 of the code.
    EXPECT_EQ(vif.Unpack(1).count, 256u);
    EXPECT_EQ(vif.Unpack(1).address, 0x100u);
}

TEST_F(DmaVif1Test, BaseOffsetAndProgramStartsDoubleBuffer) {
    struct Runs {
        int count = 0;
        std::uint32_t last = 0;
    } runs;
    // The runner gets its state through the user pointer, so the lambda captures nothing, and runs
    // has to outlive the walk.
    vif.SetProgramRunner(
        [](std::uint32_t address, void* user) {
            auto* r = static_cast<Runs*>(user);
            ++r->count;
            r->last = address;
        },
        &runs);
    DmaChainWriter w;
    // BASE is 0x100 and OFFSET 0x80. The first unpack, at 2 plus the flag bit 0x8000, goes to
    // 0x102. The program start then moves TOPS to 0x180, so the same address field now gives
    // 0x182.
    w.Tag(DMA_CNT, 2, 0, VifCode(VIF_BASE, 0, 0x100), VifCode(VIF_OFFSET, 0, 0x80));
    // With the flag bit the address adds TOPS: BASE before the first start,
    // BASE + OFFSET after it.
    w.Words(VifStcycl(1, 1), VifUnpack(VIF_UNPACK_S32, 1, 0x8002), 1, VifCode(VIF_MSCAL, 0, 0x30));
    w.Words(VifUnpack(VIF_UNPACK_S32, 1, 0x8002), 2, VifCode(VIF_FLUSH, 0, 0), VifCode(VIF_NOP, 0, 0));
    w.Tag(DMA_END, 0);
    EXPECT_EQ(Walk(w).status, DmaWalkStatus::ended);
    EXPECT_EQ(runs.count, 1);
    EXPECT_EQ(runs.last, 0x30u);
    EXPECT_EQ(Vu1ReadWord(0x102, 0), 1u);
    EXPECT_EQ(Vu1ReadWord(0x182, 0), 2u);
    EXPECT_EQ(vif.Tops(), 0x180u);
    EXPECT_EQ(vif.GetStats().flushes, 1);
}

TEST_F(DmaVif1Test, ThePacketSendsWhatWasWrittenAndMapsBlocksForItsKick) {
    GsQword* q = Vu1PacketReserve(2);
    ASSERT_NE(q, nullptr);
    // A quadword's low half is the DMA tag. Its high half holds two VIF codes with the first in
    // the lower 32 bits, so the cycle code is set before the unpack runs.
    q[0] = GsQword{DmaTag(DMA_CNT, 1), (std::uint64_t{VifUnpack(VIF_UNPACK_V4_32, 1, 0x20)} << 32) | kStcycl44};
    q[1] = GsQword{0x0000000200000001ull, 0x0000000400000003ull};
    // Level data sent by reference.
    alignas(16) const std::uint32_t block[8] = {0, 0, 0, 0, 5, 6, 7, 8};
    std::uint32_t address = 0;
    ASSERT_TRUE(Vu1PacketMapBlock(block, sizeof block, &address));
    GsQword* ref = Vu1PacketReserve(1);
    // The address given for the block is that of its first word; adding 16 skips the four zeros,
    // so 5 to 8 are sent.
    ref[0] = GsQword{DmaTag(DMA_REF, 1, address + 16),
                     (std::uint64_t{VifUnpack(VIF_UNPACK_V4_32, 1, 0x21)} << 32) | kStcycl44};
    EXPECT_EQ(Vu1PacketUsed(), 3u);
    const DmaWalkResult r = Vu1PacketKick();
    EXPECT_EQ(r.status, DmaWalkStatus::ended);  // at the end of what was written
    ExpectWords(0x20, 1, 2, 3, 4);
    ExpectWords(0x21, 5, 6, 7, 8);
    EXPECT_EQ(Vu1PacketUsed(), 0u);
    // The block is gone after the kick.
    ref = Vu1PacketReserve(1);
    // The address is the one that worked in the kick before, so the failure shows that the mapping
    // lasted for that kick only. The failure count of 1 also shows that the first kick added none.
    ref[0] = GsQword{DmaTag(DMA_REF, 1, address), 0};
    EXPECT_EQ(Vu1PacketKick().status, DmaWalkStatus::badAddress);
    EXPECT_EQ(Vu1PacketFailures(), 1);
}

TEST_F(DmaVif1Test, APacketCutInsideAnUnpackDropsTheRestAndAFullPacketRefuses) {
    GsQword* q = Vu1PacketReserve(1);
    // The unpack asks for four quadwords but the tag carries no data, so the chain ends with all
    // of them owed. The kick has to drop that debt, or the next packet's words would be written to
    // 0x20.
    q[0] = GsQword{DmaTag(DMA_CNT, 0), (std::uint64_t{VifUnpack(VIF_UNPACK_V4_32, 4, 0x20)} << 32) | kStcycl44};
    Vu1PacketKick();
    EXPECT_TRUE(Vu1Vif().Idle());
    // The next chain's tag is not taken as that unpack's data.
    q = Vu1PacketReserve(2);
    q[0] = GsQword{DmaTag(DMA_CNT, 1), (std::uint64_t{VifUnpack(VIF_UNPACK_V4_32, 1, 0x30)} << 32) | kStcycl44};
    q[1] = GsQword{0x0000000900000009ull, 0x0000000900000009ull};
    Vu1PacketKick();
    ExpectWords(0x20, 0, 0, 0, 0);
    ExpectWords(0x30, 9, 9, 9, 9);

    // The kicks emptied the packet, so its full size can be reserved at once. One quadword more
    // gives null and not a write past the end, so callers must check the pointer; a reset makes
    // room again.
    EXPECT_NE(Vu1PacketReserve(kVu1PacketQwords), nullptr);
    EXPECT_EQ(Vu1PacketReserve(1), nullptr);
    Vu1Reset();
    EXPECT_NE(Vu1PacketReserve(1), nullptr);
}
