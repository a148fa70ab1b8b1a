#pragma once
// The resource handler for engine objects: types "rwID_" followed by WORLD,
// TEXDICTIONARY, PITEXDICTIONARY, CLUMP, ATOMIC, HANIMANIMATION, 2DMAESTRO or
// 2DFONT. It loads texture dictionaries and unloads every kind by type.
// The one object joins the resource handler list when it is first asked for.

#include "framework/resource_registry.h"

#include <cstdint>

struct RwStream;

class RwObjectResourceHandler : public CResourceHandler {
public:
    // False unless the type begins with "rwID" and names one of the eight kinds.
    bool CanHandle(const char* type) const override;
    // Null for size 0; a given path becomes the image path; a texture
    // dictionary chunk (22) is read, made current and returned; anything else
    // (a PI dictionary, 35, included) gives null.
    void* Load(const char* name, const char* type, const char* path, RwStream* stream, std::uint32_t size,
               std::uint32_t* extra = nullptr) override;
    // Destroys the object by its kind; 2DFONT succeeds and keeps the font.
    // Animations and 2D maestros have no engine objects yet: false.
    bool Unload(const char* type, void* object) override;
};

RwObjectResourceHandler& GetRwObjectResourceHandler();
