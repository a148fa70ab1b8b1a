/*
 * Casts a record to a place by its type number alone.
 */
#include "god/god_place.h"

GodPlace* GodAsPlace(GodAsset* record) {
    if (!record) return nullptr;
    int t = record->GetType();
    return t == 44 || t == 45 || t == 46 ? static_cast<GodPlace*>(record) : nullptr;
}
