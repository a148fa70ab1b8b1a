#include "framework/pre_clump_destroy_event.h"

#include "framework/cevent.h"

namespace {
// A framework named event, bound at its start and sent from any area.
CEvent g_event;
}

void RegisterPreClumpDestroyEvent() { g_event.Register(kPreClumpDestroyEventName, kPreClumpDestroyEventFormat); }

void UnregisterPreClumpDestroyEvent() { g_event.Unregister(); }

bool PreClumpDestroyEventRegistered() { return g_event.IsBound(); }

CEvent& PreClumpDestroyEvent() { return g_event; }
