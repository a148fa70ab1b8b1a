#include "game/platform_settings.h"

#include <cstring>

namespace {
// File scope: the console's platform settings, read everywhere from start-up on.
PlatformSettings g_settings;
char g_devicePrefix[kDevicePrefixChars + 1] = "";
}  // namespace

PlatformSettings& GetPlatformSettings() { return g_settings; }

const char* GetDevicePrefix() { return g_devicePrefix; }

void SetDevicePrefix(const char* text) {
    if (!text) text = "";
    std::size_t n = std::strlen(text);
    if (n > kDevicePrefixChars) n = kDevicePrefixChars;
    std::memcpy(g_devicePrefix, text, n);
    g_devicePrefix[n] = '\0';
}
