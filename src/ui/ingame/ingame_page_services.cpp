#include "ui/ingame/ingame_page_services.h"

IngamePageServices& GetIngamePageServices() {
    // File scope: a hook table installed once at start-up.
    static IngamePageServices services;
    return services;
}
