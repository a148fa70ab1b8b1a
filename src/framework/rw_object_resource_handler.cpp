#include "framework/rw_object_resource_handler.h"

#include <cstring>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_object.h"
#include "platform/rw/rw_image.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"

namespace {

const char* const kKinds[] = {"WORLD", "TEXDICTIONARY", "PITEXDICTIONARY", "CLUMP",
                              "ATOMIC", "HANIMANIMATION", "2DMAESTRO", "2DFONT"};

// The text after "rwID_", or null when the type does not start with "rwID".
const char* Kind(const char* type) {
    if (type == nullptr || std::strncmp(type, "rwID", 4) != 0 || type[4] == '\0') {
        return nullptr;
    }
    return type + 5;
}

bool IsDictionaryKind(const char* kind) {
    return kind != nullptr && (std::strcmp(kind, "TEXDICTIONARY") == 0 || std::strcmp(kind, "PITEXDICTIONARY") == 0);
}

}  // namespace

bool RwObjectResourceHandler::CanHandle(const char* type) const {
    const char* kind = Kind(type);
    if (kind == nullptr) {
        return false;
    }
    for (const char* k : kKinds) {
        if (std::strcmp(kind, k) == 0) {
            return true;
        }
    }
    return false;
}

void* RwObjectResourceHandler::Load(const char*, const char*, const char* path, RwStream* stream,
                                    std::uint32_t size, std::uint32_t*) {
    if (size == 0 || stream == nullptr) {
        return nullptr;
    }
    if (path != nullptr) {
        RwImageSetPath(path);
    }
    RwChunkHeaderInfo header{};
    if (!RwStreamReadChunkHeaderInfo(stream, &header) || header.type != rwID_TEXDICTIONARY) {
        return nullptr;
    }
    RwTexDictionary* dict = RwTexDictionaryStreamRead(stream);
    if (dict != nullptr) {
        RwTexDictionarySetCurrent(dict);
    }
    return dict;
}

bool RwObjectResourceHandler::Unload(const char* type, void* object) {
    const char* kind = Kind(type);
    if (kind == nullptr) {
        return false;
    }
    // A load reads a texture dictionary whatever type the level file gave,
    // so what goes is destroyed as what it is, not as the type says (a
    // dictionary given as a clump, a world or an atomic would be destroyed as
    // one).
    if (object != nullptr && static_cast<const RwObject*>(object)->type == rwTEXDICTIONARY) {
        return RwTexDictionaryDestroy(static_cast<RwTexDictionary*>(object));
    }
    if (std::strcmp(kind, "WORLD") == 0) {
        return RpWorldDestroy(static_cast<RpWorld*>(object));
    }
    if (IsDictionaryKind(kind)) {
        return RwTexDictionaryDestroy(static_cast<RwTexDictionary*>(object));
    }
    if (std::strcmp(kind, "CLUMP") == 0) {
        return RpClumpDestroy(static_cast<RpClump*>(object));
    }
    if (std::strcmp(kind, "ATOMIC") == 0) {
        return RpAtomicDestroy(static_cast<RpAtomic*>(object));
    }
    if (std::strcmp(kind, "2DFONT") == 0) {
        return true;
    }
    return false;
}

RwObjectResourceHandler& GetRwObjectResourceHandler() {
    // Registers itself with the resource registry on first use.
    static RwObjectResourceHandler handler;
    return handler;
}
