#pragma once
// The scripted identity of a trigger or an entity: messages are addressed
// to it, scripts post as it, and its state machine and task tree carry its
// owner's behaviour. (Placeholder until the script objects are built: it
// keeps its handle and owner; it has no state machine and no task, so a
// targeted message reaches nothing.)

#include "script/handle_table.h"

#include <cstdint>

class GameEntity;
class ScriptObject;
class Trigger;
struct MessageRegistration;
struct ScriptMessage;

enum AIObjectOwnerKind : std::int32_t {
    eAIOwnerNone = 0,
    eAIOwnerTrigger = 1,
    eAIOwnerEntity = 2,
};

class AIObject {
public:
    virtual ~AIObject() = default;

    // Offers a targeted message to the state machine and each of its
    // threads; each fills the scratch registration with the handler it
    // finds and runs it.
    virtual void DeliverMessage(ScriptMessage* message, MessageRegistration* scratch);
    // The task now in charge; null when none.
    virtual ScriptObject* GetCurrentTask() const;

    void SetOwner(void* owner, AIObjectOwnerKind kind);
    AIObjectOwnerKind GetOwnerKind() const { return m_ownerKind; }
    // The trigger itself, or the trigger that created the entity.
    Trigger* GetOwnerTrigger() const;
    GameEntity* GetOwnerEntity() const;
    // The filter list of the owner trigger; null without one.
    const std::uint8_t* GetFilterList() const;

    ObjectHandle m_handle = 0;

private:
    void* m_owner = nullptr;
    AIObjectOwnerKind m_ownerKind = eAIOwnerNone;
};
