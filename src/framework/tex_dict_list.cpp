/*
 * Merges each dictionary that is read into one level-wide dictionary. TexDictionaryStreamRead
 * loads a temporary dictionary, lets MergeTexture empty it texture by texture, destroys the shell
 * and makes the merged dictionary current. The merged one is created on first need and lasts until
 * TexDictListShutdown, after which another read would create a new one.
 */
#include "framework/tex_dict_list.h"

#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"

namespace {

// The level's one merged dictionary, read by every texture look-up.
RwTexDictionary* g_levelWide = nullptr;

struct Merge {
    RwTexDictionary* into;
    bool addReference;
};

// Returns the texture in both cases, since a null result would end the engine's walk over the
// dictionary.
RwTexture* MergeTexture(RwTexture* texture, void* data) {
    const Merge& m = *static_cast<Merge*>(data);
    if (RwTexDictionaryFindNamedTexture(m.into, RwTextureGetName(texture))) {
        // The name is taken: the newcomer leaves its dictionary and loses its reference, and the
        // first texture stays.
        RwTexDictionaryRemoveTexture(texture);
        RwTextureDestroy(texture);
        return texture;
    }
    if (m.addReference) RwTextureAddRef(texture);
    // Adding moves the texture out of the dictionary that was read, so destroying that one later
    // does not take the texture with it.
    RwTexDictionaryAddTexture(m.into, texture);
    return texture;
}

RwTexture* DropReference(RwTexture* texture, void*) {
    // The dictionary's own reference goes with the dictionary.
    if (RwTextureGetRefCount(texture) > 1) RwTextureDestroy(texture);
    return texture;
}

}  // namespace

void TexDictListInit() {
    if (!g_levelWide) g_levelWide = RwTexDictionaryCreate();
}

void TexDictListRestart() {}

void TexDictListShutdown() {
    if (!g_levelWide) return;
    // Has to come before the destroy, while the textures can still be reached through the
    // dictionary.
    RwTexDictionaryForAllTextures(g_levelWide, DropReference, nullptr);
    RwTexDictionaryDestroy(g_levelWide);
    g_levelWide = nullptr;
}

RwTexDictionary* TexDictionaryStreamRead(RwStream* stream, bool addReference) {
    TexDictListInit();
    RwTexDictionary* read = RwTexDictionaryStreamRead(stream);
    if (!read) return nullptr;
    Merge m{g_levelWide, addReference};
    RwTexDictionaryForAllTextures(read, MergeTexture, &m);
    RwTexDictionaryDestroy(read);
    RwTexDictionarySetCurrent(g_levelWide);
    return g_levelWide;
}

RwTexDictionary* LevelWideTexDictionary() { return g_levelWide; }
