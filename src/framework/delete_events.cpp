#include "framework/delete_events.h"

#include "framework/cevent.h"

#include <initializer_list>

namespace {
// The framework's named events, bound at its start and sent from any area.
// Unbound until the framework starts.
CEvent g_deleteEventHandler;
CEvent g_deleteEntity;
CEvent g_onDeleteEntity;
}  // namespace

CEvent& DeleteEventHandlerEvent() { return g_deleteEventHandler; }
CEvent& DeleteEntityEvent() { return g_deleteEntity; }
CEvent& OnDeleteEntityEvent() { return g_onDeleteEntity; }

void RegisterDeleteEvents(int linkBlock, int recordBlock) {
    CEventCreateFreeLists(linkBlock, recordBlock);
    g_deleteEventHandler.Register(kMsgDeleteEventHandler, nullptr);
    g_deleteEntity.Register(kMsgDeleteEntity, nullptr);
    g_onDeleteEntity.Register(kMsgOnDeleteEntity, "CEventHandler*");
}

void UnregisterDeleteEvents() {
    // The records go with the free lists, so no handle may stay bound.
    for (CEvent* e : {&g_deleteEventHandler, &g_deleteEntity, &g_onDeleteEntity})
        while (e->IsBound()) e->Unregister();
    CEventDestroyFreeLists();
}
