#pragma once
// The level triggers as the natives reach them: fills the natives' trigger
// services from the trigger base class (box size, placement, slot, type,
// action icon, moves by script, spawning, proximity checks, the volume
// test and the trigger a named object is bound to).

void InstallNativeTriggerServices();
