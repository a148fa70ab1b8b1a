/*
 * Gathers a surface number and three values from separate value records and writes them into the
 * level's surface table. Read requests each with the address of the field it fills, and one
 * callback stores whatever comes. The order of arrival does not matter, since the fields keep what
 * came before the surface number.
 */
#include "god/god_surface_material.h"

#include "god/god_database.h"
#include "god/god_level_surface_table.h"
#include "god/god_ref.h"
#include "god/god_ref_entry.h"
#include "god/god_value.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kEntries = 4;

}  // namespace

std::int32_t GodTruncateToInt(float value) {
    // Converting NaN or an out-of-range float to an integer is undefined in C++, so these cases
    // are answered before the cast. In range, 3.9 gives 3 and -3.9 gives -3.
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

int GodSurfaceMaterial::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    for (const GodRefEntry& e : entries) {
        switch (e.Kind()) {
            case 1: GodRef::RequestConfigured(e.id, GodValue::kType, GodSurfaceMaterialArrived, this, &surface); break;
            case 2: GodRef::RequestConfigured(e.id, GodValue::kType, GodSurfaceMaterialArrived, this, &value2); break;
            case 3: GodRef::RequestConfigured(e.id, GodValue::kType, GodSurfaceMaterialArrived, this, &value3); break;
            case 4: GodAssetRequest(e.id, GodValue::kType, GodSurfaceMaterialArrived, this, &value4); break;
            default: break;
        }
    }
    return 1;
}

int GodSurfaceMaterialArrived(GodAsset* record, void* user1, void* user2) {
    GodValue* value = GodAsValue(record);
    auto* material = static_cast<GodSurfaceMaterial*>(user1);
    auto* field = static_cast<std::int32_t*>(user2);
    if (!value || !material || !field) return 0;
    *field = field == &material->value4 ? GodTruncateToInt(value->AsFloat()) : static_cast<std::int32_t>(value->value);
    ++material->arrived;
    // While the number is unknown, values only wait in their fields. With surface 7 and value2 5
    // known, row 7 becomes {5, -1, -1}, and later arrivals rewrite it.
    if (material->surface != -1) {
        // Numbers outside the table are ignored.
        if (GodSurfaceRow* row = LevelSurfaceRow(material->surface)) {
            *row = GodSurfaceRow{material->value2, material->value3, material->value4};
        }
    }
    return 0;
}
