#include "ui/ui_front_end_services.h"

UiFrontEndServices& GetUiFrontEndServices() {
    // File scope: a hook table installed once at start-up.
    static UiFrontEndServices services;
    return services;
}
