#pragma once
// WAV files of the speech codec's tool: PCM, 16-bit, mono, 8000 Hz only.
// The reader walks the RIFF chunks checking every size against the file
// and refuses anything else with a message.

#include <cstdint>
#include <string>
#include <vector>

bool WavParse(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& samples, std::string& error);
std::vector<std::uint8_t> WavBuild(const std::vector<std::int16_t>& samples);
