#pragma once
// Ready-made files of the bank writers: the demo disc's clump bank and the
// seeds of the fuzz harnesses of bank files, model records and texture
// dictionary files (fuzz/clump_bank.cpp, fuzz/weapon_bank.cpp,
// fuzz/model_records.cpp, fuzz/txd_file.cpp).

#include "animwriter/anim_samples.h"
#include "bankwriter/model_writer.h"

#include <string>
#include <vector>

namespace bankwriter {

using animwriter::SampleFile;

// The demo level's clump bank 0: two crates and a barrel with a UV animation.
std::vector<ModelDesc> DemoClumpBankModels();
// LEVELS/MP_1/Clumps/cbank_00.bin, and the weapon bank of the player's
// view rifle (WPNBANK/0_25/wbank_00.bin).
std::vector<SampleFile> DemoFiles();
// Seeds of a harness ("clump_bank", "weapon_bank", "model_records",
// "txd_file"); none for another name.
std::vector<SampleFile> SeedsOf(const std::string& harness);
std::vector<std::string> SeedHarnesses();

}  // namespace bankwriter
