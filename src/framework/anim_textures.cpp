/*
 * Swaps the textures of registered materials through sequences read from level data.
 * ReadAnimTextureDictionary has to run before ReadAnimTextureDefs, which looks texture names up in
 * g_dictionary and takes a reference to each texture it keeps. AnimTextureAdd then ties a material
 * to the definition that bears its texture's name, so the definitions must be in g_defs by that
 * time. AnimTexturesUpdate advances the steppable definitions and sets the new texture on their
 * uses.
 */
#include "framework/anim_textures.h"

#include "core/host_log.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"

#include <cstring>

namespace {

// The level's one set of animated textures, stepped by the frame hook and reset with the level.
std::vector<AnimTextureDef*> g_defs;
RwTexDictionary* g_dictionary = nullptr;

// A name of up to 255 bytes, cut to the 31 characters its field holds.
bool ReadName(RwStream* stream, char (&out)[32]) {
    // The length byte is at most 255, so the name fits the buffer. All n bytes are read even when
    // the name is cut, which leaves the stream at the next field: a 40-byte name consumes 40 and
    // keeps 31.
    std::uint8_t n = 0;
    char buffer[256];
    if (RwStreamRead(stream, &n, 1) != 1 || RwStreamRead(stream, buffer, n) != n) return false;
    const std::size_t keep = n < 31 ? n : 31;
    std::memcpy(out, buffer, keep);
    out[keep] = '\0';
    return true;
}

bool ReadU32(RwStream* stream, std::uint32_t* out) { return RwStreamReadUInt32(stream, out, 4) != nullptr; }

// A definition the update can step: a sequence whose every index names a texture it has.
bool Steppable(const AnimTextureDef& d) {
    if (d.sequenceLength <= 0) return false;
    // AnimTexturesUpdate indexes textures without a check of its own and relies on this one.
    for (int i = 0; i < d.sequenceLength; ++i)
        if (d.sequence[i] < 0 || d.sequence[i] >= d.textureCount) return false;
    return true;
}

// Definitions hold their textures: a later dictionary may replace the one
// they came from.
void DestroyDef(AnimTextureDef* d) {
    // Gives back the references that ReadAnimTextureDefs took, one per counted texture.
    for (int i = 0; i < d->textureCount; ++i) RwTextureDestroy(d->textures[i]);
    delete d;
}

}  // namespace

void AnimTexturesInit() {
    AnimTexturesShutdown();
}

void AnimTexturesShutdown() {
    // The definitions' own references keep their textures alive past the dictionary, so DestroyDef
    // can still release them afterwards.
    if (g_dictionary) RwTexDictionaryDestroy(g_dictionary);
    g_dictionary = nullptr;
    for (AnimTextureDef* d : g_defs) DestroyDef(d);
    g_defs.clear();
}

void AnimTexturesUpdate() {
    for (AnimTextureDef* d : g_defs) {
        if (!d->steps) continue;
        // With a rate of 15 the limit is 60 / 15 = 4: four frames pass and the fifth steps. A rate
        // above 60 gives a limit of 0, so every frame steps.
        if (++d->frameCounter <= 60 / d->rate) continue;
        d->frameCounter = 0;
        if (++d->position >= d->sequenceLength) d->position = 0;
        RwTexture* t = d->textures[d->sequence[d->position]];
        for (const AnimTextureUse& u : d->uses)
            if (RpMaterialGetRefCount(u.material) != 0) RpMaterialSetTexture(u.material, t);
    }
}

void AnimTextureAdd(RpMaterial* material, const void* key) {
    RwTexture* t = RpMaterialGetTexture(material);
    if (!t) return;
    for (AnimTextureDef* d : g_defs) {
        // The first definition with the name takes the material. The same pair added twice is
        // recorded twice, and AnimTextureRemove takes out one record per call.
        if (std::strcmp(d->name, RwTextureGetName(t)) == 0) {
            d->uses.push_back({material, key});
            return;
        }
    }
}

void AnimTextureRemove(RpMaterial* material, const void* key) {
    for (AnimTextureDef* d : g_defs) {
        for (auto it = d->uses.begin(); it != d->uses.end(); ++it) {
            if (it->material == material && it->key == key) {
                // erase invalidates the iterator, so the walk has to end here.
                d->uses.erase(it);
                return;
            }
        }
    }
}

void SetAnimTextureDictionary(RwTexDictionary* dict) {
    // The module owns the dictionary it is given. The second test keeps one that is set again from
    // being destroyed while still in use.
    if (g_dictionary && g_dictionary != dict) RwTexDictionaryDestroy(g_dictionary);
    g_dictionary = dict;
}

RwTexture* FindAnimTexture(const char* name) {
    return g_dictionary ? RwTexDictionaryFindNamedTexture(g_dictionary, name) : nullptr;
}

int AnimTextureDefCount() { return static_cast<int>(g_defs.size()); }
const AnimTextureDef* AnimTextureDefAt(int index) {
    return index >= 0 && index < AnimTextureDefCount() ? g_defs[static_cast<std::size_t>(index)] : nullptr;
}

bool ReadAnimTextureDictionary(RwStream* stream) {
    RwUInt32 length = 0, version = 0;
    if (!RwStreamFindChunk(stream, rwID_TEXDICTIONARY, &length, &version)) return false;
    RwTexDictionary* dict = RwTexDictionaryStreamRead(stream);
    if (!dict) {
        HostLog("animated textures: their texture dictionary could not be read\n");
        return false;
    }
    SetAnimTextureDictionary(dict);
    return true;
}

bool ReadAnimTextureDefs(RwStream* stream) {
    std::uint32_t reserved = 0, count = 0;
    // The first word is read only to move the stream on to the count.
    if (!ReadU32(stream, &reserved) || !ReadU32(stream, &count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* d = new AnimTextureDef;
        std::uint32_t rate = 0, length = 0, textures = 0;
        bool ok = ReadName(stream, d->name) && ReadU32(stream, &rate);
        // A rate of 0xFFFFFFFF means that the stream holds no sequence here and the texture count
        // follows at once; such a definition never steps.
        if (ok && rate != 0xFFFFFFFFu) {
            // A rate of 0 would divide by zero: it counts as 1.
            d->rate = rate == 0 || rate > 0x7FFFFFFFu ? 1 : static_cast<std::int32_t>(rate);
            ok = ReadU32(stream, &length);
            for (std::uint32_t k = 0; ok && k < length; ++k) {
                std::uint32_t index = 0;
                ok = ReadU32(stream, &index);
                // Entries that are not kept are still read, so that the stream stays in step with
                // the record.
                if (ok && d->sequenceLength < AnimTextureDef::kMaxSequence && index < AnimTextureDef::kMaxTextures)
                    d->sequence[d->sequenceLength++] = static_cast<std::int32_t>(index);
            }
        }
        ok = ok && ReadU32(stream, &textures);
        for (std::uint32_t k = 0; ok && k < textures; ++k) {
            char name[32];
            ok = ReadName(stream, name);
            if (!ok) break;
            RwTexture* t = FindAnimTexture(name);
            // Names the dictionary lacks are skipped, so textureCount can end up below the count
            // in the stream; Steppable then rejects a sequence that reaches beyond it.
            if (t && d->textureCount < AnimTextureDef::kMaxTextures)
                d->textures[d->textureCount++] = RwTextureAddRef(t);
        }
        // Definitions already in g_defs stay; the unfinished one goes, along with the references
        // it took.
        if (!ok) {
            HostLog("animated textures: definition %u is cut short; the rest are dropped\n", static_cast<unsigned>(i));
            DestroyDef(d);
            return false;
        }
        // A definition without a usable sequence is kept, as its materials
        // may name it, and leaves them alone.
        d->steps = Steppable(*d);
        if (!d->steps && rate != 0xFFFFFFFFu)
            HostLog("animated textures: \"%s\" has no valid step; its materials stay as they are\n", d->name);
        g_defs.push_back(d);
    }
    return true;
}
