#pragma once
// What the game's pipelines send to VU1, built quadword by quadword: the
// skin upload of the entity object set-up, the entity light packet, the
// mesh-batch instance blocks and the lit header; and the VU1 data addresses
// (quadwords) that the game's programs read.

#include <cstddef>
#include <cstdint>

#include "platform/gs/gs_gif.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_types.h"

constexpr std::uint32_t kVu1SkinWords = 0x2d4;
constexpr std::uint32_t kVu1BonePalette = 0x2d5;
constexpr std::uint32_t kVu1LitAmbient = 0x2fd;
constexpr std::uint32_t kVu1LitLightColour = 0x2fe;
constexpr std::uint32_t kVu1BatchHeader = 0x2ff;
constexpr std::uint32_t kVu1BatchRecords = 0x300;
constexpr std::uint32_t kVu1AtomicLtm = 0x3df;
constexpr std::uint32_t kVu1EntityLights = 0x3e3;
constexpr std::uint32_t kVu1SingleHeader = 0x3ea;
constexpr std::uint32_t kVu1SingleRecord = 0x3eb;

constexpr int kMaxPaletteBones = 64;
constexpr int kMaxBatchInstances = 46;
constexpr int kInstanceRecordQwords = 5;

// Quadwords of a skin upload: the skin words, and with dirty bones the
// palette and the LTM (no palette transfer for 0 bones).
std::uint32_t SkinUploadQwords(int bones, bool bonesDirty);
// Writes it; bones must lie in 0..64. Returns the quadwords written.
std::uint32_t WriteSkinUpload(GsQword* out, const std::uint32_t skinWords[4], int bones, bool bonesDirty,
                              const RwMatrix* palette, const RwMatrix* ltm);

// The 10-quadword entity light packet: ambient, four colours, four
// directions (w 0) unpacked to 0x3e3.
constexpr std::uint32_t kEntityLightPacketQwords = 10;
void WriteEntityLightPacket(GsQword out[kEntityLightPacketQwords], const RwRGBAReal& ambient,
                            const RwRGBAReal colours[4], const RwV3d directions[4]);

// One 80-byte instance record: the matrix rows with the class word in the
// position's w, then four tail floats (tint, or local light direction).
struct InstanceRecord {
    float words[kInstanceRecordQwords * 4];
};
InstanceRecord MakeInstanceRecord(const RwMatrix& matrix, std::uint32_t classWord, const float tail[4]);

// An instance block of n records unpacked to `address` (0x2ff or 0x3ea):
// 5n + 5 quadwords; n must lie in 1..46.
constexpr std::uint32_t InstanceBlockQwords(int n) { return 5u * static_cast<std::uint32_t>(n) + 5u; }
std::uint32_t WriteInstanceBlock(GsQword* out, const InstanceRecord* records, int n, std::uint32_t address);

// The lit batch header: ambient, light colour, light direction to 0x2fd.
constexpr std::uint32_t kLitHeaderQwords = 4;
void WriteLitHeader(GsQword out[kLitHeaderQwords], const RwRGBAReal& ambient, const RwRGBAReal& lightColour,
                    const RwV3d& lightDirection);

// Sends qwc quadwords of an outside block (prebuilt VU1 data, such as a
// visibility item's instance block) by reference, with STCYCL 4,4 and
// UNPACK V4-32 to `address`: maps the block for the next kick and writes the
// ref tag into the open packet. False (nothing written) when the run is not
// quadword-aligned within the block, leaves it, is not 1..256 quadwords,
// would pass the end of VU1 memory, or the packet is full.
bool UploadByReference(const void* block, std::size_t blockBytes, std::size_t offset, std::uint32_t qwc,
                       std::uint32_t address);

// The upper half of a tag: STCYCL cl, wl then UNPACK V4-32 of count
// quadwords to a VU1 address.
std::uint64_t UnpackV4Codes(int cycle, int write, std::uint32_t count, std::uint32_t address);
