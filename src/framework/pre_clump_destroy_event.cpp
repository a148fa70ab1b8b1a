#include "framework/pre_clump_destroy_event.h"

namespace {
int g_registrations = 0;
}

void RegisterPreClumpDestroyEvent() {
    ++g_registrations;
}

void UnregisterPreClumpDestroyEvent() {
    if (g_registrations > 0) {
        --g_registrations;
    }
}

bool PreClumpDestroyEventRegistered() {
    return g_registrations > 0;
}
