#pragma once
// Level triggers, as the database's script binding reaches them.
// (Placeholder: no triggers yet; binding a script does nothing.)

#include <cstdint>

class Trigger {
public:
    // (Re)create the trigger's script object running a script class or a task.
    static void SetScriptClass(Trigger* trigger, std::uint32_t classId);
    static void SetScriptTask(Trigger* trigger, std::uint32_t taskId);
};
