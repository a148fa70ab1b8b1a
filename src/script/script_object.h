#pragma once
// The common interface of the objects the VM runs (performance players,
// state machines, tasks): their registers between runs, and the bounds a
// run must keep to (the blob its code lies in, its stack, the cells its
// frame may address, its data record).

#include "script/handle_table.h"
#include "script/script_cell.h"

#include <cstdint>

struct ScriptCodeSpan {
    const std::uint32_t* words = nullptr;
    std::uint32_t count = 0;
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
    virtual int GetKind() const { return m_kind; }
    virtual void SetIP(const std::uint32_t* ip) { m_ip = ip; }
    virtual void SetStackPointer(ScriptCell* sp) { m_sp = sp; }
    virtual void SetFrame(ScriptCell* frame) { m_frame = frame; }
    virtual int GetSerial() const { return 0; }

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

    ObjectHandle m_handle = 0;

protected:
    int m_kind = 0;
    const std::uint32_t* m_ip = nullptr;
    ScriptCell* m_sp = nullptr;
    ScriptCell* m_frame = nullptr;
};
