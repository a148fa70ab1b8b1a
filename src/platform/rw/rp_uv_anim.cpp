#include "platform/rw/rp_uv_anim.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_text.h"

namespace {

void* AddRef(void* entry) {
    return RpUVAnimAddRef(static_cast<RpUVAnim*>(entry));
}
bool Destroy(void* entry) {
    return RpUVAnimDestroy(static_cast<RpUVAnim*>(entry));
}
const char* Name(const void* entry) {
    return static_cast<const RpUVAnim*>(entry)->name;
}
void* Read(RwStream* stream, RwUInt32 length) {
    return RpUVAnimStreamRead(stream, length);
}

RtDictSchema g_schema{"UV animation dictionary", rwID_UVANIMDICT, rwID_ANIMANIMATION, nullptr, AddRef, Destroy,
                      Name, Read};

struct AnimStruct {
    char name[32];
    RwInt32 numFrames;
    RwReal duration;
};

}  // namespace

bool RpUVAnimPluginAttach() {
    return true;
}

RtDictSchema* RpUVAnimGetDictSchema() {
    return &g_schema;
}

RpUVAnim* RpUVAnimCreate(const char* name, RwInt32 numFrames, RwReal duration) {
    if (numFrames < 0 || numFrames > rpUVANIMMAXFRAMES) {
        return nullptr;
    }
    void* memory = RwMalloc(sizeof(RpUVAnim), rwMEMHINTDUR_EVENT);
    auto* frames = static_cast<RpUVAnimKeyFrame*>(
        RwCalloc(numFrames > 0 ? static_cast<std::size_t>(numFrames) : 1, sizeof(RpUVAnimKeyFrame),
                 rwMEMHINTDUR_EVENT));
    if (memory == nullptr || frames == nullptr) {
        RwFree(memory);
        RwFree(frames);
        return nullptr;
    }
    auto* anim = new (memory) RpUVAnim{};
    RwTextCopy(anim->name, sizeof anim->name, name);
    anim->duration = duration;
    anim->numFrames = numFrames;
    anim->frames = frames;
    anim->refCount = 1;
    return anim;
}

bool RpUVAnimDestroy(RpUVAnim* anim) {
    if (anim == nullptr) {
        return false;
    }
    if (--anim->refCount > 0) {
        return true;
    }
    RwFree(anim->frames);
    RwFree(anim);
    return true;
}

RpUVAnim* RpUVAnimAddRef(RpUVAnim* anim) {
    ++anim->refCount;
    return anim;
}

RpUVAnim* RpUVAnimStreamRead(RwStream* stream, RwUInt32 chunkLength) {
    RwChunkReader chunk(stream, chunkLength, "UV animation");
    RwUInt32 structLength = 0;
    if (!chunk.Enter(rwID_STRUCT, &structLength)) {
        return nullptr;
    }
    RwChunkReader fields(stream, structLength, "UV animation struct");
    AnimStruct head{};
    if (!fields.Read(&head, sizeof head)) {
        return nullptr;
    }
    if (head.numFrames < 0 || head.numFrames > rpUVANIMMAXFRAMES || !std::isfinite(head.duration) ||
        !fields.Fits(static_cast<RwUInt32>(head.numFrames), sizeof(RpUVAnimKeyFrame))) {
        fields.Fail("frame count or duration does not fit");
        return nullptr;
    }
    head.name[31] = '\0';
    RpUVAnim* anim = RpUVAnimCreate(head.name, head.numFrames, head.duration);
    if (anim == nullptr) {
        return nullptr;
    }
    if (!fields.ReadArray(anim->frames, static_cast<RwUInt32>(head.numFrames), sizeof(RpUVAnimKeyFrame)) ||
        !fields.Finish() || !chunk.Finish()) {
        RpUVAnimDestroy(anim);
        return nullptr;
    }
    return anim;
}
