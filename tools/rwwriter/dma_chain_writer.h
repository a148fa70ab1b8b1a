#pragma once
// DMA chains for VU1 as the pipelines send them: tags with two VIF codes in
// their upper half, VIF code words and data quadwords, addressed from the
// chain's own start (window 0 of a DMA space).

#include <cstdint>
#include <vector>

#include "platform/gs/dma_vif1_walker.h"
#include "platform/gs/vif1.h"

namespace rwwriter {

class DmaChainWriter {
public:
    // A tag; returns its quadword index. Addresses are byte addresses.
    std::size_t Tag(DmaTagId id, std::uint32_t qwc, std::uint32_t addr = 0, std::uint32_t vif0 = 0,
                    std::uint32_t vif1 = 0);
    // A quadword of four words.
    void Words(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w);
    void Floats(float x, float y, float z, float w);
    // Sets the address field of an earlier tag.
    void Patch(std::size_t tag, std::uint32_t addr);
    std::size_t Quadwords() const { return m_words.size() / 4; }
    std::uint32_t AddressOf(std::size_t quadword) const { return static_cast<std::uint32_t>(quadword * 16); }
    const std::uint32_t* Data() const { return m_words.data(); }
    std::vector<std::uint8_t> Bytes() const;

private:
    std::vector<std::uint32_t> m_words;
};

// A chain of every tag kind the walker takes: cnt, next, ref, refs, call,
// ret and end, each unpacking to its own VU1 address from 0x100 on.
std::vector<std::uint8_t> WriteEveryTagChain();

}  // namespace rwwriter
