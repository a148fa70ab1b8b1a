/*
 * Loads UV animations, shares them by reference count and plays them on materials. Animations are
 * read through a dictionary schema, and a material's stream chunk then looks its animation up by
 * name, so the dictionary must be current before the materials are read. During play,
 * RpMaterialUVAnimAddAnimTime moves the clock and RpMaterialUVAnimApplyUpdate turns it into a 2 by
 * 3 transform. That transform can be fetched only after an update has followed the last change of
 * animation.
 */
#include "platform/rw/rp_uv_anim.h"

#include <cmath>
#include <cstring>
#include <new>

#include "platform/rw/rp_material.h"
#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_text.h"

namespace {

// This and the next three functions adapt the typed animation functions to the untyped callbacks
// of the dictionary schema.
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

// Besides the callbacks, this object is the key to the current dictionary: the material reader
// asks for it by this address, the same one that RpUVAnimGetDictSchema hands out.
RtDictSchema g_schema{"UV animation dictionary", rwID_UVANIMDICT, rwID_ANIMANIMATION, nullptr, AddRef, Destroy,
                      Name, Read};

// Head of the animation struct in the stream, directly followed by the key frames; the layout must
// match the stored bytes.
struct AnimStruct {
    char name[32];
    RwInt32 numFrames;
    RwReal duration;
};

}  // namespace

namespace {

constexpr RwInt32 kMaxMaterialSlots = 8;

// A material's UV-animation chunk: u32 slot count (0 to 8), then a 32-byte
// name per slot, found in the current UV-animation dictionary. Slot 0 plays.
RwStream* ReadMaterialAnims(RwStream* stream, RwInt32 length, void* object, RwInt32, RwInt32) {
    RwUInt32 count = 0;
    if (length < 4 || RwStreamRead(stream, &count, 4) != 4) {
        RwLogError("material UV animation: payload cut short");
        return nullptr;
    }
    // The count is limited before it is multiplied, so the size cannot wrap. Two slots need 4 + 2
    // * 32 = 68 bytes.
    if (count > kMaxMaterialSlots || static_cast<RwUInt32>(length) < 4 + count * 32u) {
        RwLogError("material UV animation: %u slots in %d bytes", count, length);
        return nullptr;
    }
    auto* material = static_cast<RpMaterial*>(object);
    for (RwUInt32 i = 0; i < count; ++i) {
        char name[32];
        if (RwStreamRead(stream, name, sizeof name) != sizeof name) {
            RwLogError("material UV animation: name cut short");
            return nullptr;
        }
        name[31] = '\0';
        // Names of later slots are still read, to move the stream past them, but not used.
        if (i != 0) {
            continue;
        }
        const RtDict* dict = RtDictSchemaGetCurrentDict(&g_schema);
        auto* anim = dict != nullptr ? static_cast<RpUVAnim*>(RtDictFindNamedEntry(dict, name)) : nullptr;
        // A missing animation is logged but does not fail the load; the material simply gets none.
        if (anim == nullptr) {
            RwLogError("material UV animation \"%s\" is in no current dictionary; the material stays still", name);
            continue;
        }
        RpMaterialUVAnimSet(material, anim);
    }
    // Bytes beyond the names are skipped so that the stream ends up at the end of the chunk: with
    // 2 slots in 72 bytes, 4 remain.
    const RwUInt32 rest = static_cast<RwUInt32>(length) - 4 - count * 32u;
    return rest == 0 || RwStreamSkip(stream, rest) != nullptr ? stream : nullptr;
}

}  // namespace

bool RpUVAnimPluginAttach() {
    // The plugin asks for 0 bytes because the animation state lives in RpMaterial itself; the
    // registration is there to carry the stream reader. It is skipped if the plugin already has an
    // offset.
    if (RpMaterialGetPluginOffset(rpUVANIMPLUGINID) < 0 &&
        RpMaterialRegisterPlugin(0, rpUVANIMPLUGINID, nullptr, nullptr, nullptr) < 0) {
        return false;
    }
    return RpMaterialRegisterPluginStream(rpUVANIMPLUGINID, ReadMaterialAnims, nullptr, nullptr) >= 0;
}

RtDictSchema* RpUVAnimGetDictSchema() {
    return &g_schema;
}

RpUVAnim* RpUVAnimCreate(const char* name, RwInt32 numFrames, RwReal duration) {
    if (numFrames < 0 || numFrames > rpUVANIMMAXFRAMES) {
        return nullptr;
    }
    void* memory = RwMalloc(sizeof(RpUVAnim), rwMEMHINTDUR_EVENT);
    // Room for one key is taken even when there are none, so null can only mean failure.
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
    // The caller holds this first reference and gives it up with RpUVAnimDestroy.
    anim->refCount = 1;
    return anim;
}

// Drops one reference and frees the animation with the last one. The result is true even while
// others still hold it.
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
    // The sign is checked before the cast to unsigned, and the size against the bytes left before
    // any allocation.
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

bool RpMaterialUVAnimSet(RpMaterial* material, RpUVAnim* anim) {
    if (material == nullptr) {
        return false;
    }
    // The new reference is taken before the old one is dropped. Setting the same animation again
    // with a count of 1 goes to 2 and back to 1; the other way round it would be freed while in
    // use. Null just removes the current animation.
    if (anim != nullptr) {
        RpUVAnimAddRef(anim);
    }
    RpUVAnimDestroy(material->uvAnim.anim);
    material->uvAnim.anim = anim;
    material->uvAnim.time = 0.0f;
    // The old transform belongs to the previous animation, so it is withheld until the next
    // update.
    material->uvAnim.applied = false;
    return true;
}

bool RpMaterialUVAnimAddAnimTime(RpMaterial* material, RwReal seconds) {
    if (material == nullptr || !std::isfinite(seconds)) {
        return false;
    }
    RwReal t = material->uvAnim.time + seconds;
    const RpUVAnim* anim = material->uvAnim.anim;
    if (anim != nullptr && anim->duration > 0.0f) {
        // Time loops over the duration. With a duration of 2, time 1.5 plus 1 gives 0.5. fmod
        // keeps the sign, so 0.5 minus 1 gives -0.5, which the next line lifts to 1.5. Without an
        // animation or a positive duration, time just adds up.
        t = std::fmod(t, anim->duration);
        if (t < 0.0f) t += anim->duration;
    }
    material->uvAnim.time = t;
    return true;
}

bool RpMaterialUVAnimApplyUpdate(RpMaterial* material) {
    if (material == nullptr) {
        return false;
    }
    const RpUVAnim* anim = material->uvAnim.anim;
    // These values are used when there is no animation or it has no keys; a transform is still
    // computed and marked as applied.
    RpUVAnimKeyFrame key{0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (anim != nullptr && anim->numFrames > 0) {
        // The last key at or before the time, blended towards the next one.
        const RwReal t = material->uvAnim.time;
        RwInt32 i = 0;
        while (i + 1 < anim->numFrames && anim->frames[i + 1].time <= t) ++i;
        key = anim->frames[i];
        if (i + 1 < anim->numFrames) {
            const RpUVAnimKeyFrame& next = anim->frames[i + 1];
            const RwReal span = next.time - key.time;
            // With keys at 0 and 2, time 0.5 gives w = 0.25, so an offset going from 0 to 1 is at
            // 0.25. Before the first key the quotient is negative and the clamp holds that key;
            // after the last key no blending takes place.
            const RwReal w = span > 0.0f ? std::fmin(std::fmax((t - key.time) / span, 0.0f), 1.0f) : 0.0f;
            auto mix = [w](RwReal a, RwReal b) { return a + (b - a) * w; };
            key.scaleU = mix(key.scaleU, next.scaleU);
            key.scaleV = mix(key.scaleV, next.scaleV);
            key.rotation = mix(key.rotation, next.rotation);
            key.offsetU = mix(key.offsetU, next.offsetU);
            key.offsetV = mix(key.offsetV, next.offsetV);
        }
    }
    // Scale, then rotate, then offset.
    const RwReal c = std::cos(key.rotation);
    const RwReal s = std::sin(key.rotation);
    // Two rows of three: u becomes m[0] * u + m[1] * v + m[2], and v likewise from m[3] to m[5].
    // The rotation is in radians.
    RwReal* m = material->uvAnim.transform;
    m[0] = c * key.scaleU;
    m[1] = -s * key.scaleV;
    m[2] = key.offsetU;
    m[3] = s * key.scaleU;
    m[4] = c * key.scaleV;
    m[5] = key.offsetV;
    material->uvAnim.applied = true;
    return true;
}

// The pointer leads into the material, so the next update changes the values behind it.
const RwReal* RpMaterialUVAnimGetTransform(const RpMaterial* material) {
    return material->uvAnim.applied ? material->uvAnim.transform : nullptr;
}
