#pragma once
// Placeholder for the clump attach-point plug-in (0x4210) until model
// containers and attach points exist: the engine start's attach entry.

bool ModelExtPluginAttach();
