#pragma once
// The resource handler for the compiled script image (drID_TaviDataFile)
// and for script blobs (drID_TaviScriptFile); type names compare without
// regard to case. A blob chunk's resource is its view; a data file among
// them is registered until the chunk unloads.

#include "framework/resource_registry.h"

class CScriptResourceHandler : public CResourceHandler {
public:
    bool CanHandle(const char* type) const override;
    void* Load(const char* name, const char* type, const char* path, RwStream* stream, std::uint32_t size,
               std::uint32_t* extra) override;
    bool Unload(const char* type, void* object) override;
};

constexpr const char* kScriptImageType = "drID_TaviDataFile";
constexpr const char* kScriptBlobType = "drID_TaviScriptFile";

CScriptResourceHandler& ScriptResourceHandler();
