#include "game/ui_front_end_wiring.h"

#include "game/platform_hooks.h"
#include "ui/ui_front_end_services.h"

void InstallUiFrontEndWiring() {
    UiFrontEndServices& services = GetUiFrontEndServices();
    services.frameBegin = [] { PlatformFrameBegin(); };
    services.frameEnd = PlatformFrameEnd;
}
