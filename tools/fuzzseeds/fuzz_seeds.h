#pragma once
// Seeds for the fuzz harnesses (fuzz/NAME.cpp): small valid inputs of each
// reader, written with the data tools, one folder per harness.

#include <cstdint>
#include <string>
#include <vector>

struct FuzzSeed {
    std::string name;  // the file name in the harness's folder
    std::vector<std::uint8_t> bytes;
};

// The harnesses that have seeds, in order.
std::vector<std::string> FuzzSeedHarnesses();
// The seeds of a harness; empty for an unknown one.
std::vector<FuzzSeed> FuzzSeedsOf(const std::string& harness);
// Writes DIR/HARNESS/NAME for every seed of the harnesses given (all when
// none is given); false with a message on failure.
bool WriteFuzzSeeds(const std::string& dir, const std::vector<std::string>& harnesses, std::string& error);
