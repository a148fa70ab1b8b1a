/*
 * Keeps schemes in a fixed array whose first g_count entries are in use, searched in order by id.
 */
#include "world/animation/anim_scheme.h"

namespace {

// A registry of schemes filled once at start-up.
AnimScheme g_schemes[kAnimMaxSchemes];
int g_count = 0;

}  // namespace

bool AnimSchemeRegister(const AnimScheme& scheme) {
    if (g_count >= kAnimMaxSchemes || AnimSchemeFind(scheme.id)) return false;
    g_schemes[g_count++] = scheme;
    return true;
}

// The pointer leads into the registry itself, so a reset blanks the scheme behind it.
const AnimScheme* AnimSchemeFind(std::uint32_t id) {
    for (int i = 0; i < g_count; ++i)
        if (g_schemes[i].id == id) return &g_schemes[i];
    return nullptr;
}

bool AnimSchemesReset() {
    for (AnimScheme& s : g_schemes) s = AnimScheme{};
    g_count = 0;
    return true;
}
