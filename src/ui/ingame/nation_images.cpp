/*
 * Turns a nationality number into image file names, using it as a table index after one shared
 * range check.
 */
#include "ui/ingame/nation_images.h"

namespace {

// The bound 4 is the length of both tables below; a new nationality must extend all three
// together.
bool Known(int nationality) { return nationality >= 0 && nationality < 4; }

}  // namespace

const char* FlagImagesOf(int nationality) {
    static const char* const kFiles[] = {"w_flagsGB", "w_flagsUS", "w_flagsRU", "w_flagsDE"};
    return Known(nationality) ? kFiles[nationality] : nullptr;
}

const char* WeaponImagesOf(int nationality) {
    static const char* const kFiles[] = {"w_weaponsGB", "w_weaponsUS", "w_weaponsRU", "w_weaponsDE"};
    return Known(nationality) ? kFiles[nationality] : nullptr;
}
