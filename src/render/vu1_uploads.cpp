/*
 * Builds the DMA and VIF data that carries skins, lights and instances to VU1 memory. Each
 * transfer starts with a quadword holding a DMA tag in its low half and the STCYCL and UNPACK
 * codes in its high half, followed by the data. The writers fill a buffer the caller has sized,
 * using the quadword counts from the header; UploadByReference instead reserves its tag in the
 * open packet and leaves the data where it is.
 */
#include "render/vu1_uploads.h"

#include <cstring>

#include "platform/gs/dma_vif1_walker.h"
#include "platform/gs/vif1.h"
#include "platform/gs/vu1_memory.h"
#include "platform/gs/vu1_packet.h"

namespace {

GsQword Floats(float x, float y, float z, float w) {
    const float f[4] = {x, y, z, w};
    GsQword q{};
    std::memcpy(&q, f, sizeof q);
    return q;
}

GsQword Colour(const RwRGBAReal& c) { return Floats(c.red, c.green, c.blue, c.alpha); }

// A matrix as four rows of x, y, z and w (0 for the axes, 1 for the position).
void WriteMatrix(GsQword* out, const RwMatrix& m) {
    out[0] = Floats(m.right.x, m.right.y, m.right.z, 0.0f);
    out[1] = Floats(m.up.x, m.up.y, m.up.z, 0.0f);
    out[2] = Floats(m.at.x, m.at.y, m.at.z, 0.0f);
    out[3] = Floats(m.pos.x, m.pos.y, m.pos.z, 1.0f);
}

}  // namespace

// STCYCL sits in the low word because VIF1 takes the lower word first, and the cycle must be set
// before the UNPACK that uses it.
std::uint64_t UnpackV4Codes(int cycle, int write, std::uint32_t count, std::uint32_t address) {
    const std::uint32_t stcycl = VifStcycl(static_cast<std::uint32_t>(cycle), static_cast<std::uint32_t>(write));
    const std::uint32_t unpack = VifUnpack(VIF_UNPACK_V4_32, count, address);
    return (static_cast<std::uint64_t>(unpack) << 32) | stcycl;
}

std::uint32_t SkinUploadQwords(int bones, bool bonesDirty) {
    if (!bonesDirty) return 2;
    // Must agree with what WriteSkinUpload writes: 64 dirty bones take 2 + 257 + 5 = 264
    // quadwords, 0 dirty bones take 7.
    return 2 + (bones > 0 ? 1 + 4u * static_cast<std::uint32_t>(bones) : 0) + 5;
}

std::uint32_t WriteSkinUpload(GsQword* out, const std::uint32_t skinWords[4], int bones, bool bonesDirty,
                              const RwMatrix* palette, const RwMatrix* ltm) {
    std::uint32_t n = 0;
    out[n++] = GsQword{DmaTag(DMA_CNT, 1), UnpackV4Codes(4, 4, 1, kVu1SkinWords)};
    std::memcpy(&out[n++], skinWords, 16);
    // With clean bones the palette and LTM already in VU1 memory are used again, and neither
    // pointer is read.
    if (!bonesDirty) return n;
    if (bones > 0) {
        const auto count = 4u * static_cast<std::uint32_t>(bones);
        // 64 bones: 256 quadwords, which the unpack's count field holds as 0.
        out[n++] = GsQword{DmaTag(DMA_CNT, count), UnpackV4Codes(1, 1, count, kVu1BonePalette)};
        for (int b = 0; b < bones; ++b, n += 4) WriteMatrix(&out[n], palette[b]);
    }
    out[n++] = GsQword{DmaTag(DMA_CNT, 4), UnpackV4Codes(4, 4, 4, kVu1AtomicLtm)};
    WriteMatrix(&out[n], *ltm);
    return n + 4;
}

void WriteEntityLightPacket(GsQword out[kEntityLightPacketQwords], const RwRGBAReal& ambient,
                            const RwRGBAReal colours[4], const RwV3d directions[4]) {
    // Nine data quadwords follow the tag: one ambient, four colours and four directions.
    out[0] = GsQword{DmaTag(DMA_CNT, 9), UnpackV4Codes(4, 4, 9, kVu1EntityLights)};
    out[1] = Colour(ambient);
    for (int i = 0; i < 4; ++i) {
        out[2 + i] = Colour(colours[i]);
        out[6 + i] = Floats(directions[i].x, directions[i].y, directions[i].z, 0.0f);
    }
}

InstanceRecord MakeInstanceRecord(const RwMatrix& matrix, std::uint32_t classWord, const float tail[4]) {
    InstanceRecord r{};
    GsQword rows[4];
    WriteMatrix(rows, matrix);
    std::memcpy(r.words, rows, sizeof rows);
    // Replaces the 1 that WriteMatrix put in the position's w. Copying the bytes keeps the class
    // word's bits, which a conversion to float would change.
    std::memcpy(&r.words[15], &classWord, 4);
    std::memcpy(&r.words[16], tail, 16);
    return r;
}

std::uint32_t WriteInstanceBlock(GsQword* out, const InstanceRecord* records, int n, std::uint32_t address) {
    if (n < 1 || n > kMaxBatchInstances) return 0;
    // The header quadword plus five per record: 2 records unpack 11 quadwords, and the whole block
    // is 4 + 10 + 1 = 15.
    const std::uint32_t count = 5u * static_cast<std::uint32_t>(n) + 1;
    out[0] = GsQword{DmaTag(DMA_CNT, 1), 0};
    // Makes VIF1 wait for the running VU1 program to end before the unpack overwrites data it may
    // still be reading.
    out[1] = GsQword{VifCode(VIF_FLUSH, 0, 0), 0};
    out[2] = GsQword{DmaTag(DMA_CNT, count), UnpackV4Codes(4, 4, count, address)};
    // The count goes in the x word; z starts at 0 and is set to 1 by the program that draws the
    // block.
    out[3] = GsQword{static_cast<std::uint64_t>(static_cast<std::uint32_t>(n)), 0};
    std::memcpy(&out[4], records, sizeof(InstanceRecord) * static_cast<std::size_t>(n));
    // The end tag stops the DMA chain, so the block has to come last in it.
    out[4 + 5 * n] = GsQword{DmaTag(DMA_END, 0), 0};
    return InstanceBlockQwords(n);
}

// The direction lands on 0x2ff, which is also the batch header. The instance block must therefore
// be sent after this, or the count read there would be the bits of the direction's x.
void WriteLitHeader(GsQword out[kLitHeaderQwords], const RwRGBAReal& ambient, const RwRGBAReal& lightColour,
                    const RwV3d& lightDirection) {
    out[0] = GsQword{DmaTag(DMA_CNT, 3), UnpackV4Codes(4, 4, 3, kVu1LitAmbient)};
    out[1] = Colour(ambient);
    out[2] = Colour(lightColour);
    out[3] = Floats(lightDirection.x, lightDirection.y, lightDirection.z, 0.0f);
}

bool UploadByReference(const void* block, std::size_t blockBytes, std::size_t offset, std::uint32_t qwc,
                       std::uint32_t address) {
    // Testing the address first keeps the subtraction from wrapping below zero.
    if (block == nullptr || qwc < 1 || qwc > 256 || address >= kVu1DataQwords || qwc > kVu1DataQwords - address) {
        return false;
    }
    // Quadword-aligned within the block, as a DMA address into it must be;
    // the window starts at the run itself, so the host address may be any.
    if (offset % 16 != 0 || offset > blockBytes || std::size_t{qwc} * 16 > blockBytes - offset) return false;
    std::uint32_t base = 0;
    // Room for the tag is checked before mapping, so a full packet does not leave a block mapped
    // with no tag referring to it.
    if (Vu1PacketUsed() + 1 > kVu1PacketQwords ||
        !Vu1PacketMapBlock(static_cast<const std::uint8_t*>(block) + offset, std::size_t{qwc} * 16, &base)) {
        return false;
    }
    GsQword* tag = Vu1PacketReserve(1);
    if (tag == nullptr) return false;
    *tag = GsQword{DmaTag(DMA_REF, qwc, base), UnpackV4Codes(4, 4, qwc, address)};
    return true;
}
