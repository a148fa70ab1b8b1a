/*
 * Turns a vehicle description into one record whose entries pair a kind with an id, followed by
 * the records holding the name and numbers. VehicleDefRecords gathers entries and nested records
 * side by side and joins them at the end; TankDefDesc fills in a description with the fixed tank
 * figures. Model and sound ids are named without adding records for them.
 */
#include "godwriter/vehicle_records.h"

#include <vector>

namespace {

// The kinds whose values come through a deferred reference.
bool ThroughReference(std::uint32_t kind) {
    switch (kind) {
    case 14: case 17: case 19: case 21: case 24: case 25: case 26: case 28: case 29: return true;
    default: return false;
    }
}

}  // namespace

GodRecordTree VehicleDefRecords(const VehicleDefDesc& d) {
    std::vector<GodBodies::Ref> refs = {{1, d.model}};
    std::vector<GodRecordTree> nested;
    if (!d.soundSet.IsNone()) refs.push_back({6, d.soundSet});
    static constexpr std::uint32_t kShellKinds[4] = {7, 11, 12, 30};
    for (int i = 0; i < 4; ++i)
        if (!d.shellModels[i].IsNone()) refs.push_back({kShellKinds[i], d.shellModels[i]});
    if (!d.name.empty()) {
        const GodID id = GodKey(d.key + "+Name");
        refs.push_back({5, id});
        nested.push_back(GodRecords::String(id, d.name));
    }
    // Adds the entry and its record under the same id. For a kind that goes through a reference,
    // that id belongs to the reference and the number sits one level deeper: kind 24 gives
    // key+Kind24, which names key+Kind24+Value.
    auto value = [&](std::uint32_t kind, std::uint32_t v, bool isFloat, float f) {
        const GodID id = GodKey(d.key + "+Kind" + std::to_string(kind));
        refs.push_back({kind, id});
        GodRecordTree record = isFloat ? GodRecords::FloatValue(id, f) : GodRecords::Value(id, v);
        if (ThroughReference(kind)) {
            const GodID target = GodKey(d.key + "+Kind" + std::to_string(kind) + "+Value");
            GodRecordTree ref = GodRecords::Ref(id, target);
            ref.Nest(isFloat ? GodRecords::FloatValue(target, f) : GodRecords::Value(target, v));
            nested.push_back(ref);
        } else {
            nested.push_back(record);
        }
    };
    static constexpr std::uint32_t kSpeedKinds[4] = {2, 3, 4, 8};
    for (int i = 0; i < 4; ++i) {
        if (d.projectileSpeed[i] != 0.0f) value(kSpeedKinds[i], 0, true, d.projectileSpeed[i]);
        // Weapon i takes kinds 19 + i and 23 + i, so weapon 1 reloads under kind 20, a direct
        // value, and has its clip under 24, a referenced one.
        if (d.reloadSeconds[i] != 0.0f) value(19 + i, 0, true, d.reloadSeconds[i]);
        if (d.clipSize[i] != 0) value(23 + i, static_cast<std::uint32_t>(d.clipSize[i]), false, 0.0f);
        static constexpr std::uint32_t kMuzzleKinds[4] = {9, 13, 15, 17};
        static constexpr std::uint32_t kSmokeKinds[4] = {10, 14, 16, 18};
        if (d.muzzleParticle[i] != 0) value(kMuzzleKinds[i], d.muzzleParticle[i], false, 0.0f);
        if (d.smokeParticle[i] != 0) value(kSmokeKinds[i], d.smokeParticle[i], false, 0.0f);
    }
    // These two are written even when 0, unlike the weapon values above.
    value(27, static_cast<std::uint32_t>(d.nationality), false, 0.0f);
    value(28, static_cast<std::uint32_t>(d.dataWord), false, 0.0f);
    GodRecordTree tree(GodKey(d.key), GodBodies::Refs(refs));
    for (GodRecordTree& n : nested) tree.Nest(n);
    return tree;
}

VehicleDefDesc TankDefDesc(const std::string& key, GodID model, const std::string& name) {
    VehicleDefDesc d;
    d.key = key;
    d.model = model;
    d.name = name;
    d.projectileSpeed[0] = kTankShellSpeed;
    d.reloadSeconds[0] = kTankShellReload;
    d.clipSize[0] = 1;
    // Weapon 3 keeps its zeros, so it gets no speed, reload or clip entries.
    for (int i = 1; i <= 2; ++i) {
        d.projectileSpeed[i] = kTankBulletSpeed;
        d.reloadSeconds[i] = kTankGunReload;
        d.clipSize[i] = kTankGunClip;
    }
    return d;
}
