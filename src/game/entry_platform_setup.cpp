/*
 * Prepares the platform at program entry: the fault handlers go in first, so a bad access in the
 * steps after them is already reported, then the device prefixes and video settings are stored.
 */
#include "game/entry_platform_setup.h"

#include "core/settings_record.h"
#include "game/exception_handlers.h"
#include "game/iop_modules.h"
#include "game/platform_settings.h"

void EntryPlatformSetup() {
    InstallExceptionHandlers();
    SetDevicePrefix("cdrom0:");
    SetModuleDevice("cdrom0:");
    // Both programs' video settings.
    PlatformSettings& ps = GetPlatformSettings();
    ps.videoWidth = 512;
    ps.videoHeight = 448;
    ps.colourDepth = 32;
    ps.videoModeFlags = 0x203;
    ps.cameraRasterDepth = 32;
    ps.displayId = 0;
}
