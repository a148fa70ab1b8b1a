#include "god/god_database.h"

void GodAssetPoolsInit() {}
void GodAssetPoolsShutdown() {}

void GodAssetFirstPending(GodID* out) {
    if (out) *out = GodID{};
}
