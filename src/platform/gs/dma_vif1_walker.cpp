/*
 * Follows a chain of DMA tags from a start address and passes what they carry to the VIF in order.
 * Each round resolves a tag, feeds its upper half, feeds its data if there is any, and only then
 * lets the tag id choose the next address. A call saves its return address in a small local stack
 * that ret pops. Data already fed stays fed when a later tag stops the walk.
 */
#include "platform/gs/dma_vif1_walker.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint64_t kAddressLimit = 0x80000000u;

DmaWalkResult Fail(DmaWalkStatus status, int tags, std::uint32_t at, const char* why) {
    std::fprintf(stderr, "dma: chain stopped at tag 0x%08x: %s\n", static_cast<unsigned>(at), why);
    return DmaWalkResult{status, tags, at};
}

}  // namespace

DmaWalkResult DmaWalkToVif1(const DmaSpace& space, std::uint32_t start, Vif1& vif, const DmaWalkLimits& limits,
                            std::uint32_t stopAt) {
    // The array bounds the depth as well: a larger maxCallDepth is cut to 8.
    std::uint32_t returns[8];
    const int maxDepth = limits.maxCallDepth < 8 ? limits.maxCallDepth : 8;
    int depth = 0;
    int tags = 0;
    std::uint32_t at = start;
    for (;;) {
        // Tested before the tag is counted or resolved, so stopAt may lie just past the mapped
        // bytes.
        if (at == stopAt) return DmaWalkResult{DmaWalkStatus::ended, tags, at};
        // This limit also ends a chain that loops, such as a next tag that names itself.
        if (tags >= limits.maxTags) return Fail(DmaWalkStatus::tooManyTags, tags, at, "too many tags");
        const std::uint8_t* tag = space.Resolve(at, 1);
        if (tag == nullptr) return Fail(DmaWalkStatus::badAddress, tags, at, "tag outside the chain's memory");
        ++tags;
        std::uint64_t lo = 0;
        std::memcpy(&lo, tag, 8);
        // For example, DmaTag(DMA_REF, 2, 0x10000040) is 0x1000004030000002: count 2, id 3,
        // address 0x10000040.
        const std::uint32_t qwc = static_cast<std::uint32_t>(lo & 0xFFFF);
        const auto id = static_cast<DmaTagId>((lo >> 28) & 7);
        if ((lo >> 63) != 0) return Fail(DmaWalkStatus::badAddress, tags, at, "tag names scratchpad memory");
        const std::uint32_t addr = static_cast<std::uint32_t>((lo >> 32) & 0x7FFFFFFF);
        // The first address behind the tag and its inline data: a tag at 0x100 with count 2 gives
        // 0x130.
        const std::uint64_t after = static_cast<std::uint64_t>(at) + 16 + std::uint64_t{qwc} * 16;
        // The tag's upper half goes to the VIF first.
        if (!vif.Feed(tag + 8, 2)) return Fail(DmaWalkStatus::vifRefused, tags, at, "VIF code refused");
        const bool dataAtAddr = id == DMA_REFE || id == DMA_REF || id == DMA_REFS;
        if (!dataAtAddr && after > kAddressLimit) {
            return Fail(DmaWalkStatus::badAddress, tags, at, "data past the address range");
        }
        if (qwc != 0) {
            const std::uint8_t* data = space.Resolve(dataAtAddr ? addr : at + 16, qwc);
            if (data == nullptr) return Fail(DmaWalkStatus::badAddress, tags, at, "data outside the chain's memory");
            if (!vif.Feed(data, std::size_t{qwc} * 4)) {
                return Fail(DmaWalkStatus::vifRefused, tags, at, "VIF code refused");
            }
        }
        // The data is out by now, so refe and end still deliver theirs before the walk ends, and
        // next and call send the data behind the tag before they jump.
        switch (id) {
            case DMA_CNT:
                at = static_cast<std::uint32_t>(after);
                break;
            case DMA_NEXT:
                at = addr;
                break;
            case DMA_REF:
            case DMA_REFS:
                // The data lay elsewhere, so the next tag follows this one directly and the count
                // is not skipped.
                at += 16;
                break;
            case DMA_CALL:
                if (depth >= maxDepth) return Fail(DmaWalkStatus::callTooDeep, tags, at, "calls nested too deep");
                returns[depth++] = static_cast<std::uint32_t>(after);
                at = addr;
                break;
            case DMA_RET:
                if (depth == 0) return DmaWalkResult{DmaWalkStatus::ended, tags, at};
                at = returns[--depth];
                break;
            case DMA_REFE:
            case DMA_END:
                return DmaWalkResult{DmaWalkStatus::ended, tags, at};
        }
    }
}

const char* DmaWalkStatusName(DmaWalkStatus status) {
    switch (status) {
        case DmaWalkStatus::ended: return "ended";
        case DmaWalkStatus::badAddress: return "bad address";
        case DmaWalkStatus::tooManyTags: return "too many tags";
        case DmaWalkStatus::callTooDeep: return "calls too deep";
        case DmaWalkStatus::vifRefused: return "VIF code refused";
    }
    return "?";
}
