#pragma once
// Ready-made files of the animation writers: the demo disc's bank and the
// seeds of the animation fuzz harnesses (fuzz/anim_bank.cpp,
// fuzz/model_container.cpp, fuzz/anim_maps.cpp).

#include "animwriter/anim_bank_writer.h"

#include <string>
#include <vector>

namespace animwriter {

struct SampleFile {
    std::string path;  // relative, '/'-separated
    Bytes bytes;
};

// The demo bank: a few clips with events and a shared track.
Bank DemoBank();
// ANIMGRPS/MP_M1/MP_M1_ANIMS, the demo bank.
std::vector<SampleFile> DemoFiles();
// Seeds of a harness ("anim_bank", "model_container", "anim_maps"); none for
// another name.
std::vector<SampleFile> SeedsOf(const std::string& harness);
std::vector<std::string> SeedHarnesses();
// Writes the files below dir; false with a message on failure.
bool WriteSamples(const std::string& dir, const std::vector<SampleFile>& files, std::string& error);

}  // namespace animwriter
