/*
 * Builds the record tree for a list of surface materials in levels: the list names one group, the
 * group names the materials, and a material names its values. Ids are made by adding suffixes to
 * the parent's key, so a reference finds its record only if both spell the suffix alike.
 * SurfaceMaterials writes the list and the group and calls Material per entry, which calls
 * NumberRef for its integers.
 */
#include "godwriter/surface_material_records.h"

#include "godwriter/god_records.h"

namespace GodRecords {

namespace {

// A number behind a deferred reference, as the material asks for it.
GodRecordTree NumberRef(const std::string& key, std::int32_t value) {
    GodRecordTree ref = Ref(GodKey(key + "+Ref"), GodKey(key));
    // A negative number keeps its bits through the cast: -1 is stored as 0xFFFFFFFF.
    ref.Nest(Value(GodKey(key), static_cast<std::uint32_t>(value)));
    return ref;
}

GodRecordTree Material(const std::string& key, const SurfaceMaterialDesc& m) {
    std::vector<GodBodies::Ref> refs = {{1, GodKey(key + "+Number+Ref")}};
    std::vector<GodRecordTree> values = {NumberRef(key + "+Number", m.surface)};
    // An unset value adds neither entry nor record, so no entry names an id without a record.
    if (m.soundIndex) {
        refs.push_back({2, GodKey(key + "+Sound+Ref")});
        values.push_back(NumberRef(key + "+Sound", *m.soundIndex));
    }
    if (m.impactKey) {
        refs.push_back({3, GodKey(key + "+Impact+Ref")});
        values.push_back(NumberRef(key + "+Impact", *m.impactKey));
    }
    if (m.decalCell) {
        refs.push_back({4, GodKey(key + "+Decal")});
        values.push_back(FloatValue(GodKey(key + "+Decal"), *m.decalCell));
    }
    GodRecordTree material(GodKey(key), GodBodies::Refs(refs));
    for (GodRecordTree& v : values) material.Nest(std::move(v));
    return material;
}

}  // namespace

GodRecordTree SurfaceMaterials(const std::string& key, const std::vector<SurfaceMaterialDesc>& materials) {
    const std::string groupKey = key + "+Group";
    std::vector<GodBodies::Ref> refs;
    for (std::size_t i = 0; i < materials.size(); ++i) refs.push_back({1, GodKey(groupKey + "+" + std::to_string(i))});
    GodRecordTree group(GodKey(groupKey), GodBodies::Refs(refs));
    for (std::size_t i = 0; i < materials.size(); ++i)
        group.Nest(Material(groupKey + "+" + std::to_string(i), materials[i]));
    GodRecordTree list(GodKey(key), GodBodies::Refs({{1, GodKey(groupKey)}}));
    list.Nest(std::move(group));
    return list;
}

}  // namespace GodRecords
