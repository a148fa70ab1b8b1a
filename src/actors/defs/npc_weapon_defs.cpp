/*
 * Keeps the static table of NPC weapon records and classifies weapons by index. Lookups hand out
 * pointers into the table, which stay valid for the whole program while the contents change. Game
 * start raises the serial and resets a chosen set of fields; level end only takes the records out
 * of use. The classification never looks at the table, as it comes from fixed index ranges.
 */
#include "actors/defs/npc_weapon_defs.h"

#include "god/god_database.h"

namespace {

struct Table {
    NPCWeaponDef defs[kNPCWeaponDefs];
    Table() {
        for (NPCWeaponDef& d : defs) {
            d.projectile.kind = 1;
            d.projectile.applyGravity = 0;
        }
    }
};

// File-scope: the definitions the level's records fill and their change serial, read by every NPC weapon.
Table g_table;
std::uint32_t g_serial = 0;

struct Classes {
    int group, anim, hold;
};

// The index ranges of each group: {first, last}.
struct Range {
    int first, last;
};

// Both ends of a range are included. The six lists together cover 0 to 127 without gap or overlap,
// so the order of the tests in ClassesOf does not matter; an edited range should keep that true.
constexpr Range kGroup0[] = {{0, 1},   {6, 9},   {11, 12}, {15, 16}, {20, 21},  {25, 25},   {28, 28},
                             {31, 36}, {49, 60}, {64, 69}, {76, 81}, {91, 96},  {106, 108}, {115, 117},
                             {124, 127}};
constexpr Range kGroup1[] = {{3, 3}, {14, 14}, {40, 42}, {73, 75}};
constexpr Range kGroup2[] = {{4, 4},   {10, 10}, {17, 17}, {22, 22},  {30, 30},   {43, 45},
                             {61, 63}, {70, 72}, {82, 84}, {97, 105}, {121, 123}};
constexpr Range kGroup3[] = {{2, 2}, {26, 26}, {37, 39}, {109, 111}};
constexpr Range kGroup4[] = {{13, 13}, {23, 24}};
constexpr Range kGroup8[] = {{5, 5}, {18, 19}, {27, 27}, {29, 29}, {46, 48}, {85, 90}, {112, 114}, {118, 120}};

template <std::size_t N>
bool In(const Range (&ranges)[N], int index) {
    for (const Range& r : ranges)
        if (index >= r.first && index <= r.last) return true;
    return false;
}

// Index 47 falls in {46, 48} of kGroup8 and so gives group 8, animation class 4 and hold class 0.
Classes ClassesOf(int index) {
    if (index == -1) return {-1, 1, 0};
    if (In(kGroup0, index)) return {0, 1, 1};
    if (In(kGroup1, index)) return {1, 3, 2};
    if (In(kGroup2, index)) return {2, 2, 0};
    if (In(kGroup3, index)) return {3, 4, 3};
    if (In(kGroup4, index)) return {4, 2, 0};
    if (In(kGroup8, index)) return {8, 4, 0};
    return {-1, 0, 0};
}

}  // namespace

void NPCWeaponDef::RequestAssets() const {
    GodAssetRequest(weaponDataId, 26, nullptr, nullptr, nullptr);
    if (firesProjectileModel) GodAssetRequest(projectileModelId, 3, nullptr, nullptr, nullptr);
}

NPCWeaponDef* GetNPCWeaponDef(int index) {
    // The cast turns a negative index into a huge one, so a single comparison covers both ends.
    return static_cast<unsigned>(index) < static_cast<unsigned>(kNPCWeaponDefs) ? &g_table.defs[index] : nullptr;
}

int FindNPCWeaponDefById(GodID id) {
    // An unset id is turned away first, or it could match a record whose own id is unset.
    if (id.IsNone() || (id.first == 0xffffffffu && id.second == 0xffffffffu)) return -1;
    for (int i = 0; i < kNPCWeaponDefs; ++i)
        if (g_table.defs[i].weaponDataId == id) return i;
    return -1;
}

int GetNPCWeaponGroupType(int index) { return ClassesOf(index).group; }
int GetNPCWeaponAnimClass(int index) { return ClassesOf(index).anim; }
int GetNPCWeaponHoldClass(int index) { return ClassesOf(index).hold; }

std::uint32_t NPCWeaponDefsSerial() { return g_serial; }

void NPCWeaponDefsInit() {
    // Requests still pending carry the old serial, so their callbacks drop the value instead of
    // writing into the reset table.
    ++g_serial;
    // Fields not listed here, such as the burst counts and the fire sounds, keep their earlier
    // values.
    for (NPCWeaponDef& d : g_table.defs) {
        d.inUse = 0;
        d.weaponDataId = GodID{};
        d.projectileModelId = GodID{};
        d.firesProjectileModel = 0;
        d.projectileSpeed = 0.0f;
        d.shotInterval = 0.0f;
        d.projectile.damage = 0.0f;
        d.clipSize = 0;
        d.spareValue = 0;
        d.projectile.gravity = 0.0f;
        d.projectile.restitution = 0.0f;
        d.projectile.friction = 0.0f;
        d.muzzleFlashParticle = 0;
        d.hasMuzzleFlash = 0;
        d.projectile.applyGravity = 1;
        d.projectile.trails[0] = ProjectileTrail{};
        d.projectile.trails[1] = ProjectileTrail{};
    }
}

void NPCWeaponDefsLevelStart() {}

void NPCWeaponDefsLevelEnd() {
    for (NPCWeaponDef& d : g_table.defs) d.inUse = 0;
}
