/*
 * Turns a profile language and a weapon type into a display name, from one constant table per
 * language, each indexed by type. The lookup picks the table first and the entry second, and hands
 * back a pointer to static text that the caller must not free. The copying variant goes through
 * the same lookup, so a type out of range gives it an empty name too.
 */
#include "actors/player/weapons/player_weapon_names.h"

#include <cstring>

namespace {

// One bound serves the three tables and the range check. A table with too many names would not
// compile, but one with too few would end in null pointers, which the copy would then read.
constexpr int kTypes = 39;

// By type: rocket launchers 0, 1, 27, 28; vehicle guns 29, 35 with their
// second guns 30, 36; thrown items 19-22, 31, 33, 34, 38; 32 the carried
// object; the rest bullet weapons.
// File-scope: constant tables of names (relocated pointers).
constexpr const char* kEnglish[kTypes] = {
    "Rocket Launcher", "Anti-Tank Launcher", "Submachine Gun", "Pistol",        "Revolver",
    "Service Pistol",  "Shotgun",            "Machine Pistol", "Assault Rifle", "Light Machine Gun",
    "Carbine",         "Rifle",              "Bolt-Action Rifle", "Sniper Rifle", "Battle Rifle",
    "Semi-Auto Rifle", "Lever-Action Rifle", "Scoped Rifle",   "Marksman Rifle", "Grenade",
    "Stick Grenade",   "Frag Grenade",       "Smoke Grenade",  "Flare Pistol",  "Heavy Machine Gun",
    "Combat Knife",    "Bayonet",            "Recoilless Rifle", "Rocket Tube", "Tank Gun",
    "Coaxial Gun",     "Satchel Charge",     "Package",        "Land Mine",     "Sticky Bomb",
    "Turret Gun",      "Turret Machine Gun", "Assault Gun",    "Demolition Charge",
};

// The order must match the English table entry for entry. Umlauts are spelled out in ASCII, so a
// character is one byte and a cut cannot split a letter.
constexpr const char* kGerman[kTypes] = {
    "Raketenwerfer",   "Panzerabwehrwerfer", "Maschinenpistole", "Pistole",       "Revolver",
    "Dienstpistole",   "Schrotflinte",       "Reihenfeuerpistole", "Sturmgewehr", "Leichtes MG",
    "Karabiner",       "Gewehr",             "Repetiergewehr", "Scharfschuetzengewehr", "Kampfgewehr",
    "Selbstladegewehr", "Unterhebelgewehr",  "Zielfernrohrgewehr", "Praezisionsgewehr", "Granate",
    "Stielgranate",    "Splittergranate",    "Rauchgranate",   "Leuchtpistole", "Schweres MG",
    "Kampfmesser",     "Bajonett",           "Rueckstossfr. Geschuetz", "Raketenrohr", "Panzerkanone",
    "Koaxial-MG",      "Sprengladung",       "Paket",          "Landmine",      "Haftladung",
    "Turmkanone",      "Turm-MG",            "Sturmgeschuetz", "Abrissladung",
};

constexpr const char* kFrench[kTypes] = {
    "Lance-roquettes", "Lance-roquettes AC", "Pistolet-mitrailleur", "Pistolet",  "Revolver",
    "Pistolet de service", "Fusil a pompe",  "Pistolet automatique", "Fusil d'assaut", "Fusil-mitrailleur",
    "Carabine",        "Fusil",              "Fusil a verrou", "Fusil de precision", "Fusil de combat",
    "Fusil semi-auto", "Carabine a levier",  "Fusil a lunette", "Fusil de tireur", "Grenade",
    "Grenade a manche", "Grenade a fragmentation", "Grenade fumigene", "Pistolet lance-fusees", "Mitrailleuse lourde",
    "Couteau de combat", "Baionnette",       "Canon sans recul", "Tube lance-roquettes", "Canon de char",
    "Mitrailleuse coaxiale", "Charge de sac", "Colis",         "Mine",          "Bombe collante",
    "Canon de tourelle", "Mitrailleuse tourelle", "Canon d'assaut", "Charge de demolition",
};

// Profile languages 1 and 3 read German, 2 and 4 French.
const char* const* TableOf(int language) {
    // Any other value, 0 included, falls through to English, so the caller can index the result
    // without a null test.
    switch (language) {
        case 1:
        case 3: return kGerman;
        case 2:
        case 4: return kFrench;
        default: return kEnglish;
    }
}

}  // namespace

const char* PlayerWeaponNameText(int language, int type) {
    // Type 38 is the last valid index; -1 and 39 both give the empty text.
    if (type < 0 || type >= kTypes) return "";
    return TableOf(language)[type];
}

void CopyPlayerWeaponName(int language, int type, char out[kPlayerWeaponNameLength + 1]) {
    std::strncpy(out, PlayerWeaponNameText(language, type), kPlayerWeaponNameLength);
    // strncpy writes no terminator when the name fills the whole count: "Grenade a fragmentation"
    // has exactly 23 characters, so its end comes from here.
    out[kPlayerWeaponNameLength] = '\0';
}
