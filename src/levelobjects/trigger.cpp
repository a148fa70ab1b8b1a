/*
 * Script class and task binding that ignores its arguments and does nothing.
 */
#include "levelobjects/trigger.h"

void Trigger::SetScriptClass(Trigger*, std::uint32_t) {}

void Trigger::SetScriptTask(Trigger*, std::uint32_t) {}
