#pragma once
// The game flow's five framework events, registered with no data format by
// StartSystem and unregistered by StopSystem. An event is sent only while it
// is registered and has at least one handler.

class CEvent;

enum FlowEvent {
    eFlowStartSystem,
    eFlowStartGame,
    eFlowRestartSystemBegin,
    eFlowRestartSystemEnd,
    eFlowRestartStartGame,
    eFlowEventCount,
};

extern const char* const kFlowEventNames[eFlowEventCount];

void RegisterFlowEvents();
void UnregisterFlowEvents();
bool FlowEventsRegistered();
// 1 when the event was sent (registered, with a handler), else 0.
int SendFlowEvent(FlowEvent event);
CEvent& FlowEventHandle(FlowEvent event);
