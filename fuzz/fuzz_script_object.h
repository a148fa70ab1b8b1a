#pragma once
// The script object the script harnesses run code on: the code span and
// data record it is given, and a stack of its own, each run starting at
// the stack's bottom with the given cells on it.

#include "script/objects/script_object.h"
#include "script/vm/script_vm.h"

#include <cstdint>

class FuzzScriptObject : public ScriptObject {
public:
    static constexpr std::uint32_t kCells = 300;

    explicit FuzzScriptObject(ScriptCodeSpan code, ScriptCellSpan data = {}) : m_code(code), m_data(data) {}
    ScriptCodeSpan GetCodeSpan() const override { return m_code; }
    ScriptCellSpan GetStackSpan() const override { return {const_cast<ScriptCell*>(m_stack), kCells}; }
    ScriptCellSpan GetDataRecord() const override { return m_data; }

    void RunFrom(const std::uint32_t* ip, std::uint32_t cells = 0) {
        SetIP(ip);
        SetFrame(m_stack);
        SetStackPointer(m_stack + (cells < kCells ? cells : kCells));
        RunScript(this);
    }

    const ScriptCell* Stack() const { return m_stack; }

private:
    ScriptCodeSpan m_code;
    ScriptCellSpan m_data;
    ScriptCell m_stack[kCells] = {};
};
