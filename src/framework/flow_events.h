#pragma once
// The game flow's five framework events. (Placeholder until the framework
// events exist: registration is tracked, nothing is delivered.)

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
// Sent only when registered and with at least one handler.
void SendFlowEvent(FlowEvent event);
