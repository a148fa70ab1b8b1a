#pragma once
// Profile slot files as a save writes them: a profile of a given name (its
// checksum set) and the blank block of a slot never saved.

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::uint8_t> SlotFileBytes(const std::string& profileName);
std::vector<std::uint8_t> BlankSlotFileBytes();
