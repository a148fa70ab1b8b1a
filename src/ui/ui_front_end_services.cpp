#include "ui/ui_front_end_services.h"

UiFrontEndServices& GetUiFrontEndServices() {
    static UiFrontEndServices services;
    return services;
}
