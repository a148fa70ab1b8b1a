/*
 * Frees a texture through its owning dictionary when it has one, which frees its siblings too.
 */
#include "core/loaded_texture.h"

#include "platform/rw/rw_tex_dictionary.h"
#include "platform/rw/rw_texture.h"

void LoadedTexture::Destroy(RwTexture* texture) {
    if (!texture) return;
    if (RwTexDictionary* dict = RwTextureGetDictionary(texture)) {
        RwTexDictionaryDestroy(dict);
        return;
    }
    RwTextureDestroy(texture);
}
