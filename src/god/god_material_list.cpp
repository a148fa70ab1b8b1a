/*
 * Turns the entries of a body into requests of one type. The list asks for type 53 records, whose
 * own reading goes on to request type 54.
 */
#include "god/god_material_list.h"

#include "god/god_database.h"
#include "god/god_ref_entry.h"

namespace {

constexpr int kMaterialGroup = 53;

}  // namespace

void GodRequestEveryEntry(GodStream& stream, int type) {
    GodRefEntry e;
    while (GodReadRefEntry(stream, &e)) GodAssetRequest(e.id, type, nullptr, nullptr, nullptr);
}

int GodMaterialList::Read(GodStream& stream, const GodRecordHeader&) {
    GodRequestEveryEntry(stream, kMaterialGroup);
    return 1;
}
