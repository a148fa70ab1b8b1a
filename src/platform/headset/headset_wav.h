#pragma once
// The headset stand-in's WAV files: 16-bit mono PCM at 8000 Hz, the only
// form the headset records and plays.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kHeadsetRate = 8000;
constexpr std::size_t kHeadsetWavHeaderBytes = 44;

struct HeadsetWavData {
    std::size_t offset = 0;  // first byte of the samples
    std::size_t bytes = 0;   // whole samples only, cut to what the file holds
};

// Finds the format and data chunks; false with a reason when the file is
// not a WAV file of the headset's form.
bool HeadsetWavParse(const std::uint8_t* data, std::size_t size, HeadsetWavData& out, std::string& error);
// The 44-byte header of a file with dataBytes of samples.
void HeadsetWavHeader(std::uint8_t (&header)[kHeadsetWavHeaderBytes], std::uint32_t dataBytes);
