/*
 * Looks sources up by name and hands one out only when its kind matches.
 */
#include "ui/ui_source.h"

cUiSource* findSource(const cUiSourceRegistry& registry, const char* name, std::int32_t kind) {
    cUiSource* source = registry.find(name);
    return source && source->kind() == kind ? source : nullptr;
}

int ReadHandler(const cUiSourceRegistry& registry, const char* name, cUiHandler** out) {
    *out = nullptr;
    if (!name) return 0;
    // The kind check here is what the cast to cUiHandler below relies on.
    cUiSource* source = findSource(registry, name, kUiSourceHandler);
    if (!source) return 2;
    *out = static_cast<cUiHandler*>(source);
    return 1;
}
