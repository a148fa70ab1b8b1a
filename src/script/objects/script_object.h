#pragma once
// The common interface of the objects the VM runs (performance players,
// state machines, tasks): their registers between runs, the bounds a run
// must keep to (the blob its code lies in, its stack, the cells its frame
// may address, its data record), their kind and serial, and what message
// delivery asks of them. The handle table keeps objects of kinds 1-3 as
// ScriptObject pointers.
//
// Pooled objects are never deleted: their release goes through Shutdown
// and the pool (script_objects.h).

#include "script/objects/handle_table.h"
#include "script/vm/script_cell.h"

#include <cstdint>

class AIObject;
class PObject;
class StateMachineObject;
class TaskObject;
struct MessageRegistration;
struct ScriptMessage;

struct ScriptCodeSpan {
    const std::uint32_t* words = nullptr;
    std::uint32_t count = 0;
    // The code's checked kinds (script_code_check.h), count + 1 of them;
    // null for code that has not been through the check.
    std::uint32_t* kinds = nullptr;
};

struct ScriptCellSpan {
    ScriptCell* cells = nullptr;
    std::uint32_t count = 0;
};

class ScriptObject {
public:
    virtual ~ScriptObject() = default;

    virtual const std::uint32_t* GetIP() const { return m_ip; }
    virtual ScriptCell* GetStackPointer() const { return m_sp; }
    virtual ScriptCell* GetFrame() const { return m_frame; }
    // The HandleKind of the object.
    virtual int GetKind() const { return m_kind; }
    virtual void SetIP(const std::uint32_t* ip) { m_ip = ip; }
    virtual void SetStackPointer(ScriptCell* sp) { m_sp = sp; }
    virtual void SetFrame(ScriptCell* frame) { m_frame = frame; }
    // The AI object the object acts for (a message's source, a timer's
    // addressee); null when it has none.
    virtual AIObject* GetAIObject() const { return nullptr; }
    // The creation serial; -1 once shut down. Service lists and timers keep
    // it beside the handle to notice a reused slot.
    virtual int GetSerial() const { return 0; }
    virtual PObject* AsPObject() { return nullptr; }
    virtual StateMachineObject* AsStateMachine() { return nullptr; }
    virtual TaskObject* AsTask() { return nullptr; }
    // Ends what the object holds (timers, registrations, blocks); its
    // memory goes back to its pool afterwards.
    virtual void Shutdown() {}

    // Delivery. A state machine runs the handler the registration names; a
    // task takes the first argument of the message that resumes it into its
    // return register, then runs (forced, with the input the registration
    // names). Other objects ignore messages.
    virtual void HandleMessage(ScriptMessage* /*message*/, MessageRegistration* /*registration*/) {}
    virtual void SetReturnRegister(ScriptCell /*value*/) {}
    virtual void Run(int /*force*/, void* /*input*/, ScriptMessage* /*message*/) {}

    // The words the running code may reach: the whole blob it lies in.
    virtual ScriptCodeSpan GetCodeSpan() const { return {}; }
    // The stack the object runs on; sp stays inside it (one past its end
    // at most).
    virtual ScriptCellSpan GetStackSpan() const { return {}; }
    // The cells frame[i] may address; the stack unless the object says
    // otherwise.
    virtual ScriptCellSpan GetFrameSpan() const { return GetStackSpan(); }
    // The data record of the static loads and stores.
    virtual ScriptCellSpan GetDataRecord() const { return {}; }

    // kind := kind; ip, sp and frame none.
    void Init(int kind) {
        m_kind = kind;
        m_ip = nullptr;
        m_sp = nullptr;
        m_frame = nullptr;
    }

    ObjectHandle m_handle = 0;

protected:
    int m_kind = 0;
    const std::uint32_t* m_ip = nullptr;
    ScriptCell* m_sp = nullptr;
    ScriptCell* m_frame = nullptr;
};

// The script object of a handle of kind 1-3, or of one kind only; null for
// 0, a stale handle or another kind.
ScriptObject* ResolveScriptObject(ObjectHandle handle);
ScriptObject* ResolveScriptObject(ObjectHandle handle, HandleKind kind);
