#include "framework/flow_events.h"

const char* const kFlowEventNames[eFlowEventCount] = {
    "iMsgDravoStartSystem",        "iMsgDravoStartGame",        "iMsgDravoRestartSystemBegin",
    "iMsgDravoRestartSystemEnd",   "iMsgDravoRestartStartGame",
};

namespace {
bool g_registered = false;
}

void RegisterFlowEvents() { g_registered = true; }
void UnregisterFlowEvents() { g_registered = false; }
bool FlowEventsRegistered() { return g_registered; }
void SendFlowEvent(FlowEvent) {}
