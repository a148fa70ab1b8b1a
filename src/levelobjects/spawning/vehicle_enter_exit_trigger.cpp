/*
 * Gets a player into or out of a vehicle by posting a script task, with a separate ready value for
 * each direction. Reading the attributes either opens a direction at once or registers a callback
 * for the message that will open it. CanUse then answers 1 when the direction is ready and its
 * task is loaded; whether the player sits in a vehicle decides which direction is meant. A restart
 * drops the registrations when it begins and makes them anew when it ends, which closes those
 * directions until their message comes again.
 */
#include "levelobjects/spawning/vehicle_enter_exit_trigger.h"

#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "god/god_database.h"
#include "levelobjects/trigger/message_list.h"
#include "levelobjects/trigger/trigger_attributes.h"
#include "script/objects/ai_object.h"
#include "script/image/god_script_file.h"
#include "script/messaging/message_registration.h"
#include "script/vm/script_cell.h"
#include "script/image/script_image.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/game_entity.h"
#include "world/proximity/proximity.h"

namespace {

constexpr std::uint32_t kPlayerClass = 0x10;

// Without a record of that name the group falls back to 0.
int GroupValue() {
    const ScriptNamedRecord* record = FindScriptNamedRecord(VehicleEnterExitTrigger::kGroupRecord);
    return record ? record->index : 0;
}

}  // namespace

VehicleEnterExitTrigger::VehicleEnterExitTrigger() {
    m_restartBegin.Register(kFlowEventNames[eFlowRestartSystemBegin], nullptr);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    Link(m_restartBegin, nullptr, 0x8000);
    Link(m_restartEnd, nullptr, 0x8000);
}

VehicleEnterExitTrigger::~VehicleEnterExitTrigger() {
    // A pending callback holds a plain pointer to this trigger, so both must be dropped before the
    // object goes.
    Unregister(0);
    Unregister(1);
    UnlinkAll(m_restartBegin);
    UnlinkAll(m_restartEnd);
    m_restartBegin.Unregister();
    m_restartEnd.Unregister();
}

// The stored value is one above the messenger's number, hence the - 1. A stored 0 means nothing is
// registered, so a second call does nothing.
void VehicleEnterExitTrigger::Unregister(int direction) {
    std::int32_t& registration = direction == 0 ? enterRegistration : exitRegistration;
    if (registration) tavimessman::Unregister(registration - 1);
    registration = 0;
}

void VehicleEnterExitTrigger::Register(int direction) {
    const std::int16_t message = direction == 0 ? enterMessage : exitMessage;
    std::int32_t& registration = direction == 0 ? enterRegistration : exitRegistration;
    std::int32_t& ready = direction == 0 ? enterReady : exitReady;
    // Dropping the earlier registration first keeps each direction to one at most.
    Unregister(direction);
    const int r = tavimessman::RegisterCallback(this, direction == 0 ? EnterArrived : ExitArrived, message,
                                                GroupValue(), kFilterMode);
    // Stored one up, so that 0 stays "none" (registration 0 is a real one).
    registration = r == tavimessman::kNoRegistration ? 0 : r + 1;
    // The direction is closed until its callback sets this again. CanUse goes by this value and
    // not by the placed flag, which both directions share.
    ready = 0;
    SetFlag(eFlagPlaced, false);
}

void VehicleEnterExitTrigger::ReadEnableMessage(int direction, const std::uint8_t* payload, std::uint32_t size) {
    std::int16_t& message = direction == 0 ? enterMessage : exitMessage;
    std::int32_t& ready = direction == 0 ? enterReady : exitReady;
    Unregister(direction);
    MessageList* list = nullptr;
    if (ReadMessageList(payload, size, &list) && list) {
        // Only the first message of the list counts. It has to be stored before Register, which
        // reads it from the member.
        message = static_cast<std::int16_t>(list->messages[0]);
        ProximityMessageListFree(list);
        Register(direction);
        return;
    }
    // No list: the direction is open from the start.
    message = -1;
    // With the message at -1, the end of a restart does not register this direction, so it stays
    // open.
    ready = 1;
    SetFlag(eFlagPlaced, true);
}

int VehicleEnterExitTrigger::EnterArrived(void* trigger, ScriptMessage*) {
    // Register hands over this as a VehicleEnterExitTrigger, and the cast must name that same
    // class: the object has two bases, and a pointer to the second has a different address.
    auto* t = static_cast<VehicleEnterExitTrigger*>(trigger);
    t->enterReady = 1;
    // The number is forgotten without a call to the messenger, so a later Unregister passes over
    // it.
    t->enterRegistration = 0;
    t->SetFlag(eFlagPlaced, true);
    return 0;
}

int VehicleEnterExitTrigger::ExitArrived(void* trigger, ScriptMessage*) {
    auto* t = static_cast<VehicleEnterExitTrigger*>(trigger);
    t->exitReady = 1;
    t->exitRegistration = 0;
    t->SetFlag(eFlagPlaced, true);
    return 0;
}

void VehicleEnterExitTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t size = it.PayloadSize();
        switch (it.Id()) {
        case 0: ReadEnableMessage(0, it.Payload(), size); break;
        case 2: ReadEnableMessage(1, it.Payload(), size); break;
        case 1:
        case 3: {
            GodID& task = it.Id() == 1 ? enterTaskId : exitTaskId;
            task = AttributeGodID(it);
            if (task.first != 0) GodAssetRequest(task, kTaskType, nullptr, nullptr, nullptr);
            break;
        }
        case 4:
            if (size >= 4) autoUse = static_cast<std::int32_t>(it.ReadU32());
            break;
        default: break;
        }
    }
}

void VehicleEnterExitTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    if (m_restartBegin.Is(message)) {
        // The ready values are left alone here; Register clears them when the restart ends.
        Unregister(0);
        Unregister(1);
    } else if (m_restartEnd.Is(message)) {
        if (enterMessage != -1) Register(0);
        if (exitMessage != -1) Register(1);
    }
}

bool VehicleEnterExitTrigger::Loaded(GodID task) const {
    GodAsset* asset = task.IsNone() ? nullptr : GodAssetFind(task);
    return asset && asset->GetType() == kTaskType;
}

int VehicleEnterExitTrigger::CanUse(GameEntity* entity) const {
    if (!entity || !entity->AsPlayerEntity()) return 0;
    if (entity->GetVehicle()) return Loaded(exitTaskId) && exitReady ? 1 : 0;
    return Loaded(enterTaskId) && enterReady ? 1 : 0;
}

// Posts two messages to the player's AI object, first the entity to attach and then the task. It
// does not ask CanUse, which is the caller's part, and returns 1 even when there is no player or
// no loaded task.
int VehicleEnterExitTrigger::AttachEntity(GameEntity* player) {
    if (!player) return 1;
    AIObject* subject = player->GetAIObject();
    const bool leaving = player->GetVehicle() != nullptr;
    GodAsset* task = GodAssetFind(leaving ? exitTaskId : enterTaskId);
    // Leaving posts 0 in place of the player's handle.
    const ScriptCell attach = leaving ? 0 : static_cast<ScriptCell>(player->GetHandle());
    tavimessman::PostMessage("EntityToAttach", nullptr, this, subject, &attach, 1, true, false);
    if (task && task->GetType() == kTaskType) {
        // The file id is cut to its low 16 bits: 0x12345 goes out as 0x2345.
        const ScriptCell args[2] = {static_cast<ScriptCell>(static_cast<GodScriptFile*>(task)->fileId & 0xFFFF), 1};
        tavimessman::PostMessage("AddTaskToObject", nullptr, this, subject, args, 2, true, false);
    }
    return 1;
}

// Starts the task without a call from outside, but only with autoUse set and the task for the
// player's present direction loaded.
void VehicleEnterExitTrigger::OnEnter(GameEntity* entity) {
    if (!entity || (EntityClass(entity) & kPlayerClass) == 0 || !autoUse) return;
    if (Loaded(entity->GetVehicle() ? exitTaskId : enterTaskId)) AttachEntity(entity);
}
