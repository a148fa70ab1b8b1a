#pragma once
// The resource handler for splines (type "rwID_SPLINE", case-sensitive). A
// spline resource of size 0 registers its id with a 4-byte placeholder
// holding -1 and no spline.

#include "framework/resource_registry.h"

class CSplineResourceHandler : public CResourceHandler {
public:
    bool CanHandle(const char* type) const override;
    void* Load(const char* name, const char* type, const char* path, RwStream* stream, std::uint32_t size,
               std::uint32_t* extra) override;
    bool Unload(const char* type, void* object) override;
};

constexpr const char* kSplineResourceType = "rwID_SPLINE";

// The one handler object (built before main).
CSplineResourceHandler& SplineResourceHandler();
