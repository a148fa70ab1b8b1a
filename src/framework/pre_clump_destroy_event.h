#pragma once
// The framework event "iMsgPreRpClumpDestroy" (data format "RwFrame*"),
// registered by the framework's start and stop.

class CEvent;

constexpr const char* kPreClumpDestroyEventName = "iMsgPreRpClumpDestroy";
constexpr const char* kPreClumpDestroyEventFormat = "RwFrame*";

void RegisterPreClumpDestroyEvent();
void UnregisterPreClumpDestroyEvent();
bool PreClumpDestroyEventRegistered();
CEvent& PreClumpDestroyEvent();
