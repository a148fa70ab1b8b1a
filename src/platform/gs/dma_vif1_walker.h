#pragma once
// Channel 1 (VIF1) in chain mode: walks DMA tags through a DmaSpace and feeds
// each tag's upper half and its data to the VIF. Tags: refe, cnt, next, ref,
// refs, call, ret, end. Every tag and transfer is checked against the space;
// the walk stops on a bad address, after too many tags or too deep calls,
// and when the VIF refuses a code, each with a log line.

#include <cstdint>

#include "platform/gs/dma_space.h"
#include "platform/gs/vif1.h"

enum DmaTagId : std::uint32_t {
    DMA_REFE = 0,
    DMA_CNT = 1,
    DMA_NEXT = 2,
    DMA_REF = 3,
    DMA_REFS = 4,
    DMA_CALL = 5,
    DMA_RET = 6,
    DMA_END = 7,
};

// The low 64 bits of a tag: count, id, address.
constexpr std::uint64_t DmaTag(DmaTagId id, std::uint32_t qwc, std::uint32_t addr = 0) {
    return (static_cast<std::uint64_t>(addr & 0x7FFFFFF0u) << 32) | (static_cast<std::uint64_t>(id) << 28) |
           (qwc & 0xFFFFu);
}

enum class DmaWalkStatus {
    ended,          // an end, refe or outermost ret tag, or the stop address
    badAddress,     // a tag or transfer outside the space, or misaligned
    tooManyTags,
    callTooDeep,
    vifRefused,
};

struct DmaWalkLimits {
    int maxTags = 16384;
    int maxCallDepth = 2;  // the channel's two address-save registers
};

struct DmaWalkResult {
    DmaWalkStatus status;
    int tags;              // tags taken
    std::uint32_t lastTag; // address of the last tag read
};

// Walks from `start`. Reaching `stopAt` (the end of what was written) where a
// tag is due ends the walk as an end tag would.
DmaWalkResult DmaWalkToVif1(const DmaSpace& space, std::uint32_t start, Vif1& vif,
                            const DmaWalkLimits& limits = DmaWalkLimits{},
                            std::uint32_t stopAt = 0xFFFFFFFFu);

const char* DmaWalkStatusName(DmaWalkStatus status);
