#pragma once
// The video and device settings that main fills once before the game
// starts, and the device prefix under which every disc file is named.

#include <cstdint>

struct PlatformSettings {
    std::uint32_t videoWidth = 0;
    std::uint32_t videoHeight = 0;
    std::uint32_t colourDepth = 0;
    std::uint32_t videoModeFlags = 0;
    std::uint32_t cameraRasterDepth = 0;
    std::uint32_t displayId = 0;
    // A host's settings record (single-player program only; 0 here).
    std::uintptr_t hostSettingsRecord = 0;
    std::uint32_t* cheatFlags = nullptr;
};

PlatformSettings& GetPlatformSettings();

constexpr int kDevicePrefixChars = 127;
const char* GetDevicePrefix();
// Keeps at most 127 characters of the text.
void SetDevicePrefix(const char* text);
