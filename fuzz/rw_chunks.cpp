// The engine's chunk readers over a stream from a file: the first byte
// names the reader (chunk headers, clump, world, texture dictionary,
// matrix, spline, UV-animation dictionary; 0x08 reads worlds and
// dictionaries into a memory block), the rest is the stream. No reader
// leaves its chunk or the stream, and what a read makes is destroyed whole.

#include "input_balance.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_matrix_stream.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The order is part of the input format: the first byte modulo eReaderCount picks the reader, so
// moving an entry changes what existing inputs test.
enum Reader { eHeaders, eClump, eWorld, eTexDictionary, eMatrix, eSpline, eUvAnimDictionary, eReaderCount };

// This bit also counts in the modulo that picks the reader: 0x02 is a world without the block,
// 0x09 (9 % 7 = 2) a world with it, and 0x0A (10 % 7 = 3) a texture dictionary with it.
constexpr std::uint8_t kUseBlock = 0x08;
// Bounds the recursion of WalkChildren; chunks met at this depth are skipped whole.
constexpr int kMaxNesting = 8;

// Walks the children of a chunk the way the readers enter them.
void WalkChildren(RwStream* stream, RwUInt32 length, int depth) {
    RwChunkReader chunk(stream, length, "fuzzed");
    RwUInt32 type = 0;
    RwUInt32 childLength = 0;
    // A chunk header is 12 bytes, so a shorter remainder cannot hold another child.
    while (chunk.Remaining() >= 12 && chunk.EnterAny(&type, &childLength)) {
        // Struct and string chunks hold plain data, not child chunks, and are skipped instead of
        // entered.
        if (depth < kMaxNesting && type != rwID_STRUCT && type != rwID_STRING) {
            WalkChildren(stream, childLength, depth + 1);
        } else if (!chunk.Skip(childLength)) {
            return;
        }
    }
    chunk.Finish();
}

void ReadHeaders(RwStream* stream) {
    RwChunkHeaderInfo header{};
    while (RwStreamReadChunkHeaderInfo(stream, &header)) {
        if (!RwStreamVersionSupported(header.version)) {
            // A chunk of an unsupported version is passed over by its stated length, and the walk
            // goes on behind it; a failed skip ends it.
            if (!RwStreamSkip(stream, header.length)) return;
            continue;
        }
        WalkChildren(stream, header.length, 0);
    }
}

// Takes ownership of the clump. The clone goes first, so whatever the two share must survive one
// destruction and be released by the second.
void UseClump(RpClump* clump) {
    if (RpClump* clone = RpClumpClone(clump)) RpClumpDestroy(clone);
    RpClumpDestroy(clump);
}

void Read(int reader, bool useBlock, RwStream* stream) {
    // The 64 KB storage is kept between inputs, while the block that describes it starts each read
    // with nothing used.
    static std::vector<RwUInt8> storage(1 << 16);
    RwMemoryBlock block{storage.data(), 0, static_cast<RwUInt32>(storage.size())};
    RwUInt32 length = 0;
    switch (reader) {
        case eHeaders: ReadHeaders(stream); break;
        case eClump:
            if (RwStreamFindChunk(stream, rwID_CLUMP, &length, nullptr))
                if (RpClump* clump = RpClumpStreamRead(stream, length)) UseClump(clump);
            break;
        case eWorld:
            if (RwStreamFindChunk(stream, rwID_WORLD, &length, nullptr)) {
                if (RpWorld* world = RpWorldStreamRead(stream, useBlock ? &block : nullptr, length)) {
                    // A world read into the block has parts inside this storage, which did not
                    // come from the engine's allocator. The range is set just for the destruction
                    // and cleared right after, so it cannot affect later frees.
                    if (useBlock) RwEngineSetIgnoredFreeRange(storage.data(), storage.size());
                    RpWorldDestroy(world);
                    RwEngineSetIgnoredFreeRange(nullptr, 0);
                }
                // Checked whether or not the read succeeded. Without the block, used stays 0 and
                // the test passes.
                if (block.used > block.size) std::abort();
            }
            break;
        case eTexDictionary:
            if (RwStreamFindChunk(stream, rwID_TEXDICTIONARY, &length, nullptr)) {
                if (RwTexDictionary* dict = RwTexDictionaryStreamRead(stream, useBlock ? &block : nullptr)) {
                    RwTexDictionaryFindNamedTexture(dict, "ground");
                    if (useBlock) RwEngineSetIgnoredFreeRange(storage.data(), storage.size());
                    RwTexDictionaryDestroy(dict);
                    RwEngineSetIgnoredFreeRange(nullptr, 0);
                }
                if (block.used > block.size) std::abort();
            }
            break;
        case eMatrix:
            if (RwStreamFindChunk(stream, rwID_MATRIX, &length, nullptr)) {
                RwMatrix m{};
                if (RwMatrixStreamRead(stream, &m, length)) RwMatrixOptimize(&m, nullptr);
            }
            break;
        case eSpline:
            if (RwStreamFindChunk(stream, rwID_SPLINE, &length, nullptr)) {
                if (RpSpline* spline = RpSplineStreamRead(stream, length)) {
                    RwV3d p{};
                    RwV3d d{};
                    // Both ends of the path and a point between them; the ends are where picking a
                    // segment could step off the control points.
                    for (RwReal t : {0.0f, 0.3f, 1.0f}) RpSplineFindPosition(spline, rpSPLINEPATHSMOOTH, t, &p, &d);
                    RpSplineDestroy(spline);
                }
            }
            break;
        case eUvAnimDictionary:
            if (RwStreamFindChunk(stream, rwID_UVANIMDICT, &length, nullptr)) {
                // The dictionary is read through the UV-animation schema, so that plug-in must be
                // attached before the engine opens.
                if (RtDict* dict = RtDictSchemaStreamReadDict(RpUVAnimGetDictSchema(), stream, length)) {
                    RtDictFindNamedEntry(dict, "water");
                    RtDictDestroy(dict);
                }
            }
            break;
        default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte must exist to name the reader, and the upper limit lets the stream's length
    // fit the 32-bit cast below.
    if (size < 1 || size > 0xFFFFFFFFu) return 0;
    const InputBalance balance;
    const RwEngineOpenParams params{0};
    // Plug-ins are attached between init and open, as the engine fixes its object layouts when it
    // opens. None of these steps depends on the input, so a failure aborts instead of being passed
    // over.
    if (!RwEngineInit(nullptr, 0, 0x10000) || !RpCollisionPluginAttach() || !RpHAnimPluginAttach() ||
        !RpSkinPluginAttach() || !RpUserDataPluginAttach() || !RpMatFXPluginAttach() || !RpUVAnimPluginAttach() ||
        !RwEngineOpen(&params) || !RwEngineStart())
        std::abort();

    // A copy without the reader byte, writable as RwMemory wants it; one byte of input gives an
    // empty stream. It has to outlive the stream.
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) std::abort();
    Read(data[0] % eReaderCount, (data[0] & kUseBlock) != 0, stream);
    // Holds after a refused read as well as a successful one, and is tested while the stream is
    // still open.
    if (RwStreamGetPosition(stream) > bytes.size()) std::abort();
    RwStreamClose(stream, nullptr);

    // The engine is taken down in the reverse order of its start for every input, before the
    // balance goes out of scope, so nothing of it carries over to the next.
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
    return 0;
}
