#pragma once
// The speech codec over whole files' worth of samples and frames, as the
// speechcodec command runs it.

#include <cstdint>
#include <string>
#include <vector>

// Samples to 8-byte frames; a last partial frame is padded with silence.
// active, when given, receives the detector's output per frame (voice
// chat's settings: hangover 800 ms, threshold 175).
bool SpeechToolEncode(const std::vector<std::int16_t>& samples, int mode, std::vector<std::uint8_t>& frames,
                      std::vector<std::uint8_t>* active, std::string& error);
bool SpeechToolDecode(const std::vector<std::uint8_t>& frames, int mode, std::vector<std::int16_t>& samples,
                      std::string& error);
// "frames A-B (S-T s)" lines of the runs of active frames.
std::string SpeechToolActiveRuns(const std::vector<std::uint8_t>& active);

bool SpeechToolReadFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error);
bool SpeechToolWriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);
