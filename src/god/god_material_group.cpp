/*
 * Asks the database for each listed entry as type 54, keeping no ids itself.
 */
#include "god/god_material_group.h"

#include "god/god_material_list.h"

namespace {

constexpr int kSurfaceMaterial = 54;

}  // namespace

int GodMaterialGroup::Read(GodStream& stream, const GodRecordHeader&) {
    GodRequestEveryEntry(stream, kSurfaceMaterial);
    return 1;
}
