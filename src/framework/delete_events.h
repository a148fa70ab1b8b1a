#pragma once
// The framework's three deletion events:
//   iMsgDeleteEventHandler  handlers linked here are destroyed when the level is torn down
//   iMsgDeleteEntity        handlers linked here are destroyed at the end of the next framework tick
//   iMsgOnDeleteEntity      sent by every handler's destructor; data: the dying CEventHandler*

class CEvent;

constexpr const char* kMsgDeleteEventHandler = "iMsgDeleteEventHandler";
constexpr const char* kMsgDeleteEntity = "iMsgDeleteEntity";
constexpr const char* kMsgOnDeleteEntity = "iMsgOnDeleteEntity";

// Creates the event free lists (0 means the default block sizes), then
// registers the three events.
void RegisterDeleteEvents(int linkBlock, int recordBlock);
// Unregisters the three, then destroys the record and the link free lists.
void UnregisterDeleteEvents();

CEvent& DeleteEventHandlerEvent();
CEvent& DeleteEntityEvent();
CEvent& OnDeleteEntityEvent();
