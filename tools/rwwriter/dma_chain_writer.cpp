/*
 * Builds a DMA chain as a growing array of 32-bit words, four to a quadword, so a quadword's index
 * times 16 is its byte address in the chain. A tag is often written before its target exists, so
 * the caller keeps the index that Tag returns and fills in the address with Patch once the
 * target's place is known. WriteEveryTagChain does this for its call, ref, refs and next tags.
 */
#include "rwwriter/dma_chain_writer.h"

#include <cstring>

namespace rwwriter {

std::size_t DmaChainWriter::Tag(DmaTagId id, std::uint32_t qwc, std::uint32_t addr, std::uint32_t vif0,
                                std::uint32_t vif1) {
    const std::uint64_t lo = DmaTag(id, qwc, addr);
    // Taken before Words appends, so it names the tag itself and not the quadword after it.
    const std::size_t index = Quadwords();
    Words(static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(lo >> 32), vif0, vif1);
    return index;
}

void DmaChainWriter::Words(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w) {
    m_words.insert(m_words.end(), {x, y, z, w});
}

void DmaChainWriter::Floats(float x, float y, float z, float w) {
    std::uint32_t u[4];
    const float f[4] = {x, y, z, w};
    std::memcpy(u, f, sizeof u);
    Words(u[0], u[1], u[2], u[3]);
}

// Word 1 of the tag's quadword holds the address. The mask clears bit 31 and the low four bits, so
// 0x47 is stored as 0x40.
void DmaChainWriter::Patch(std::size_t tag, std::uint32_t addr) { m_words[tag * 4 + 1] = addr & 0x7FFFFFF0u; }

std::vector<std::uint8_t> DmaChainWriter::Bytes() const {
    std::vector<std::uint8_t> out(m_words.size() * 4);
    if (!out.empty()) std::memcpy(out.data(), m_words.data(), out.size());
    return out;
}

std::vector<std::uint8_t> WriteEveryTagChain() {
    const std::uint32_t stcycl = VifStcycl(4, 4);
    DmaChainWriter w;
    // cnt: one quadword to 0x100
    w.Tag(DMA_CNT, 1, 0, stcycl, VifUnpack(VIF_UNPACK_V4_32, 1, 0x100));
    w.Words(1, 2, 3, 4);
    // call into a sub-chain further on, which returns here
    const std::size_t call = w.Tag(DMA_CALL, 0);
    // ref: data kept after the end tag
    const std::size_t ref = w.Tag(DMA_REF, 1, 0, stcycl, VifUnpack(VIF_UNPACK_V4_32, 1, 0x102));
    const std::size_t refs = w.Tag(DMA_REFS, 1, 0, stcycl, VifUnpack(VIF_UNPACK_V4_32, 1, 0x103));
    // next: jumps over a quadword that must not be sent
    const std::size_t next = w.Tag(DMA_NEXT, 0);
    w.Words(0xDEAD, 0xDEAD, 0xDEAD, 0xDEAD);
    // The next free quadword is where the end tag goes: index 7, so address 0x70.
    w.Patch(next, w.AddressOf(w.Quadwords()));
    w.Tag(DMA_END, 1, 0, VifCode(VIF_NOP, 0, 0), VifUnpack(VIF_UNPACK_V4_32, 1, 0x104));
    w.Words(9, 9, 9, 9);
    // These two quadwords lie behind the end tag and its data, so the walk reaches them through
    // ref (index 9, address 0x90) and refs (0xA0).
    const std::size_t refData = w.Quadwords();
    w.Words(5, 6, 7, 8);
    w.Words(10, 11, 12, 13);
    w.Patch(ref, w.AddressOf(refData));
    w.Patch(refs, w.AddressOf(refData + 1));
    // the called chain: one quadword to 0x101, then ret
    w.Patch(call, w.AddressOf(w.Quadwords()));
    w.Tag(DMA_RET, 1, 0, stcycl, VifUnpack(VIF_UNPACK_V4_32, 1, 0x101));
    w.Words(20, 21, 22, 23);
    return w.Bytes();
}

}  // namespace rwwriter
