/*
 * Binds the game flow's names to framework events and sends them on request. Registration has to
 * come before sending, and an event without linked handlers is not sent but answers 0.
 */
#include "framework/flow_events.h"

#include "framework/cevent.h"

const char* const kFlowEventNames[eFlowEventCount] = {
    "iMsgDravoStartSystem",        "iMsgDravoStartGame",        "iMsgDravoRestartSystemBegin",
    "iMsgDravoRestartSystemEnd",   "iMsgDravoRestartStartGame",
};

namespace {
// The framework's named events, bound at its start and sent from any area.
CEvent g_events[eFlowEventCount];
}  // namespace

void RegisterFlowEvents() {
    for (int i = 0; i < eFlowEventCount; ++i) g_events[i].Register(kFlowEventNames[i], nullptr);
}

void UnregisterFlowEvents() {
    for (CEvent& e : g_events) e.Unregister();
}

// The five are registered and unregistered together, so the first one answers for the set.
bool FlowEventsRegistered() { return g_events[eFlowStartSystem].IsBound(); }

int SendFlowEvent(FlowEvent event) {
    CEvent& e = g_events[event];
    return e.HasLinks() ? e.Send(0) : 0;
}

CEvent& FlowEventHandle(FlowEvent event) { return g_events[event]; }
