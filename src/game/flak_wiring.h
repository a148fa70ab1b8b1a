#pragma once
// The anti-aircraft guns: flak triggers make them, and the scripts man
// them through the crew natives.

void InstallFlakWiring();
