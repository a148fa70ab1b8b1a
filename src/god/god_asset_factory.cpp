/*
 * Turns a type code into a record through one switch, ForType, which is run with different
 * visitors: one answers the object size, one constructs in given memory, one tells whether the
 * code is left to a registered maker. Sharing the switch keeps size and construction in agreement
 * for the built-in classes. Makers for the remaining codes sit in a table that has to be filled
 * before the pools are made, because the pool widths come from the storage sizes. Creation then
 * chooses its pool by the console size, not by the size of the object.
 */
#include "god/god_asset_factory.h"

#include "core/host_log.h"
#include "god/god_alias_entry.h"
#include "god/god_alias_list.h"
#include "god/god_alias_ref.h"
#include "god/god_basic_sound_alias.h"
#include "god/god_database.h"
#include "god/god_empty.h"
#include "god/god_index_sound_alias.h"
#include "god/god_material_group.h"
#include "god/god_material_list.h"
#include "god/god_model_lite.h"
#include "god/god_model_ref.h"
#include "god/god_named_object.h"
#include "god/god_named_point.h"
#include "god/god_particle_event_row.h"
#include "god/god_particle_event_table.h"
#include "god/god_performance_list.h"
#include "god/god_ref.h"
#include "god/god_sequence_sound_alias.h"
#include "god/god_set.h"
#include "god/god_sound_set.h"
#include "god/god_stream_sound_alias.h"
#include "god/god_string.h"
#include "god/god_string_buffer.h"
#include "god/god_surface_list.h"
#include "god/god_surface_material.h"
#include "god/god_text.h"
#include "god/god_text_list.h"
#include "god/god_uniform_sound_alias.h"
#include "god/god_value.h"
#include "god/god_value_array.h"
#include "god/god_weapon_data.h"
#include "god/god_weighted_sound_alias.h"

#include <algorithm>
#include <new>

namespace {

// The console's record sizes, the 16-byte base included.
constexpr int kTypeSize[kGodAssetTypeCount] = {
    16,                                      // 0: the base
    20, 20, 88, 72, 72, 64, 52, 32, 44,      // 1 to 9
    28, 28, 28, 28, 28, 20, 20, 16, 20, 16,  // 10 to 19
    16, 16, 16, 16, 20, 68, 28, 32, 32, 32,  // 20 to 29
    28, 24, 24, 24, 24, 40, 40, 40, 28, 20,  // 30 to 39
    20, 20, 48, 32, 52, 20, 52, 56, 16, 16,  // 40 to 49
    28, 28, 16, 16, 36, 24, 20, 24, 44, 20,  // 50 to 59
};

// Builds the record of the type in memory (or, without memory, answers
// its size).
template <typename Visit>
auto ForType(int type, Visit&& visit) {
    // Classes that serve several codes get the code as an extra constructor argument; the others
    // are built from the id alone. A new case here takes its code away from the registered makers.
    switch (type) {
        case 1: return visit.template With<GodValue>();
        case 2: return visit.template With<GodString>();
        case 8: return visit.template With<GodModelRef>();
        case 9: return visit.template With<GodRef>();
        case 17: return visit.template With<GodPerformanceList>();
        case 19: case 20: case 21: case 22: case 23: return visit.template With<GodEmpty>(type);
        case 25: return visit.template With<GodBasicSoundAlias>();
        case 26: return visit.template With<GodWeaponData>();
        case 27: return visit.template With<GodWeightedSoundAlias>();
        case 28: return visit.template With<GodSequenceSoundAlias>();
        case 29: return visit.template With<GodIndexSoundAlias>();
        case 30: return visit.template With<GodUniformSoundAlias>();
        case 31: case 32: case 33: case 34: return visit.template With<GodAliasList>(type);
        case 35: case 36: case 37: return visit.template With<GodAliasEntry>(type);
        case 38: return visit.template With<GodAliasRef>();
        case 40: return visit.template With<GodSoundSet>();
        case 42: return visit.template With<GodStreamSoundAlias>();
        case 44: return visit.template With<GodNamedObject>();
        case 45: return visit.template With<GodNamedPoint>();
        case 46: return visit.template With<GodSet>();
        case 48: return visit.template With<GodModelLite>();
        case 49: return visit.template With<GodTextList>();
        case 50: return visit.template With<GodText>();
        case 51: return visit.template With<GodSurfaceList>();
        case 52: return visit.template With<GodMaterialList>();
        case 53: return visit.template With<GodMaterialGroup>();
        case 54: return visit.template With<GodSurfaceMaterial>();
        case 55: return visit.template With<GodParticleEventTable>();
        case 56: return visit.template With<GodParticleEventRow>();
        case 57: return visit.template With<GodValueArray>();
        case 59: return visit.template With<GodStringBuffer>();
        // Codes without a case, such as 3 or 58, end here. SizeOf and Construct index g_registered
        // with the code, so it has to lie within 0 to 59.
        default: return visit.Registered(type);
    }
}

struct Registration {
    GodAssetMaker make = nullptr;
    std::size_t storageSize = 0;
};
// Makers the higher areas register at start-up, before the database makes its pools.
Registration g_registered[kGodAssetTypeCount];

struct SizeOf {
    template <typename T, typename... Args>
    std::size_t With(Args...) { return sizeof(T); }
    std::size_t Registered(int type) {
        // Without a maker the base size stands in. A maker arriving after the pools were sized
        // could need more than that, which is why late registration is refused.
        return g_registered[type].make ? g_registered[type].storageSize : sizeof(GodAsset);
    }
};

struct Construct {
    void* memory;
    GodID id;

    // Placement new takes no memory of its own: the block must already be wide and aligned enough
    // for T, which the pool stride provides.
    template <typename T, typename... Args>
    GodAsset* With(Args... args) { return new (memory) T(id, args...); }
    GodAsset* Registered(int type) { return g_registered[type].make(memory, id, type); }
};

// Whether the switch above leaves the type to a registered maker.
struct TakesMaker {
    // This visitor looks at the switch alone, so the answer does not depend on whether a maker has
    // been registered yet.
    template <typename T, typename... Args>
    bool With(Args...) { return false; }
    bool Registered(int) { return true; }
};

bool TakesRegisteredMaker(int type) { return ForType(type, TakesMaker{}); }

}  // namespace

int GodAssetTypeSize(int type) { return type >= 0 && type < kGodAssetTypeCount ? kTypeSize[type] : kTypeSize[0]; }

// With this table the answer is 88, from type 3; it becomes the size of the last size class.
int GodAssetLargestSize() { return *std::max_element(kTypeSize, kTypeSize + kGodAssetTypeCount); }

std::size_t GodAssetStorageSize(int type) { return ForType(type, SizeOf{}); }

bool GodAssetRegisterType(int type, GodAssetMaker make, std::size_t storageSize) {
    // A code with its own case is refused, since ForType would not reach the maker registered for
    // it.
    if (type < 1 || type >= kGodAssetTypeCount || !make || !TakesRegisteredMaker(type)) {
        HostLog("god: no maker can be registered for type %d\n", type);
        return false;
    }
    Registration& r = g_registered[type];
    // This comes before the pool check so that an area may repeat its registration while the pools
    // exist. A changed storage size does not count as the same registration.
    if (r.make == make && r.storageSize == storageSize) return true;
    if (GodAssetPoolsExist()) {
        HostLog("god: the maker of type %d comes after the pools were made; it is refused\n", type);
        return false;
    }
    // Before the pools exist, a different maker replaces the earlier one.
    r = Registration{make, storageSize};
    return true;
}

void GodAssetUnregisterType(int type) {
    // This works while the pools exist too; from then on GodAssetCreate answers none for the type,
    // while records already made keep their class.
    if (type >= 1 && type < kGodAssetTypeCount) g_registered[type] = Registration{};
}

GodAsset* GodAssetCreate(GodID id, int type) {
    if (type < 1 || type >= kGodAssetTypeCount) return nullptr;
    // Tested before the allocation, so a missing maker costs no pool entry and Construct does not
    // call a null pointer.
    if (TakesRegisteredMaker(type) && !g_registered[type].make) {
        HostLog("god: type %d has no maker; (%x,%x) is not made\n", type, id.first, id.second);
        return nullptr;
    }
    // Type 25 counts 68 bytes, so it comes from the 72-byte class or, when that is full, from the
    // 88-byte one.
    void* memory = GodAssetPoolAlloc(GodAssetTypeSize(type));
    if (!memory) {
        HostLog("god: every size class for type %d is full; (%x,%x) is not made\n", type, id.first, id.second);
        return nullptr;
    }
    // The new record is in neither the loaded table nor the request list. The caller has to queue
    // it or give it back with Release and GodAssetFreeRecord.
    return ForType(type, Construct{memory, id});
}
