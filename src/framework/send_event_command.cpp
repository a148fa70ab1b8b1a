#include "framework/send_event_command.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/cevent.h"

#include <cstring>

void CmdSendEvent(const RwChunkHeaderInfo* header, RwStream* stream) {
    unsigned char* name = ReadCommandPayload(header, stream);
    if (!name) return;
    if (!std::memchr(name, 0, header->length)) {
        HostLog("command stream: command 1810 skipped: the event name is not terminated\n");
    } else {
        // Registering creates the record of a new name; unregistering the
        // temporary handle frees it again when nobody else holds it.
        CEvent event;
        event.Register(reinterpret_cast<const char*>(name), nullptr);
        if (event.HasLinks()) event.Send(0);
        event.Unregister();
    }
    MemFree(name);
}

void RegisterSendEventCommand() { SystemCommandRegister(eCmdSendEvent, CmdSendEvent); }
void UnregisterSendEventCommand() { SystemCommandUnregister(eCmdSendEvent); }
